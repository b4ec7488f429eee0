#pragma once
// Projection matrices in the engine's own conventions, which every camera computation
// uses. The GPU back end converts them to its clip space in one place (the GL back
// end's GlClipFromEngineClip).
//
// View space: the camera's local axes, left-handed: +X right, +Y up, +Z forward (the
// viewing direction), metres.
// Engine clip space: x and y in -w..w (+x right, +y up); z in 0..w, 0 on the near
// plane and w on the far plane; w is the view depth for perspective projections.

#include "engine/math/types.h"

namespace engine {

// fieldOfView is the vertical angle in degrees; aspect is width / height.
Mat4 PerspectiveProjection(float fieldOfView, float aspect, float nearClip, float farClip);
// orthographicSize is half the viewed height in metres.
Mat4 OrthographicProjection(float orthographicSize, float aspect, float nearClip, float farClip);

// The projection with its near plane replaced by clipPlane, a plane in view space
// (a, b, c, d with a·x + b·y + c·z + d = 0), keeping the far plane's corners: the
// oblique near plane that mirror images use to cut away what lies behind the mirror.
// Points on the plane's positive side stay visible; the camera must lie on its
// negative side (d < 0).
Mat4 ObliqueProjection(const Mat4& projection, Vec4 clipPlane);

}  // namespace engine
