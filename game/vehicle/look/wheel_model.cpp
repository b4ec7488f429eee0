#include "game/vehicle/look/wheel_model.h"

#include <cmath>
#include <numbers>

#include "game/vehicle/look/mesh_builder.h"
#include "game/vehicle/look/vehicle_palette.h"

namespace Velrun {

std::shared_ptr<engine::Mesh> BuildWheelMesh(float radius, float width) {
    using engine::Vec3;
    constexpr int kSides = 16;   // round enough at race distance, few enough for six racers
    constexpr int kSpokes = 5;
    MeshBuilder b;
    const Vec3 axle{1, 0, 0};
    b.Cylinder({0, 0, 0}, axle, radius, width, kSides, VehiclePalette::kTyre, VehiclePalette::kTyreWall);
    // The rim stands a few millimetres proud of the tyre wall so that it is never hidden.
    const float rimRadius = radius * 0.62f;
    b.Cylinder({0, 0, 0}, axle, rimRadius, width + 0.01f, kSides, VehiclePalette::kMetal, VehiclePalette::kMetal);
    b.Cylinder({0, 0, 0}, axle, radius * 0.16f, width + 0.04f, 8, VehiclePalette::kDark, VehiclePalette::kDark);
    for (int side = -1; side <= 1; side += 2) {
        const float x = static_cast<float>(side) * (width * 0.5f + 0.012f);
        for (int i = 0; i < kSpokes; ++i) {
            const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSpokes;
            const Vec3 out{0, std::cos(t), std::sin(t)};
            b.Limb(Vec3{x, 0, 0} + out * (radius * 0.12f), Vec3{x, 0, 0} + out * (rimRadius * 0.97f), 0.012f, radius * 0.12f,
                   VehiclePalette::kDark);
        }
    }
    return b.Build("Wheel");
}

}  // namespace Velrun
