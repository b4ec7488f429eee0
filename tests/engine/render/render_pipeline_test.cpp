// The renderer's front end on a back end that records what it is asked to draw:
// culling, render callbacks, camera order, draw order, particles.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"
#include "engine/render/procedural_sky.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

// Turns each call from the renderer into one line of text, so a test can compare a whole frame,
// order included, with a list of strings.
class RecordingBackend final : public RenderBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& log) : log_(log) {}
    std::string_view name() const override { return "recording"; }
    void BeginPass(const RenderPass& pass) override {
        log_.push_back(pass.target != nullptr ? "pass:texture" : "pass:screen");
        // Each pass overwrites the one before, so after a frame this holds the last pass begun,
        // with its lights and sun.
        lastPass = pass;
    }
    void Draw(const DrawCall& call) override {
        // The line reads kind:mesh:material:sub-mesh, for example draw:Car:Body:0.
        log_.push_back(std::string(call.billboard ? "particles:" : "draw:") + call.mesh->name + ":" + call.material->name + ":" +
                       std::to_string(call.subMesh));
    }
    void DrawSkybox(const Material& sky) override { log_.push_back("sky:" + sky.name); }
    bool ReadPixels(const RenderTexture*, Image&) override { return false; }
    // This back end makes no GPU objects, so there is nothing to free beyond resetting the slot.
    void Release(GpuSlot& slot) override { slot.epoch = 0; }

    RenderPass lastPass;

private:
    // Refers to the fixture's log, which has to outlive the back end; TearDown shuts the renderer
    // down before the fixture's members are destroyed.
    std::vector<std::string>& log_;
};

// Writes "object@camera" into a journal whenever its object is about to be drawn.
class WillRenderProbe : public Behaviour {
    ENGINE_COMPONENT(WillRenderProbe)
public:
    // Has to be set before the first render, because the callback uses it without a null check.
    std::vector<std::string>* journal = nullptr;
    void OnWillRenderObject() override {
        const Camera* c = Camera::current();
        journal->push_back(gameObject().name + "@" + (c != nullptr ? c->gameObject().name : "none"));
    }
};

// Renders its mirror camera by hand while a camera is about to draw its object, as a
// planar reflection does, guarded against drawing itself inside the mirror image.
class MirrorProbe : public WillRenderProbe {
    ENGINE_COMPONENT(MirrorProbe)
public:
    Camera* mirror = nullptr;
    // Shared by every MirrorProbe, so while one mirror renders, no other starts a nested render of
    // its own.
    static inline bool inside = false;
    void OnWillRenderObject() override {
        // The journal entry comes before the guard, so the visit from inside the mirror image is
        // recorded too.
        WillRenderProbe::OnWillRenderObject();
        if (inside) return;
        // The flag must be up before Render, which calls this same method again for the object
        // when the mirror camera sees it.
        inside = true;
        mirror->Render();
        inside = false;
    }
};

// Renders the camera that is drawing it again, with no guard at all.
class RunawayProbe : public Behaviour {
    ENGINE_COMPONENT(RunawayProbe)
public:
    int calls = 0;
    void OnWillRenderObject() override {
        ++calls;
        // No null check is needed, since a camera is current during the callback. The recursion
        // ends only because the renderer refuses to nest too deeply.
        Camera::current()->Render();
    }
};

