#pragma once
// The motorbike's look, built from the template's own measurements: a sports bike
// (frame, engine, tank, seat, tail, fairing and screen, fork, swing arm, exhaust) with
// its rider (helmet, torso, arms to the grips, legs to the pegs), all in the space of
// the chassis node that leans, plus the brake lamp drawn only while braking.

#include <memory>

#include "engine/math/types.h"
#include "engine/render/mesh.h"
#include "game/vehicle/look/vehicle_palette.h"

namespace Velrun {

// A motorbike's tyres are this much of their radius wide.
inline constexpr float kBikeTyreWidthPerRadius = 0.5f;

// Points in the chassis node's space, m.
struct MotorbikeFrame {
    engine::Vec3 frontWheel{0, 0, 0.65f};   // wheel centres as drawn
    engine::Vec3 rearWheel{0, 0, -0.69f};
    float frontRadius = 0.3f;
    float rearRadius = 0.3f;
    engine::Vec3 handlebars{0, 0.62f, 0.3f};  // middle of the bar
    engine::Vec3 tailLamp{0, 0.47f, -0.84f};
    // The body collider round bike and rider; its top is where the helmet ends.
    engine::Vec3 riderBoxCentre{0, 0.5f, -0.05f};
    engine::Vec3 riderBoxSize{0.45f, 0.9f, 1.55f};
};

// Where the rider touches the bike, derived from the frame (chassis space, m).
struct RiderPose {
    engine::Vec3 seat;        // top of the seat under the hips
    engine::Vec3 leftGrip, rightGrip;
    engine::Vec3 leftPeg, rightPeg;
    engine::Vec3 helmetCentre;
    float helmetRadius = 0;
};

RiderPose PoseRider(const MotorbikeFrame& frame);

struct MotorbikeMeshes {
    std::shared_ptr<engine::Mesh> body;       // bike and rider, chassis space
    std::shared_ptr<engine::Mesh> brakeLamp;  // the lamp's own node space (origin at the lamp)
};

MotorbikeMeshes BuildMotorbikeMeshes(const MotorbikeFrame& frame, const VehiclePalette& palette);

}  // namespace Velrun
