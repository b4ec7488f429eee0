// Frame costs of the renderer at 1280 × 720: the whole GL frame (cull, sort, draw,
// show) offscreen on whatever GL the machine has (Mesa's software renderer here), with
// and without reading the frame back, and the front end alone on the null back end.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_sky.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "engine/render/text_mesh.h"

namespace {

using namespace engine;

// A camera over a ground plane with rows of cubes and spheres in four materials, a few
// glass panes and labels, under a day sky: about 1000 triangles per 10 cubes, 4 of them
// spheres.
void BuildScene(World& world, int objects) {
    Scene& s = world.activeScene();
    GameObject& cam = s.CreateGameObject("Camera");
    cam.transform().SetPositionAndRotation({0, 6, -12}, Euler(20, 0, 0));
    cam.AddComponent<Camera>().farClipPlane = 500;
    GameObject& sun = s.CreateGameObject("Sun");
    sun.transform().SetRotation(Euler(50, 30, 0));
    sun.AddComponent<Light>();
    RenderSettings::skybox = ProceduralSky::Day();

    const char* shaders[] = {"Standard", "Diffuse", "Standard", "Unlit/Color"};
    std::shared_ptr<Material> materials[4];
    for (int i = 0; i < 4; ++i) {
        materials[i] = std::make_shared<Material>(Shader::Find(shaders[i]));
        materials[i]->SetColor({0.3f + 0.2f * static_cast<float>(i), 0.5f, 0.8f - 0.15f * static_cast<float>(i), 1});
    }
    auto glass = std::make_shared<Material>(Shader::Find("Transparent/Diffuse"));
    glass->SetColor({0.6f, 0.8f, 1, 0.4f});
    const auto cube = MeshPrimitives::Cube(), sphere = MeshPrimitives::Sphere(), plane = MeshPrimitives::Plane(200, 20), quad = MeshPrimitives::Quad();
    const auto place = [&](const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& m, Vec3 at, Vec3 scale) {
        GameObject& go = s.CreateGameObject("Thing");
        go.transform().SetPosition(at);
        go.transform().SetLocalScale(scale);
        go.AddComponent<MeshFilter>().SetSharedMesh(mesh);
        go.AddComponent<MeshRenderer>().SetSharedMaterial(m);
    };
    place(plane, materials[1], {0, 0, 0}, {1, 1, 1});
    for (int i = 0; i < objects; ++i) {
        const Vec3 at{static_cast<float>(i % 10) * 2.5f - 11.0f, 0.5f, static_cast<float>(i / 10) * 2.5f};
        const bool round = i % 10 == 3;
        place(round ? sphere : cube, materials[static_cast<std::size_t>(i % 4)], at, Vec3(round ? 1.0f : 0.8f));
        if (i % 25 == 0) place(quad, glass, at + Vec3(0, 1.5f, -1), {2, 1, 1});
    }
    for (int i = 0; i < 6; ++i) {
        GameObject& label = s.CreateGameObject("Label");
        label.transform().SetPosition({static_cast<float>(i) * 3 - 7.5f, 2.5f, 4});
        label.AddComponent<TextMesh>().SetText("P" + std::to_string(i + 1));
    }
}

void Report(benchmark::State& state) {
    state.counters["triangles"] = Renderer::stats().triangles;
    state.counters["draws"] = Renderer::stats().drawCalls;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// readBack: also read the whole frame back (what an offscreen capture does), which
// waits for the GPU to finish the frame.
void GlFrame(benchmark::State& state, bool readBack) {
    std::string error;
    WindowSettings settings;
    settings.offscreen = true;
    std::unique_ptr<Window> window = Window::Open(settings, error);
    if (window == nullptr || !Renderer::Initialise("gl")) {
        state.SkipWithError(("no offscreen GL context: " + error).c_str());
        return;
    }
    {
        World world;
        BuildScene(world, static_cast<int>(state.range(0)));
        Renderer::RenderFrame();  // programs built and meshes sent before timing
        window->Present();
        Image image;
        for (auto _ : state) {
            Renderer::RenderFrame();
            if (readBack) ScreenCapture::ReadPixels(image);
            window->Present();
        }
        Report(state);
        RenderSettings::Reset();
    }
    Renderer::Shutdown();
}

void BM_GlFrame1280x720(benchmark::State& state) { GlFrame(state, false); }
BENCHMARK(BM_GlFrame1280x720)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlFrameReadBack1280x720(benchmark::State& state) { GlFrame(state, true); }
BENCHMARK(BM_GlFrameReadBack1280x720)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NullFrameFrontEnd(benchmark::State& state) {
    Renderer::Initialise("null");
    World world;
    BuildScene(world, static_cast<int>(state.range(0)));
    for (auto _ : state) Renderer::RenderFrame();
    Report(state);
    RenderSettings::Reset();
}
BENCHMARK(BM_NullFrameFrontEnd)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