// Installs a fresh recording back end for each test and resets the global render settings before
// and after, so that no setting leaks from one test to the next.
class RenderPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRenderGlobals();
        auto backend = std::make_unique<RecordingBackend>(log);
        // The raw pointer is taken before ownership moves to the renderer. It must not be used
        // once the renderer has shut down or been given another back end.
        recorder = backend.get();
        Renderer::Install(std::move(backend));
    }
    void TearDown() override {
        Renderer::Shutdown();
        ResetRenderGlobals();
    }

    MeshRenderer& Thing(std::string name, Vec3 position, std::shared_ptr<Material> material) {
        auto mesh = MeshPrimitives::Cube();
        // Each object gets its own cube carrying the object's name, so a draw line in the log
        // identifies the object. The name is copied here because it is moved away on the next
        // line.
        mesh->name = name;
        return AddMesh(world, mesh, std::move(material), position, std::move(name));
    }
    WillRenderProbe& Probe(MeshRenderer& r) {
        auto& p = r.gameObject().AddComponent<WillRenderProbe>();
        p.journal = &journal;
        return p;
    }
    // The material name is what appears in the log; alpha matters to the blended shaders only.
    static std::shared_ptr<Material> Named(const char* shader, const char* name, float alpha = 1) {
        auto m = MakeMaterial(shader, {1, 1, 1, alpha});
        m->name = name;
        return m;
    }

    std::vector<std::string> log;
    std::vector<std::string> journal;
    RecordingBackend* recorder = nullptr;
    World world;
};

TEST_F(RenderPipeline, OpaqueDrawsAreGroupedByShaderAndMaterialAndBlendedOnesGoBackToFront) {
    AddCamera(world, {0, 0, -10}).clearFlags = Camera::ClearFlags::Skybox;
    RenderSettings::skybox = ProceduralSky::Day();
    auto standardA = Named("Standard", "StandardA");
    auto diffuse = Named("Diffuse", "Diffuse");
    auto standardB = Named("Standard", "StandardB");
    auto glass = Named("Transparent/Diffuse", "Glass", 0.5f);
    Thing("Near", {0, 0, -5}, glass);
    Thing("One", {1, 0, 0}, standardA);
    Thing("Two", {2, 0, 0}, diffuse);
    Thing("Three", {3, 0, 0}, standardB);
    Thing("Four", {-1, 0, 0}, standardA);
    Thing("Far", {0, 0, 5}, glass);

    Renderer::RenderFrame();
    // Three comes before Two although it was added later, because it shares the Standard shader
    // with One and Four. The sky follows the opaque draws, then the glass: Far is 15 units from
    // the camera and Near only 5.
    const std::vector<std::string> expected = {
        "pass:screen",
        "draw:One:StandardA:0", "draw:Four:StandardA:0", "draw:Three:StandardB:0", "draw:Two:Diffuse:0",
        "sky:DaySky",
        "draw:Far:Glass:0", "draw:Near:Glass:0",
    };
    EXPECT_EQ(log, expected);
    // Six objects are drawn, and the sky is not counted. A cube has 12 triangles.
    EXPECT_EQ(Renderer::stats().drawCalls, 6);
    EXPECT_EQ(Renderer::stats().triangles, 6 * 12);
}

TEST_F(RenderPipeline, RenderCallbacksReachTheBehavioursOfVisibleObjectsOnceForEachCamera) {
    AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "Left");
    // The mask has every bit set except that of layer 3, so this camera skips OnLayer3 while the
    // other one sees it.
    AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "Right").cullingMask = ~(1u << 3);
    Probe(Thing("Seen", {0, 0, 0}, Named("Diffuse", "M")));
    Probe(Thing("Behind", {0, 0, -20}, Named("Diffuse", "M")));
    Probe(Thing("OnLayer3", {1, 0, 0}, Named("Diffuse", "M"))).gameObject().SetLayer(3);
    // Only the probe is disabled here; the object is still drawn but gets no callback.
    Probe(Thing("Switched", {-1, 0, 0}, Named("Diffuse", "M"))).SetEnabled(false);
    // A renderer without a material draws nothing, so its object is not told that it is about to
    // be drawn.
    auto& unlit = Thing("NoMaterial", {0, 1, 0}, nullptr);
    Probe(unlit);
    GameObject& bare = world.activeScene().CreateGameObject("NoRenderer");
    bare.AddComponent<WillRenderProbe>().journal = &journal;

    Renderer::RenderFrame();
    const std::vector<std::string> expected = {"Seen@Left", "OnLayer3@Left", "Seen@Right"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(Camera::current(), nullptr);
    EXPECT_TRUE(world.activeScene().Find("Seen")->GetComponent<MeshRenderer>()->isVisible());
    EXPECT_FALSE(world.activeScene().Find("Behind")->GetComponent<MeshRenderer>()->isVisible());
    EXPECT_EQ(Renderer::stats().culled, 3);  // Behind twice, OnLayer3 once
}

