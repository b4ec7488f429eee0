#include "engine/render/projection.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_access.hpp>

namespace engine {

Mat4 PerspectiveProjection(float fieldOfView, float aspect, float nearClip, float farClip) {
    return glm::perspectiveLH_ZO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Mat4 OrthographicProjection(float orthographicSize, float aspect, float nearClip, float farClip) {
    const float halfWidth = orthographicSize * aspect;
    return glm::orthoLH_ZO(-halfWidth, halfWidth, -orthographicSize, orthographicSize, nearClip, farClip);
}

Mat4 ObliqueProjection(const Mat4& projection, Vec4 clipPlane) {
    // Lengyel's oblique near plane, for a clip space whose near plane is z = 0: the third
    // row becomes the clip plane scaled so that the far plane (fourth row minus third)
    // still passes through the frustum corner opposite the plane.
    const Mat4 inverse = glm::inverse(projection);
    const Vec4 planeInClip = glm::transpose(inverse) * clipPlane;
    const auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    const Vec4 corner = inverse * Vec4(sign(planeInClip.x), sign(planeInClip.y), 1.0f, 1.0f);
    const Vec4 fourthRow = glm::row(projection, 3);
    const float scale = glm::dot(fourthRow, corner) / glm::dot(clipPlane, corner);
    Mat4 out = projection;
    out = glm::row(out, 2, clipPlane * scale);
    return out;
}

}  // namespace engine
