#include "game/vehicle/look/car_model.h"

#include <algorithm>
#include <cmath>

#include "game/vehicle/look/mesh_builder.h"

namespace Velrun {
namespace {

using engine::Vec3;

struct Extent {
    float left, right, bottom, top, back, front;  // m, root space
};

Extent Of(const CarBox& box) {
    const Vec3 h = box.size * 0.5f;
    return {box.centre.x - h.x, box.centre.x + h.x, box.centre.y - h.y, box.centre.y + h.y, box.centre.z - h.z, box.centre.z + h.z};
}

// A block between two heights whose top is pulled in at the sides (inset) and at the
// ends (frontPull, backPull), and whose top edge drops at the front (frontDrop).
MeshBuilder::BlockCorners Shaped(float left, float right, float bottom, float top, float back, float front, float inset, float backPull,
                                 float frontPull, float frontDrop) {
    const float l = left + inset, r = right - inset, tb = back + backPull, tf = front - frontPull;
    return {Vec3{left, bottom, back}, {right, bottom, back}, {right, bottom, front}, {left, bottom, front},
            {l, top, tb},             {r, top, tb},          {r, top - frontDrop, tf}, {l, top - frontDrop, tf}};
}

}  // namespace

CarBox DefaultCabin(const CarBox& body) {
    const Extent e = Of(body);
    const float height = body.size.y * 0.65f;
    return {{body.centre.x, e.top + height * 0.5f, body.centre.z - body.size.z * 0.08f},
            {body.size.x * 0.88f, height, body.size.z * 0.5f}};
}

CarMeshes BuildCarMeshes(const CarFrame& f, const VehiclePalette& p) {
    MeshBuilder b;
    const Extent e = Of(f.body);
    const float frontAxle = (f.wheels[0].z + f.wheels[1].z) * 0.5f, rearAxle = (f.wheels[2].z + f.wheels[3].z) * 0.5f;
    const float frontR = std::max(f.radii[0], f.radii[1]), rearR = std::max(f.radii[2], f.radii[3]);
    const float axleY = std::max({f.wheels[0].y, f.wheels[1].y, f.wheels[2].y, f.wheels[3].y});
    // The arches clear the tyres by a few centimetres. A body collider lower than that
    // (a sports car's) gets a body a little taller than its collider rather than tyres
    // showing through the bonnet.
    const float archTop = std::max(axleY + std::max(frontR, rearR) + 0.04f, e.bottom + 0.1f);
    const float beltLine = std::max(e.top, archTop + 0.14f);
    const float gap = 0.05f;

    // Upper body over the arches: bonnet sloping down to the nose, boot lid to the tail.
    b.Block(Shaped(e.left, e.right, archTop, beltLine, e.back, e.front, 0.04f, 0.06f, 0.12f, 0.1f), p.paint);
    // Sills between the arches, and the two bumpers.
    b.Box({f.body.centre.x, (e.bottom + archTop) * 0.5f, (rearAxle + rearR + frontAxle - frontR) * 0.5f},
          {e.right - e.left - 0.04f, archTop - e.bottom, (frontAxle - frontR - gap) - (rearAxle + rearR + gap)}, p.paint);
    const float noseStart = frontAxle + frontR + gap, tailEnd = rearAxle - rearR - gap;
    b.Block(Shaped(e.left + 0.03f, e.right - 0.03f, e.bottom + 0.04f, archTop + 0.001f, noseStart, e.front, 0, 0, 0, 0), p.paint);
    b.Block(Shaped(e.left + 0.03f, e.right - 0.03f, e.bottom + 0.04f, archTop + 0.001f, e.back, tailEnd, 0, 0, 0, 0), p.paint);
    // A dark lip under both bumpers and the grille in the nose.
    b.Box({f.body.centre.x, e.bottom + 0.05f, e.front - 0.02f}, {e.right - e.left - 0.1f, 0.06f, 0.08f}, p.trim);
    b.Box({f.body.centre.x, e.bottom + 0.05f, e.back + 0.02f}, {e.right - e.left - 0.1f, 0.06f, 0.08f}, p.trim);
    b.Box({f.body.centre.x, (e.bottom + archTop) * 0.5f + 0.04f, e.front + 0.005f}, {(e.right - e.left) * 0.45f, 0.12f, 0.02f},
          VehiclePalette::kDark);
    // Dark liners inside the arches, so that nobody sees through the car past its wheels.
    for (int i = 0; i < 4; ++i) {
        const float r = f.radii[static_cast<std::size_t>(i)];
        const Vec3 w = f.wheels[static_cast<std::size_t>(i)];
        const float inner = std::fabs(w.x - f.body.centre.x) - r * kCarTyreWidthPerRadius * 0.5f - 0.02f;
        b.Box({f.body.centre.x, (e.bottom + archTop) * 0.5f + 0.02f, w.z}, {2 * inner, archTop - e.bottom - 0.04f, 2 * r + 2 * gap}, VehiclePalette::kDark);
    }

    // Lamps: head lamps in the nose, tail lamps (always lit, dim) at the back.
    const float lampY = std::min(archTop + 0.06f, beltLine - 0.12f);
    const float lampX = (e.right - e.left) * 0.5f - 0.26f;
    for (float s : {-1.0f, 1.0f}) {
        b.Box({f.body.centre.x + s * lampX, lampY, e.front + 0.005f}, {0.32f, 0.08f, 0.03f}, VehiclePalette::kHeadlamp);
        b.Box({f.body.centre.x + s * lampX, lampY, e.back - 0.005f}, {0.3f, 0.07f, 0.03f}, VehiclePalette::kTailLamp);
    }

    // Cabin: glass all round, leaning in, under a painted roof.
    const CarBox cabinBox = f.cabin ? *f.cabin : DefaultCabin(f.body);
    const Extent c = Of(cabinBox);
    // The glass stands on the belt line, whatever gap or overlap the colliders leave.
    const float cabinBottom = beltLine - 0.01f;
    const float roof = std::max(c.top, cabinBottom + 0.3f);  // a raised belt line keeps some glass
    const float cabinDepth = c.front - c.back;
    const float windscreenRun = cabinDepth * 0.24f, rearScreenRun = cabinDepth * 0.14f;
    b.Block(Shaped(c.left, c.right, cabinBottom, roof - 0.05f, c.back, c.front, 0.1f, rearScreenRun, windscreenRun, 0),
            VehiclePalette::kGlass);
    b.Block(Shaped(c.left + 0.08f, c.right - 0.08f, roof - 0.05f, roof, c.back + rearScreenRun - 0.02f, c.front - windscreenRun + 0.02f,
                   0.02f, 0.02f, 0.02f, 0),
            p.paint);
    // Pillars at the corners of the glass, in the body colour.
    const float pillarIn = 0.1f;
    for (float s : {-1.0f, 1.0f}) {
        const float xBottom = s > 0 ? c.right - 0.03f : c.left + 0.03f, xTop = s > 0 ? c.right - pillarIn - 0.03f : c.left + pillarIn + 0.03f;
        b.Limb({xBottom, cabinBottom, c.front - 0.03f}, {xTop, roof - 0.04f, c.front - windscreenRun}, 0.07f, 0.07f, p.paint);
        b.Limb({xBottom, cabinBottom, c.back + 0.03f}, {xTop, roof - 0.04f, c.back + rearScreenRun}, 0.09f, 0.09f, p.paint);
    }

    // Brake lamps over the tail lamps, in the lamp node's space.
    MeshBuilder lamps;
    for (float s : {-1.0f, 1.0f})
        lamps.Box(Vec3{f.body.centre.x + s * lampX, lampY, e.back - 0.012f} - f.brakeLamps, {0.33f, 0.09f, 0.03f}, VehiclePalette::kBrakeLamp);
    return {b.Build("CarBody"), lamps.Build("CarBrakeLamps")};
}

}  // namespace Velrun