TEST_F(RenderPipeline, CamerasWithTargetTexturesDrawFirstThenTheScreenOnesByDepth) {
    AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "B").depth = 1;
    AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "A").depth = -1;
    Camera& t = AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "T");
    // The highest depth of all, yet this camera goes first: cameras drawing to a texture come
    // before the screen ones whatever their depth. B and C tie at 1 and keep their creation order.
    t.depth = 10;
    t.targetTexture = std::make_shared<RenderTexture>(16, 16);
    AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "C").depth = 1;
    Probe(Thing("Seen", {0, 0, 0}, Named("Diffuse", "M")));

    Renderer::RenderFrame();
    const std::vector<std::string> expected = {"Seen@T", "Seen@A", "Seen@B", "Seen@C"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(log[0], "pass:texture");
}

TEST_F(RenderPipeline, ARenderCallbackMayRenderAnotherCameraAndTheCurrentCameraComesBack) {
    Camera& main = AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "Main");
    Camera& mirror = AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "MirrorCam");
    mirror.SetEnabled(false);  // drawn by hand only
    mirror.targetTexture = std::make_shared<RenderTexture>(16, 16);
    MeshRenderer& water = Thing("Water", {0, 0, 0}, Named("Diffuse", "M"));
    auto& probe = water.gameObject().AddComponent<MirrorProbe>();
    probe.journal = &journal;
    probe.mirror = &mirror;

    // Render works on one camera at once, without a frame, and the disabled mirror camera can be
    // drawn by it as well.
    main.Render();
    const std::vector<std::string> callbacks = {"Water@Main", "Water@MirrorCam"};
    EXPECT_EQ(journal, callbacks);
    // The mirror image is drawn while the main camera is still gathering its draws.
    const std::vector<std::string> passes = {"pass:texture", "draw:Water:M:0", "pass:screen", "draw:Water:M:0"};
    EXPECT_EQ(log, passes);
    EXPECT_EQ(Camera::current(), nullptr);
}

TEST_F(RenderPipeline, ARenderCallbackThatKeepsRenderingIsStoppedAndReportedOnce) {
    Camera& camera = AddCamera(world, {0, 0, -10}, kQuatIdentity, {}, "Main");
    auto& probe = Thing("Loop", {0, 0, 0}, Named("Diffuse", "M")).gameObject().AddComponent<RunawayProbe>();
    LogCapture capture;
    camera.Render();
    camera.Render();
    // Each outer call nests eight renders, with one callback in each, and the ninth is refused.
    // Two outer calls make 16 callbacks, but the message is logged only the first time.
    EXPECT_EQ(probe.calls, 2 * 8);
    EXPECT_EQ(capture.Count("camera 'Main' was asked to render inside 8 nested renders; a render callback keeps rendering cameras (guard it "
                            "with a flag while it renders)"),
              1);
    EXPECT_EQ(Camera::current(), nullptr);
}

