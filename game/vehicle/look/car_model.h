#pragma once
// The car's look, built from the template's own measurements: a body shaped round its
// wheel arches (bonnet, sills, bumpers, grille), a glass cabin under a painted roof,
// head and tail lamps, all in the space of the car's root, plus the brake lamps drawn
// only while braking.

#include <array>
#include <memory>
#include <optional>

#include "engine/math/types.h"
#include "engine/render/mesh.h"
#include "game/vehicle/look/vehicle_palette.h"

namespace Velrun {

struct CarBox {
    engine::Vec3 centre{0, 0, 0};  // m, root space
    engine::Vec3 size{1, 1, 1};    // m, full edges
};

struct CarFrame {
    // Wheel centres as drawn (front left, front right, rear left, rear right), m.
    std::array<engine::Vec3, 4> wheels{};
    std::array<float, 4> radii{0.3f, 0.3f, 0.3f, 0.3f};
    CarBox body;                   // the main body collider
    std::optional<CarBox> cabin;   // a collider above it, when the template has one
    engine::Vec3 brakeLamps{0, 0.25f, -1.8f};  // the brake-lamp node
};

struct CarMeshes {
    std::shared_ptr<engine::Mesh> body;        // root space
    std::shared_ptr<engine::Mesh> brakeLamps;  // the brake-lamp node's space
};

// A car's tyres are this much of their radius wide.
inline constexpr float kCarTyreWidthPerRadius = 0.72f;

// The cabin a template without a cabin collider gets: over the middle of the body,
// a little behind centre.
CarBox DefaultCabin(const CarBox& body);

CarMeshes BuildCarMeshes(const CarFrame& frame, const VehiclePalette& palette);

}  // namespace Velrun
