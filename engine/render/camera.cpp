/*
 * Converts points between world, viewport and screen space and supplies the matrices a camera pass
 * draws with. World points go through the view and projection matrices to viewport fractions, then
 * through the pixel rect to pixels. The way back inverts the same two matrices, so hand-set ones
 * hold in both directions. None of this is cached: transform, lens and target size are read anew
 * at each call. Enabling the camera registers it, and drawing is handed to CameraRenderer.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera_renderer.h"
#include "engine/render/projection.h"
#include "engine/render/render_registry.h"
#include "engine/render/screen.h"

namespace engine {
namespace {
Camera* g_current = nullptr;
}  // namespace

Camera* Camera::main() {
    for (Camera* c : RenderRegistry::Cameras())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::current() { return g_current; }
void Camera::SetCurrent(Camera* camera) { g_current = camera; }

const std::vector<Camera*>& Camera::allCameras() { return RenderRegistry::Cameras(); }

Mat4 Camera::worldToCameraMatrix() const {
    if (customView_) return *customView_;
    return glm::inverse(cameraToWorldMatrix());
}

// A hand-set view matrix wins here too, by inversion, so this stays the inverse of
// worldToCameraMatrix in either case.
Mat4 Camera::cameraToWorldMatrix() const {
    if (customView_) return glm::inverse(*customView_);
    return glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
}

Mat4 Camera::projectionMatrix() const {
    if (customProjection_) return *customProjection_;
    const float a = aspect();
    return orthographic ? OrthographicProjection(orthographicSize, a, nearClipPlane, farClipPlane)
                        : PerspectiveProjection(fieldOfView, a, nearClipPlane, farClipPlane);
}

Mat4 Camera::CalculateObliqueMatrix(Vec4 clipPlane) const { return ObliqueProjection(projectionMatrix(), clipPlane); }

float Camera::aspect() const {
    if (customAspect_) return *customAspect_;
    const RectInt r = pixelRect();
    // An empty pixel rect gives 1 rather than a division by zero, so the projection can still be
    // built.
    return r.height > 0 && r.width > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 1.0f;
}

int Camera::TargetWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::TargetHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

RectInt Camera::pixelRect() const {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // Edges are rounded, not widths, so cameras that share an edge leave no gap or overlap. On a
    // 101 pixel wide target, rects 0..0.5 and 0.5..1 become 0..51 and 51..101, while rounding each
    // width would give 51 + 51 = 102.
    const auto edge = [](float f, float size) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * size)); };
    const int x0 = edge(rect.x, w), x1 = edge(rect.x + rect.width, w);
    const int y0 = edge(rect.y, h), y1 = edge(rect.y + rect.height, h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

void Camera::SetPixelRect(RectInt pixels) {
    const float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    rect = {static_cast<float>(pixels.x) / w, static_cast<float>(pixels.y) / h, static_cast<float>(pixels.width) / w,
            static_cast<float>(pixels.height) / h};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix() * view;
    // A point in the plane of a perspective camera has w = 0; the tiny substitute keeps the
    // division finite. The returned z is the view depth, not the clip depth, which is what
    // ViewportToView needs to undo this.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
    const RectInt r = pixelRect();
    return {static_cast<float>(r.x) + viewport.x * static_cast<float>(r.width), static_cast<float>(r.y) + viewport.y * static_cast<float>(r.height),
            viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    const RectInt r = pixelRect();
    const float w = r.width > 0 ? static_cast<float>(r.width) : 1.0f, h = r.height > 0 ? static_cast<float>(r.height) : 1.0f;
    return {(screen.x - static_cast<float>(r.x)) / w, (screen.y - static_cast<float>(r.y)) / h, screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToView(Vec3 viewport) const {
    // The ray through the point runs from the near plane (clip z = 0) to the far plane
    // (clip z = w); the answer is where it reaches the asked view depth. This holds for
    // every projection, oblique ones included.
    const Mat4 inverse = glm::inverse(projectionMatrix());
    const Vec2 ndc{viewport.x * 2 - 1, viewport.y * 2 - 1};
    const Vec4 n4 = inverse * Vec4(ndc, 0, 1), f4 = inverse * Vec4(ndc, 1, 1);
    const Vec3 n = Vec3(n4) / n4.w, f = Vec3(f4) / f4.w;
    const float dz = f.z - n.z;
    // With n.z = 0.3, f.z = 1000 and a wanted depth of 10, t is 9.7 / 999.7, about 0.0097. t is
    // not clamped, so depths outside the clip planes extend the same line.
    const float t = std::abs(dz) > 1e-12f ? (viewport.z - n.z) / dz : 0.0f;
    return n + (f - n) * t;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const { return Vec3(cameraToWorldMatrix() * Vec4(ViewportToView(viewport), 1)); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

void Camera::Render() { CameraRenderer::Render(*this); }

void Camera::Reflect(FieldVisitor& v) {
    Field(v, "depth", depth);
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClipPlane", nearClipPlane);
    Field(v, "farClipPlane", farClipPlane);
    Field(v, "orthographic", orthographic);
    Field(v, "orthographicSize", orthographicSize);
    Field(v, "clearFlags", clearFlags);
    Field(v, "backgroundColor", backgroundColor);
    // The mask is visited as a signed int and written back afterwards, so a visitor that changes
    // the value takes effect; the round trip keeps all 32 bits.
    int mask = static_cast<int>(cullingMask);
    Field(v, "cullingMask", mask);  // -1 draws every layer
    cullingMask = static_cast<uint32_t>(mask);
    Field(v, "rect", rect);
}

void Camera::OnEnable() { RenderRegistry::Add(*this); }
void Camera::OnDisable() { RenderRegistry::Remove(*this); }

}  // namespace engine