TEST_F(RenderPipeline, MaterialSlotsDrawTheirSubMeshesAndExtraSlotsRepeatTheLastOne) {
    AddCamera(world, {0, 0, -10});
    auto mesh = MeshPrimitives::Cube();
    mesh->name = "Car";
    // This is a copy because the spans below view it while SetTriangles replaces the mesh's own
    // list.
    const std::vector<int> all = mesh->GetTriangles(0);
    // A cube has 36 indices, so each sub-mesh gets 18 of them, which is six triangles.
    mesh->SetTriangles(std::span<const int>(all).first(18), 0);
    mesh->SetTriangles(std::span<const int>(all).subspan(18), 1);
    MeshRenderer& r = AddMesh(world, mesh, nullptr, {0, 0, 0}, "Car");
    // Slot 0 draws sub-mesh 0. Slot 1 is empty, so it draws nothing. Slot 2 lies past the last
    // sub-mesh and draws sub-mesh 1 again with Trim.
    r.SetSharedMaterials({Named("Diffuse", "Body"), nullptr, Named("Diffuse", "Trim")});

    Renderer::RenderFrame();
    const std::vector<std::string> expected = {"pass:screen", "draw:Car:Body:0", "draw:Car:Trim:1"};
    EXPECT_EQ(log, expected);
}

TEST_F(RenderPipeline, ParticleSystemsAreDrawnAsCameraFacingQuadsAfterTheOpaqueDraws) {
    AddCamera(world, {0, 0, -10});
    Thing("Wall", {0, 0, 5}, Named("Diffuse", "M"));
    GameObject& smoke = world.activeScene().CreateGameObject("Smoke");
    auto& particles = smoke.AddComponent<ParticleSystem>();
    particles.main.playOnAwake = false;
    // Smoke has no renderer component and still gets drawn, with the default particle material.
    particles.Emit(3);
    GameObject& sparks = world.activeScene().CreateGameObject("Sparks");
    auto& own = sparks.AddComponent<ParticleSystem>();
    own.main.playOnAwake = false;
    own.Emit(2);
    sparks.AddComponent<ParticleSystemRenderer>().SetMaterial(Named("Particles/Additive", "Spark"));
    // A system with no live particles adds no line to the log.
    world.activeScene().CreateGameObject("Empty").AddComponent<ParticleSystem>().main.playOnAwake = false;

    Renderer::RenderFrame();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "draw:Wall:M:0");
    // Both systems sit at the origin: the tie goes by creation order.
    EXPECT_EQ(log[2], "particles:Smoke particles:Default-Particle:0");
    EXPECT_EQ(log[3], "particles:Sparks particles:Spark:0");
    // Each particle is a quad of two triangles, so the total is 12 + 6 + 4 = 22.
    EXPECT_EQ(Renderer::stats().triangles, 12 + 2 * 3 + 2 * 2);

    log.clear();
    sparks.SetLayer(5);
    // Once layer 5 is masked out the Sparks go, leaving the pass, the wall and the smoke.
    world.activeScene().Find("Camera")->GetComponent<Camera>()->cullingMask = ~(1u << 5);
    Renderer::RenderFrame();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(RenderPipeline, TheNullBackEndRunsTheSameFrameWithoutPixels) {
    // This takes the place of the recording back end from SetUp, so the test looks at the journal
    // and the statistics and not at the log.
    ASSERT_TRUE(Renderer::Initialise("null"));
    AddCamera(world, {0, 0, -10});
    Probe(Thing("Seen", {0, 0, 0}, Named("Diffuse", "M")));
    Renderer::RenderFrame();
    EXPECT_EQ(journal, std::vector<std::string>{"Seen@Camera"});
    EXPECT_EQ(Renderer::stats().drawCalls, 1);
    Image image;
    EXPECT_FALSE(ScreenCapture::ReadPixels(image));
    std::string error;
    EXPECT_FALSE(ScreenCapture::SaveScreenshotPNG("shot.png", error));
    EXPECT_EQ(error, "no screenshot of shot.png: the null render back end has no pixels (start the game with a window, or offscreen)");
}

