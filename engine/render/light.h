#pragma once
// Light: lights the lit shaders. A directional light shines along its transform's +Z
// from infinitely far away (the sun, the moon); a point light shines from its position
// and fades to nothing at its range. At most kMaxLights lights reach a camera's pass
// (directional ones first, then the brightest); the first QualitySettings
// pixelLightCount of them are evaluated per pixel and the rest per vertex.

#include <string_view>

#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {

class Light final : public Component {
    ENGINE_COMPONENT(Light)
public:
    static constexpr int kMaxLights = 4;

    enum class LightType { Directional, Point };
    friend constexpr auto EnumNames(LightType) { return std::to_array<std::string_view>({"Directional", "Point"}); }

    LightType type = LightType::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;  // multiplies color; 0 switches the light off
    float range = 10;     // m, point lights only

    Light() = default;
    Light(const Light& other) = default;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
