#pragma once
// Camera: renders what its culling mask lets through, seen from its transform, into
// the screen or its target texture. Every frame the renderer draws each enabled camera
// (render-texture targets first, then the screen ones, each group by rising depth);
// Render() draws one at any time, enabled or not (mirror images, minimap snapshots).
//
// Spaces (see projection.h): view space is the camera's own left-handed axes (+Z the
// viewing direction); screen points are pixels of the target with the origin at the
// bottom-left and +y up, and their z is the depth in metres in front of the camera;
// viewport points run 0..1 across the camera's rect.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/rect.h"
#include "engine/render/render_texture.h"

namespace engine {

class Camera final : public Component {
    ENGINE_COMPONENT(Camera)
public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };
    friend constexpr auto EnumNames(ClearFlags) { return std::to_array<std::string_view>({"Skybox", "SolidColor", "Depth", "Nothing"}); }

    float depth = 0;                 // drawing order among cameras with the same kind of target: lower first
    float fieldOfView = 60;          // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;      // m
    float farClipPlane = 1000;       // m
    bool orthographic = false;
    float orthographicSize = 5;      // half the viewed height, m (orthographic)
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  // SolidColor, and Skybox without a sky
    uint32_t cullingMask = 0xFFFFFFFFu;           // bit n draws layer n
    Rect rect;                                    // viewport as fractions of the target
    // Null draws to the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    Camera() = default;
    Camera(const Camera& other) = default;

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // The camera being rendered (inside OnWillRenderObject and the like), or null.
    static Camera* current();
    // The enabled cameras of every scene, in creation order.
    static const std::vector<Camera*>& allCameras();

    // World to view space; follows the transform (position and rotation, not scale)
    // until set by hand.
    Mat4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Mat4& m) { customView_ = m; }
    void ResetWorldToCameraMatrix() { customView_.reset(); }
    Mat4 cameraToWorldMatrix() const;
    // View space to engine clip space; follows the lens settings until set by hand.
    Mat4 projectionMatrix() const;
    void SetProjectionMatrix(const Mat4& m) { customProjection_ = m; }
    void ResetProjectionMatrix() { customProjection_.reset(); }
    // The projection with its near plane moved onto clipPlane (a plane in view space,
    // with this camera on its negative side): see ObliqueProjection.
    Mat4 CalculateObliqueMatrix(Vec4 clipPlane) const;

    // Width over height of the pixel rect, until set by hand.
    float aspect() const;
    void SetAspect(float a) { customAspect_ = a; }
    void ResetAspect() { customAspect_.reset(); }

    // The viewport in pixels of the target (the screen or the target texture).
    RectInt pixelRect() const;
    int pixelWidth() const { return pixelRect().width; }
    int pixelHeight() const { return pixelRect().height; }
    // Sets rect so that the viewport covers these pixels of the current target.
    void SetPixelRect(RectInt pixels);

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // z of the point is the depth in metres in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;

    // Renders now into the target, whether or not the camera is enabled.
    void Render();

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraRenderer;
    static void SetCurrent(Camera* camera);
    // Pixels of the whole target.
    int TargetWidth() const;
    int TargetHeight() const;
    Vec3 ViewportToView(Vec3 viewport) const;

    std::optional<Mat4> customView_;
    std::optional<Mat4> customProjection_;
    std::optional<float> customAspect_;
};

}  // namespace engine