TEST_F(RenderPipeline, AnUnknownBackEndOrAGlBackEndWithoutAContextIsRefusedAndTheOldOneStays) {
    LogCapture capture;
    // A refused back end must leave the installed one running. The GL request fails too, as this
    // test opens no window and so has no context.
    EXPECT_FALSE(Renderer::Initialise("vulkan"));
    EXPECT_TRUE(capture.Contains("unknown render back end 'vulkan'; use gl or null"));
    EXPECT_FALSE(Renderer::Initialise("gl"));
    EXPECT_TRUE(capture.Contains(
        "the GL render back end could not start: no OpenGL context is current (open the window before starting the GL back end); the recording back end stays"));
    EXPECT_EQ(Renderer::BackendName(), "recording");
}

// There are seven lights for four slots. The suns take the first two, 0.9 before 0.3, although the
// lamp at 2.0 is brighter. The lamps at 2.0 and 1.5 fill the rest, and those at 1.0, 0.5 and 0 are
// left out.
TEST_F(RenderPipeline, AtMostFourLightsReachAPassDirectionalOnesFirstThenTheBrightest) {
    AddCamera(world, {0, 0, -10});
    const auto point = [&](float intensity, Vec3 at) {
        GameObject& go = world.activeScene().CreateGameObject("Lamp");
        go.transform().SetPosition(at);
        auto& l = go.AddComponent<Light>();
        l.type = Light::LightType::Point;
        l.intensity = intensity;
        l.range = 7;
        return &l;
    };
    point(0.5f, {1, 0, 0});
    point(2.0f, {2, 0, 0});
    Light& dim = AddSun(world, {0, -1, 0}, 0.3f);
    point(1.0f, {3, 0, 0});
    point(0.0f, {4, 0, 0});  // switched off
    Light& bright = AddSun(world, {1, 0, 0}, 0.9f);
    point(1.5f, {5, 0, 0});
    // This limits only how many of the lights count as pixel lights; the pass still carries four.
    QualitySettings::SetPixelLightCount(1);

    Renderer::RenderFrame();
    const auto near = [](Vec4 a, Vec4 b) { return glm::length(a - b) < 1e-5f; };
    const RenderPass& pass = recorder->lastPass;
    ASSERT_EQ(pass.lightCount, 4);
    EXPECT_EQ(pass.pixelLightCount, 1);
    // A directional light has w = 0 and stores the direction towards the light, the reverse of the
    // way it shines: (1, 0, 0) becomes (-1, 0, 0). A point light has w = 1 and stores its
    // position.
    EXPECT_TRUE(near(pass.lights[0].position, Vec4(-1, 0, 0, 0)));  // towards the brighter sun
    EXPECT_TRUE(near(pass.lights[1].position, Vec4(0, 1, 0, 0)));
    EXPECT_EQ(pass.lights[2].position, Vec4(2, 0, 0, 1));
    // The colour is already multiplied by the intensity, so white at 2.0 gives (2, 2, 2), and w
    // carries the range.
    EXPECT_EQ(pass.lights[2].color, Vec4(2, 2, 2, 7));
    EXPECT_EQ(pass.lights[3].position, Vec4(5, 0, 0, 1));
    // Without a chosen sun, the brightest directional light places it in the sky.
    EXPECT_TRUE(near(pass.sunDirection, Vec4(-1, 0, 0, 1)));
    // A sun chosen by hand wins over a brighter one.
    RenderSettings::sun = &dim;
    Renderer::RenderFrame();
    EXPECT_TRUE(near(recorder->lastPass.sunDirection, Vec4(0, 1, 0, 1)));
    // With the brighter sun disabled and no choice made, the dim one is the brightest directional
    // light left.
    bright.SetEnabled(false);
    RenderSettings::sun.Reset();
    Renderer::RenderFrame();
    EXPECT_TRUE(near(recorder->lastPass.sunDirection, Vec4(0, 1, 0, 1)));
}

TEST_F(RenderPipeline, WithNoScreenCameraTheScreenIsStillCleared) {
    Renderer::RenderFrame();
    // Even without a camera one screen pass is begun, so the window does not keep an old picture.
    EXPECT_EQ(log, std::vector<std::string>{"pass:screen"});
}

}  // namespace
}  // namespace engine::render_test
