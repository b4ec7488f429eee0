#pragma once
// RenderBackend: the narrow server the renderer's front end (cameras, culling,
// sorting) talks to. One pass per camera: BeginPass binds the target and clears it,
// then Draw for each sorted draw and DrawSkybox once after the opaque ones. Matrices
// arrive in engine conventions (projection.h); a back end converts them to its own
// clip space. Back ends: "gl" (OpenGL 3.3 core / OpenGL ES 3.0) and "null" (nothing is
// drawn or read).

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/math/types.h"
#include "engine/render/gpu_slot.h"
#include "engine/render/image.h"
#include "engine/render/rect.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;

struct PassLight {
    Vec4 position{0, 0, -1, 0};  // w = 0: xyz the direction towards the light; w = 1: xyz its position
    Vec4 color{0};               // rgb × intensity; a: range in m (point lights)
};

struct RenderPass {
    static constexpr int kMaxLights = 4;

    const RenderTexture* target = nullptr;  // null: the screen
    RectInt viewport;                       // pixels of the target; clearing stays inside it too
    bool clearColor = false;
    bool clearDepth = false;
    Color clearValue;

    Mat4 worldToCamera{1};
    Mat4 projection{1};       // engine clip space
    Vec3 cameraPosition{0};   // world
    Vec3 cameraRight{1, 0, 0};
    Vec3 cameraUp{0, 1, 0};
    bool invertCulling = false;

    Color ambient;
    int fogMode = 0;             // 0 off, 1 linear, 2 exponential, 3 exponential squared
    Color fogColor;
    Vec3 fogParams{0};           // density, start, end
    std::array<PassLight, kMaxLights> lights{};
    int lightCount = 0;
    int pixelLightCount = 0;     // the first ones of lights[] are evaluated per pixel
    Vec4 sunDirection{0};        // towards the sun, w = 1 when there is one

    uint64_t serial = 0;         // different for every pass
};

struct DrawCall {
    Mesh* mesh = nullptr;  // the back end may free the arrays of one marked no longer readable
    int subMesh = 0;
    const Material* material = nullptr;
    Mat4 localToWorld{1};
    // Particle quads: vertices hold a centre (position) and a corner offset in the
    // camera's plane (normal.xy, metres), expanded towards the camera by the back end.
    bool billboard = false;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual std::string_view name() const = 0;
    virtual void BeginPass(const RenderPass& pass) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    virtual void DrawSkybox(const Material& sky) = 0;
    // The pixels of a target (null: the screen's back buffer, as drawn so far this frame);
    // false when this back end has no pixels to give.
    virtual bool ReadPixels(const RenderTexture* source, Image& out) = 0;
    // Frees the GPU copy held in the slot, if it is this back end's.
    virtual void Release(GpuSlot& slot) = 0;
    // Sends the mesh to the GPU now rather than at its first draw (a back end without a
    // GPU does nothing).
    virtual void Upload(Mesh&) {}
};

}  // namespace engine
