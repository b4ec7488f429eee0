/*
 * Draws one camera's view in a fixed order: cull the renderers, run the OnWillRenderObject
 * callbacks, gather the draw items, sort them, then send them to the back end with the lights and
 * environment. A callback may itself render a camera, so each nesting level works in its own
 * lists, while the frame number, statistics and pass serial are shared. Visible renderers are
 * remembered by id across the callbacks, and pointers for drawing are taken only afterwards.
 * BeginFrame belongs before a frame's passes, since it advances the frame number and clears the
 * counts.
 */
#include "engine/render/camera_renderer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_batcher.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_settings.h"
#include "engine/render/skybox.h"

namespace engine {
namespace {

// Mirror images inside mirror images are stopped by their own guard; this only keeps
// a runaway callback from overflowing the stack.
constexpr int kMaxNesting = 8;

// One submesh to draw with one material. The pointers are borrowed, so what they point at must
// stay alive and in place from gathering until the pass has drawn.
struct DrawItem {
    const Material* material;
    Mesh* mesh;
    const Mat4* localToWorld;
    int subMesh;
    int queue;
    float distance;    // squared, from the camera to the bounds' centre
    uint64_t order;    // the renderer's (or particle system's) creation order
    bool billboard;
};

// The lists of one nesting level. A nested pass clears its lists while the outer pass is still
// looping over its own, so two levels must not share one.
struct Scratch {
    std::vector<ObjectId> visible;
    std::vector<Behaviour*> behaviours;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> blended;
};

struct State {
    // Held by pointer because a nested pass may grow this vector while outer passes hold
    // references to their Scratch.
    std::vector<std::unique_ptr<Scratch>> levels;
    int depth = 0;
    RenderStats stats;
    uint64_t frame = 1;
    uint64_t passSerial = 0;
    bool reportedNesting = false;
};

State& S() {
    // Deliberately not deleted, so the state stays usable while other statics are destroyed at
    // exit.
    static auto* state = new State;
    return *state;
}

const Mat4 kIdentity{1};

// Queue decides first; after that, equal shaders, materials and meshes are put side by side to cut
// state changes. Distance plays no part.
bool OpaqueFirst(const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    const int sa = a.material->shader().index(), sb = b.material->shader().index();
    if (sa != sb) return sa < sb;
    if (a.material->serial() != b.material->serial()) return a.material->serial() < b.material->serial();
    if (a.mesh->serial() != b.mesh->serial()) return a.mesh->serial() < b.mesh->serial();
    if (a.order != b.order) return a.order < b.order;
    return a.subMesh < b.subMesh;
}

// Blending depends on what is already drawn, so within a queue the farther item goes first.
// Renderers at equal distance fall back to creation order, which keeps them from swapping between
// frames.
bool FarthestFirst(const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance > b.distance;
    if (a.order != b.order) return a.order < b.order;
    return a.subMesh < b.subMesh;
}

void Add(Scratch& s, const DrawItem& item) { (item.queue >= Shader::kTransparentFrom ? s.blended : s.opaque).push_back(item); }

// Intensity times weighted colour, without regard to range or distance from the camera. A pure
// green light of intensity 2 scores 1.18 and ranks above a white one of intensity 1, which scores
// 1.
float Brightness(const Light& l) { return l.intensity * (l.color.r * 0.3f + l.color.g * 0.59f + l.color.b * 0.11f); }

// Directional lights first, then the brightest; creation order breaks ties.
bool LightFirst(const Light* a, const Light* b) {
    const bool da = a->type == Light::LightType::Directional, db = b->type == Light::LightType::Directional;
    if (da != db) return da;
    const float ba = Brightness(*a), bb = Brightness(*b);
    if (ba != bb) return ba > bb;
    return a->Serial() < b->Serial();
}

void FillLights(RenderPass& pass) {
    std::array<const Light*, RenderPass::kMaxLights> chosen{};
    int n = 0;
    for (const Light* l : RenderRegistry::Lights()) {
        if (l->intensity <= 0) continue;
        // Keep the best kMaxLights in order (insertion into a tiny sorted array).
        int at = n;
        while (at > 0 && LightFirst(l, chosen[static_cast<std::size_t>(at - 1)])) --at;
        // The array is full and this light ranks below every one kept.
        if (at >= RenderPass::kMaxLights) continue;
        // When the array is full, the shift starts at the last slot and so overwrites the
        // lowest-ranked light.
        for (int i = std::min(n, RenderPass::kMaxLights - 1); i > at; --i) chosen[static_cast<std::size_t>(i)] = chosen[static_cast<std::size_t>(i - 1)];
        chosen[static_cast<std::size_t>(at)] = l;
        n = std::min(n + 1, RenderPass::kMaxLights);
    }
    pass.lightCount = n;
    pass.pixelLightCount = std::min(n, QualitySettings::pixelLightCount());
    for (int i = 0; i < n; ++i) {
        const Light& l = *chosen[static_cast<std::size_t>(i)];
        PassLight& out = pass.lights[static_cast<std::size_t>(i)];
        const Vec3 rgb = Vec3(l.color.r, l.color.g, l.color.b) * l.intensity;
        if (l.type == Light::LightType::Directional) {
            // The w of position tells the kinds apart: 0 for a direction towards the light, 1 for
            // a place in the world. The w of color carries the range, which is 0 for directional
            // lights.
            out.position = Vec4(-l.transform().forward(), 0);
            out.color = Vec4(rgb, 0);
        } else {
            out.position = Vec4(l.transform().position(), 1);
            out.color = Vec4(rgb, l.range);
        }
    }
    // The sun set in RenderSettings wins while it is active, even if it was not among the chosen
    // lights. Otherwise the first directional light in the sorted array is taken, which is the
    // brightest. A w of 0 in sunDirection means there is no sun.
    const Light* sun = RenderSettings::sun.Get();
    if (sun == nullptr || !sun->isActiveAndEnabled()) {
        sun = nullptr;
        for (int i = 0; i < n && sun == nullptr; ++i)
            if (chosen[static_cast<std::size_t>(i)]->type == Light::LightType::Directional) sun = chosen[static_cast<std::size_t>(i)];
    }
    pass.sunDirection = sun != nullptr ? Vec4(-sun->transform().forward(), 1) : Vec4(0);
}

void FillEnvironment(RenderPass& pass) {
    pass.ambient = RenderSettings::ambientLight;
    // 0 is kept for no fog, so the modes are shifted up by one.
    pass.fogMode = !RenderSettings::fog ? 0 : 1 + static_cast<int>(RenderSettings::fogMode);
    pass.fogColor = RenderSettings::fogColor;
    pass.fogParams = {RenderSettings::fogDensity, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance};
}

void CallWillRender(Scratch& s, const GameObject& object) {
    s.behaviours.clear();
    for (const auto& c : object.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) s.behaviours.push_back(b);
    // Collected first: a callback may add or remove components.
    for (std::size_t i = 0; i < s.behaviours.size(); ++i) {
        Behaviour* b = s.behaviours[i];
        // Tested just before the call, so a behaviour that an earlier callback disabled is
        // skipped.
        if (b->isActiveAndEnabled()) b->OnWillRenderObject();
    }
}

// The camera's own enabled Skybox with a material goes before the one in RenderSettings. Null
// means no sky is drawn and the background colour stays.
const Material* SkyOf(const Camera& camera) {
    if (camera.clearFlags != Camera::ClearFlags::Skybox) return nullptr;
    if (const auto* own = camera.GetComponent<Skybox>(); own != nullptr && own->enabled() && own->material()) return own->material().get();
    return RenderSettings::skybox.get();
}

// Guards the nesting level and Camera::current for the length of one pass.
class Nest {
public:
    // Takes the lists for the present depth before raising it: the outermost pass uses level 0, a
    // pass inside it level 1. The previous camera is put back on destruction, so an outer pass
    // sees itself as current again after a nested one.
    Nest(State& s, Camera& camera) : s_(s), previous_(Camera::current()) {
        if (static_cast<int>(s.levels.size()) <= s.depth) s.levels.push_back(std::make_unique<Scratch>());
        scratch_ = s.levels[static_cast<std::size_t>(s.depth)].get();
        ++s.depth;
        CameraRenderer::SetCurrentCamera(&camera);
    }
    ~Nest() {
        --s_.depth;
        CameraRenderer::SetCurrentCamera(previous_);
    }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    Scratch& scratch() { return *scratch_; }

private:
    State& s_;
    Camera* previous_;
    Scratch* scratch_;
};

}  // namespace

void CameraRenderer::SetCurrentCamera(Camera* camera) { Camera::SetCurrent(camera); }

void CameraRenderer::BeginFrame() {
    State& s = S();
    ++s.frame;
    s.stats = RenderStats{};
    MeshRenderer::SetCurrentFrame(s.frame);
}

RenderStats& CameraRenderer::Stats() { return S().stats; }

void CameraRenderer::Render(Camera& camera) {
    State& state = S();
    // Depths 0 to 7 may render; a further nested call is dropped, with the error logged only the
    // first time.
    if (state.depth >= kMaxNesting) {
        if (!state.reportedNesting)
            Log::Error("camera '" + camera.gameObject().name + "' was asked to render inside " + std::to_string(kMaxNesting) +
                       " nested renders; a render callback keeps rendering cameras (guard it with a flag while it renders)");
        state.reportedNesting = true;
        return;
    }
    const RectInt viewport = camera.pixelRect();
    if (viewport.width <= 0 || viewport.height <= 0) return;

    ParticleBatcher::Prepare(state.frame);
    Nest nest(state, camera);
    Scratch& s = nest.scratch();
    RenderStats& stats = state.stats;
    ++stats.cameras;

    // View, projection and mask are copied before the callbacks run, so a callback that moves this
    // camera does not make the culling and the drawing of this pass disagree.
    const Mat4 view = camera.worldToCameraMatrix();
    const Mat4 projection = camera.projectionMatrix();
    const Frustum frustum(projection * view);
    const uint32_t mask = camera.cullingMask;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. A
    // mask of 5 shows layers 0 and 2.
    const auto layerShown = [mask](int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; };

    s.visible.clear();
    for (MeshRenderer* r : RenderRegistry::Renderers()) {
        Mesh* m = r->mesh();
        if (m == nullptr || !r->hasMaterial()) continue;
        if (!layerShown(r->gameObject().layer()) || !frustum.Intersects(r->bounds())) {
            ++stats.culled;
            continue;
        }
        // Ids rather than pointers, because a callback may destroy a renderer; each id is looked
        // up again before use.
        s.visible.push_back(r->Id());
    }
    for (ObjectId id : s.visible)
        if (auto* r = dynamic_cast<MeshRenderer*>(Object::Lookup(id))) CallWillRender(s, r->gameObject());

    // The callbacks may have rendered other cameras (which changes nothing here) or
    // changed materials, so the draws are gathered only now.
    const Mat4 cameraToWorld = glm::inverse(view);
    // The translation column of the inverted view, so the eye is also right when the view matrix
    // was set by hand.
    const Vec3 eye = Vec3(cameraToWorld[3]);
    s.opaque.clear();
    s.blended.clear();
    for (ObjectId id : s.visible) {
        auto* r = dynamic_cast<MeshRenderer*>(Object::Lookup(id));
        if (r == nullptr || !r->isActiveAndEnabled()) continue;
        Mesh* m = r->mesh();
        if (m == nullptr || m->subMeshCount() == 0) continue;
        const Vec3 centre = r->bounds().center;
        const float distance = glm::dot(centre - eye, centre - eye);
        for (int slot = 0; slot < r->materialCount(); ++slot) {
            const Material* mat = r->MaterialRaw(slot);
            if (mat == nullptr) continue;
            // Materials beyond the submesh count draw the last submesh again: with 2 submeshes and
            // 3 materials, the slots draw submeshes 0, 1 and 1.
            Add(s, {mat, m, &r->localToWorldMatrix(), std::min(slot, m->subMeshCount() - 1), mat->renderQueue(), distance, r->Serial(), false});
        }
        r->MarkDrawn(state.frame);
    }
    for (const ParticleBatcher::Batch& b : ParticleBatcher::Batches()) {
        if (!b.drawn || !layerShown(b.layer)) continue;
        const float distance = glm::dot(b.centre - eye, b.centre - eye);
        Add(s, {b.material.get(), b.mesh.get(), &kIdentity, 0, b.material->renderQueue(), distance, b.serial, true});
    }
    std::sort(s.opaque.begin(), s.opaque.end(), OpaqueFirst);
    std::sort(s.blended.begin(), s.blended.end(), FarthestFirst);

    RenderPass pass;
    pass.target = camera.targetTexture.get();
    if (camera.targetTexture) camera.targetTexture->Create();
    pass.viewport = viewport;
    // Skybox clears the colour too, since there may turn out to be no sky to draw.
    pass.clearColor = camera.clearFlags == Camera::ClearFlags::Skybox || camera.clearFlags == Camera::ClearFlags::SolidColor;
    pass.clearDepth = camera.clearFlags != Camera::ClearFlags::Nothing;
    pass.clearValue = camera.backgroundColor;
    pass.worldToCamera = view;
    pass.projection = projection;
    pass.cameraPosition = eye;
    // Normalized because a view matrix set by hand may contain scale.
    pass.cameraRight = glm::normalize(Vec3(cameraToWorld[0]));
    pass.cameraUp = glm::normalize(Vec3(cameraToWorld[1]));
    pass.invertCulling = Renderer::invertCulling();
    FillEnvironment(pass);
    FillLights(pass);
    pass.serial = ++state.passSerial;

    RenderBackend& backend = Renderer::Backend();
    backend.BeginPass(pass);
    const auto draw = [&](const DrawItem& item) {
        backend.Draw({item.mesh, item.subMesh, item.material, *item.localToWorld, item.billboard});
        ++stats.drawCalls;
        stats.triangles += item.mesh->indexCount(item.subMesh) / 3;
    };
    for (const DrawItem& item : s.opaque) draw(item);
    // The sky must be down before the blended items, which mix with the colour behind them.
    if (const Material* sky = SkyOf(camera)) backend.DrawSkybox(*sky);
    for (const DrawItem& item : s.blended) draw(item);
}

}  // namespace engine
