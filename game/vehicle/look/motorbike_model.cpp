#include "game/vehicle/look/motorbike_model.h"

#include <algorithm>

#include "game/vehicle/look/mesh_builder.h"

namespace Velrun {
namespace {

using engine::Color32;
using engine::Vec3;

// A block whose bottom and top are rectangles at two heights, each with its own width
// and its own front and back (z), as tanks, fairings and tails are.
MeshBuilder::BlockCorners Slab(float bottomY, float bottomWidth, float bottomBack, float bottomFront, float topY, float topWidth,
                               float topBack, float topFront) {
    const float b = bottomWidth * 0.5f, t = topWidth * 0.5f;
    return {Vec3{-b, bottomY, bottomBack}, {b, bottomY, bottomBack}, {b, bottomY, bottomFront}, {-b, bottomY, bottomFront},
            {-t, topY, topBack},           {t, topY, topBack},       {t, topY, topFront},       {-t, topY, topFront}};
}

float GroundY(const MotorbikeFrame& f) { return std::min(f.frontWheel.y - f.frontRadius, f.rearWheel.y - f.rearRadius); }

void AddBike(MeshBuilder& b, const MotorbikeFrame& f, const RiderPose& pose, const VehiclePalette& p) {
    const Vec3 front = f.frontWheel, rear = f.rearWheel, bar = f.handlebars;
    const float wheelbase = front.z - rear.z;
    const float midZ = (front.z + rear.z) * 0.5f;
    const float axleY = std::max(front.y, rear.y);

    // Engine and gearbox between the wheels, the cylinder head in metal above.
    b.Box({0, axleY + 0.03f, midZ + 0.02f * wheelbase}, {0.3f, 0.3f, 0.34f * wheelbase}, p.trim);
    b.Box({0, axleY + 0.22f, midZ + 0.1f * wheelbase}, {0.26f, 0.12f, 0.16f * wheelbase}, VehiclePalette::kMetal);
    // Frame: steering head down to the swing-arm pivot behind the engine.
    const Vec3 head{0, bar.y - 0.12f, bar.z - 0.04f};
    const Vec3 pivot{0, axleY + 0.1f, midZ - 0.2f * wheelbase};
    b.Limb(head, pivot, 0.1f, 0.08f, p.trim);
    // Fork legs to the front axle, swing arm to the rear one, each straddling its tyre.
    for (float s : {-1.0f, 1.0f}) {
        const float forkX = s * (f.frontRadius * kBikeTyreWidthPerRadius * 0.5f + 0.035f);
        const float armX = s * (f.rearRadius * kBikeTyreWidthPerRadius * 0.5f + 0.035f);
        b.Limb({forkX, bar.y - 0.02f, bar.z + 0.04f}, {forkX, front.y, front.z}, 0.045f, 0.045f, VehiclePalette::kMetal);
        b.Limb({armX, pivot.y, pivot.z}, {armX, rear.y, rear.z}, 0.04f, 0.07f, p.trim);
    }
    // Mudguard over the front wheel.
    b.Block(Slab(front.y + f.frontRadius + 0.02f, 0.14f, front.z - 0.18f, front.z + 0.2f, front.y + f.frontRadius + 0.05f, 0.12f,
                 front.z - 0.12f, front.z + 0.14f),
            p.paint);

    // Tank ahead of the seat, seat, the tail rising to the lamp.
    const float seatFront = pose.seat.z + 0.12f;
    b.Block(Slab(bar.y - 0.28f, 0.34f, seatFront, bar.z - 0.08f, bar.y - 0.05f, 0.26f, seatFront + 0.04f, bar.z - 0.14f), p.paint);
    b.Box({0, pose.seat.y - 0.04f, pose.seat.z - 0.04f}, {0.26f, 0.08f, 0.36f}, p.trim);
    const float seatBack = pose.seat.z - 0.22f;
    b.Block(Slab(pose.seat.y - 0.2f, 0.26f, f.tailLamp.z, seatBack, pose.seat.y - 0.08f, 0.22f, f.tailLamp.z - 0.02f, seatBack),
            p.paint);
    b.Block(Slab(pose.seat.y - 0.08f, 0.22f, f.tailLamp.z + 0.02f, seatBack, pose.seat.y + 0.02f, 0.12f, f.tailLamp.z + 0.06f,
                 seatBack - 0.06f),
            p.paint);
    // Side panels close the gap between the engine and the seat.
    b.Box({0, (axleY + 0.2f + pose.seat.y - 0.08f) * 0.5f, pose.seat.z + 0.02f}, {0.28f, pose.seat.y - axleY - 0.28f, 0.34f}, p.paint);

    // Fairing round the steering head, its screen, the headlamp.
    const float noseZ = bar.z + 0.3f;
    b.Block(Slab(axleY + 0.12f, 0.36f, bar.z - 0.12f, noseZ - 0.1f, bar.y - 0.02f, 0.3f, bar.z - 0.06f, noseZ), p.paint);
    b.Block(Slab(bar.y - 0.03f, 0.28f, bar.z - 0.02f, noseZ, bar.y + 0.16f, 0.2f, bar.z - 0.12f, bar.z + 0.02f), VehiclePalette::kGlass);
    b.Box({0, bar.y - 0.14f, noseZ + 0.005f}, {0.18f, 0.08f, 0.02f}, VehiclePalette::kHeadlamp);
    // Belly pan under the engine.
    b.Block(Slab(axleY - 0.16f, 0.2f, midZ - 0.1f * wheelbase, midZ + 0.22f * wheelbase, axleY - 0.06f, 0.32f, midZ - 0.14f * wheelbase,
                 midZ + 0.26f * wheelbase),
            p.paint);

    // Handlebar with grips, tail lamp lens, pegs, exhaust on the right.
    b.Limb({-0.3f, bar.y, bar.z}, {0.3f, bar.y, bar.z}, 0.035f, 0.035f, VehiclePalette::kDark);
    b.Box({0, f.tailLamp.y, f.tailLamp.z - 0.005f}, {0.14f, 0.05f, 0.02f}, VehiclePalette::kTailLamp);
    for (const Vec3& peg : {pose.leftPeg, pose.rightPeg}) b.Box(peg, {0.1f, 0.025f, 0.025f}, VehiclePalette::kMetal);
    b.Limb({0.1f, axleY - 0.1f, midZ + 0.1f * wheelbase}, {0.15f, axleY + 0.02f, rear.z + 0.25f}, 0.06f, 0.06f, VehiclePalette::kMetal);
    b.Cylinder({0.16f, axleY + 0.08f, rear.z + 0.08f}, {0, 0.25f, -1}, 0.06f, 0.36f, 8, VehiclePalette::kMetal, VehiclePalette::kDark);
}

void AddRider(MeshBuilder& b, const RiderPose& pose, const VehiclePalette& p) {
    const Vec3 hip = pose.seat + Vec3{0, 0.07f, 0};
    const Vec3 neck = pose.helmetCentre - Vec3{0, pose.helmetRadius * 0.95f, pose.helmetRadius * 0.35f};
    const Vec3 shoulders = neck - Vec3{0, 0.06f, 0.03f};
    b.Limb(hip, shoulders, 0.34f, 0.22f, p.rider);
    b.Limb(neck - Vec3{0, 0.06f, 0}, pose.helmetCentre, 0.1f, 0.1f, VehiclePalette::kDark);
    b.Ball(pose.helmetCentre, Vec3{pose.helmetRadius, pose.helmetRadius, pose.helmetRadius * 1.12f}, 6, 10, p.helmet);
    b.Box(pose.helmetCentre + Vec3{0, 0.0f, pose.helmetRadius * 0.88f}, {pose.helmetRadius * 1.3f, pose.helmetRadius * 0.5f, 0.06f},
          VehiclePalette::kDark);

    for (int side = -1; side <= 1; side += 2) {
        const float s = static_cast<float>(side);
        const Vec3 shoulder = shoulders + Vec3{s * 0.17f, 0, 0};
        const Vec3 grip = side < 0 ? pose.leftGrip : pose.rightGrip;
        // Elbows bend out and down, as they do when tucked in.
        const Vec3 elbow = (shoulder + grip) * 0.5f + Vec3{s * 0.07f, -0.07f, 0};
        b.Limb(shoulder, elbow, 0.1f, 0.1f, p.rider);
        b.Limb(elbow, grip, 0.085f, 0.085f, p.rider);
        b.Box(grip, {0.09f, 0.07f, 0.08f}, VehiclePalette::kDark);

        const Vec3 hipJoint = hip + Vec3{s * 0.11f, 0, 0};
        const Vec3 peg = side < 0 ? pose.leftPeg : pose.rightPeg;
        // Knees forward against the tank, a little wider than the hips.
        const Vec3 knee{s * 0.19f, hip.y - 0.04f, hip.z + 0.36f};
        b.Limb(hipJoint, knee, 0.14f, 0.14f, p.rider);
        b.Limb(knee, peg + Vec3{0, 0.05f, 0}, 0.11f, 0.11f, p.rider);
        b.Box(peg + Vec3{-s * 0.01f, 0.05f, 0.06f}, {0.1f, 0.11f, 0.24f}, VehiclePalette::kDark);
    }
}

}  // namespace

RiderPose PoseRider(const MotorbikeFrame& f) {
    RiderPose pose;
    const float wheelbase = f.frontWheel.z - f.rearWheel.z;
    const float axleY = std::max(f.frontWheel.y, f.rearWheel.y);
    const Vec3 bar = f.handlebars;
    // The seat sits a fifth of a metre below the bar, half a metre behind it.
    pose.seat = {0, bar.y - 0.15f, bar.z - 0.5f - 0.05f * wheelbase};
    pose.leftGrip = {-0.27f, bar.y + 0.01f, bar.z - 0.02f};
    pose.rightGrip = {0.27f, bar.y + 0.01f, bar.z - 0.02f};
    const float pegY = std::max(axleY + 0.06f, GroundY(f) + 0.3f);
    pose.leftPeg = {-0.2f, pegY, pose.seat.z + 0.06f};
    pose.rightPeg = {0.2f, pegY, pose.seat.z + 0.06f};
    // The helmet tops out at the body collider, over the front of the tank: a racing tuck.
    pose.helmetRadius = 0.14f;
    const float boxTop = f.riderBoxCentre.y + f.riderBoxSize.y * 0.5f;
    const float helmetY = std::max(boxTop - pose.helmetRadius, bar.y + 0.12f);
    pose.helmetCentre = {0, helmetY, bar.z - 0.2f};
    return pose;
}

MotorbikeMeshes BuildMotorbikeMeshes(const MotorbikeFrame& frame, const VehiclePalette& palette) {
    const RiderPose pose = PoseRider(frame);
    MeshBuilder body;
    AddBike(body, frame, pose, palette);
    AddRider(body, pose, palette);
    MeshBuilder lamp;
    lamp.Box({0, 0, -0.015f}, {0.15f, 0.06f, 0.02f}, VehiclePalette::kBrakeLamp);
    return {body.Build("MotorbikeBody"), lamp.Build("MotorbikeBrakeLamp")};
}

}  // namespace Velrun
