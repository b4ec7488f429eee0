/*
 * Holds the one current back end, passes calls on to it and runs the frame over the registered
 * cameras. A back end is in place from the start and each change puts in a non-null one, so
 * callers need no check. Replacing it destroys the one before.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/camera_renderer.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_registry.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

struct State {
    std::unique_ptr<RenderBackend> backend = std::make_unique<NullRenderBackend>();
    bool invertCulling = false;
    bool neverDraws = false;
    std::vector<Camera*> order;
};

// Never destroyed: meshes and textures held by statics release their slots here at exit.
State& S() {
    static auto* state = new State;
    return *state;
}

// Texture targets come first so that a screen camera can show what was rendered this frame: a
// target camera of depth 5 still draws before a screen camera of depth -1.
bool DrawsFirst(const Camera* a, const Camera* b) {
    const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->Serial() < b->Serial();
}

}  // namespace

bool Renderer::Initialise(std::string_view backend) {
    if (backend == "null") {
        Shutdown();
        return true;
    }
    if (backend == "gl") {
        std::string error;
        std::unique_ptr<RenderBackend> gl = GlRenderBackend::Create(error);
        if (gl == nullptr) {
            Log::Error("the GL render back end could not start: " + error + "; the " + std::string(BackendName()) + " back end stays");
            return false;
        }
        // Reached only once creation has succeeded, so a failed start leaves the earlier back end
        // untouched.
        S().backend = std::move(gl);
        return true;
    }
    Log::Error("unknown render back end '" + std::string(backend) + "'; use gl or null");
    return false;
}

void Renderer::Shutdown() { S().backend = std::make_unique<NullRenderBackend>(); }

void Renderer::Install(std::unique_ptr<RenderBackend> backend) {
    if (backend != nullptr) S().backend = std::move(backend);
}

RenderBackend& Renderer::Backend() { return *S().backend; }

std::string_view Renderer::BackendName() { return S().backend->name(); }

void Renderer::RenderFrame() {
    State& s = S();
    CameraRenderer::BeginFrame();
    // A copy, because render callbacks may change the registry's own list during the loop. A
    // camera enabled meanwhile waits for the next frame.
    s.order.assign(RenderRegistry::Cameras().begin(), RenderRegistry::Cameras().end());
    std::sort(s.order.begin(), s.order.end(), DrawsFirst);  // a total order: no ties to keep
    bool screenDrawn = false;
    for (Camera* camera : s.order) {
        // An earlier camera's render callbacks may have switched this one off.
        const auto& live = RenderRegistry::Cameras();
        // The pointer is only compared here, not followed, as a camera no longer listed may
        // already be gone.
        if (std::find(live.begin(), live.end(), camera) == live.end()) continue;
        // Cameras that draw into textures don't count: if they are the only ones, the screen still
        // needs its clear below.
        screenDrawn = screenDrawn || camera->targetTexture == nullptr;
        camera->Render();
    }
    if (!screenDrawn) {
        // The pass has no draws; beginning it does the clearing. Its target stays null, which
        // selects the screen.
        RenderPass pass;
        pass.viewport = {0, 0, Screen::width(), Screen::height()};
        pass.clearColor = pass.clearDepth = true;
        pass.clearValue = {0, 0, 0, 1};
        s.backend->BeginPass(pass);
    }
}

const RenderStats& Renderer::stats() { return CameraRenderer::Stats(); }

bool Renderer::invertCulling() { return S().invertCulling; }
void Renderer::SetInvertCulling(bool invert) { S().invertCulling = invert; }

bool Renderer::neverDraws() { return S().neverDraws; }
void Renderer::SetNeverDraws(bool never) { S().neverDraws = never; }

void Renderer::Upload(Mesh& mesh) { S().backend->Upload(mesh); }

void Renderer::Release(GpuSlot& slot) {
    if (slot.epoch != 0) S().backend->Release(slot);
}

}  // namespace engine
