// The motorbike, rider and car models are measured from their template: these check
// that they keep to those measurements (wheels free, the rider on the bike, the body
// inside its colliders) for small and big vehicles alike.

#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicle/look/car_model.h"
#include "game/vehicle/look/motorbike_model.h"
#include "game/vehicle/look/wheel_model.h"

namespace Velrun::test {
namespace {

using engine::Vec3;

float HighestY(const engine::Mesh& m) {
    float y = -1e9f;
    for (const Vec3& v : m.vertices()) y = std::max(y, v.y);
    return y;
}

// Vertices strictly inside a tyre (axle along x), with a little room for rounding.
int VerticesInsideWheel(const engine::Mesh& m, Vec3 centre, float radius, float width) {
    int inside = 0;
    for (const Vec3& v : m.vertices()) {
        const float dy = v.y - centre.y, dz = v.z - centre.z;
        if (std::fabs(v.x - centre.x) < width * 0.5f - 0.005f && dy * dy + dz * dz < (radius - 0.01f) * (radius - 0.01f)) ++inside;
    }
    return inside;
}

// Whether p lies inside the mesh's closed solids: a ray straight up crosses their
// surfaces an odd number of times.
bool Inside(const engine::Mesh& m, Vec3 p) {
    const auto& v = m.vertices();
    const auto& t = m.GetTriangles();
    int crossings = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vec3 a = v[static_cast<std::size_t>(t[i])], b = v[static_cast<std::size_t>(t[i + 1])], c = v[static_cast<std::size_t>(t[i + 2])];
        // Where the vertical line through p meets the triangle's plane, if inside it (barycentric in xz).
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-9f) continue;  // a vertical face
        const float u = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / d;
        const float w = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / d;
        if (u < 0 || w < 0 || u + w > 1) continue;
        if (u * a.y + w * b.y + (1 - u - w) * c.y > p.y) ++crossings;
    }
    return crossings % 2 == 1;
}

MotorbikeFrame Bike(float scale) {
    MotorbikeFrame f;  // the defaults measure a 125 cc bike
    f.frontWheel *= scale;
    f.rearWheel *= scale;
    f.frontRadius *= scale;
    f.rearRadius *= scale;
    f.handlebars *= scale;
    f.tailLamp *= scale;
    f.riderBoxCentre *= scale;
    f.riderBoxSize *= scale;
    return f;
}

TEST(MotorbikeModel, TheRiderSitsOnTheBikeWithHandsOnTheBarAndFeetOnThePegs) {
    for (float scale : {1.0f, 1.2f}) {
        SCOPED_TRACE(scale);
        const MotorbikeFrame f = Bike(scale);
        const RiderPose pose = PoseRider(f);
        // Hands at the two ends of the bar.
        for (const Vec3& grip : {pose.leftGrip, pose.rightGrip}) {
            EXPECT_NEAR(grip.y, f.handlebars.y, 0.03f);
            EXPECT_NEAR(grip.z, f.handlebars.z, 0.03f);
            EXPECT_NEAR(std::fabs(grip.x), 0.27f, 0.05f);
        }
        EXPECT_LT(pose.leftGrip.x, 0);
        // Seat between the wheels, below the bar; pegs below the seat and above the road.
        EXPECT_GT(pose.seat.z, f.rearWheel.z);
        EXPECT_LT(pose.seat.z, f.handlebars.z);
        EXPECT_LT(pose.seat.y, f.handlebars.y);
        const float ground = f.frontWheel.y - f.frontRadius;
        for (const Vec3& peg : {pose.leftPeg, pose.rightPeg}) {
            EXPECT_LT(peg.y, pose.seat.y - 0.2f);
            EXPECT_GT(peg.y, ground + 0.15f);
        }
        // The helmet fills the top of the body collider.
        EXPECT_NEAR(pose.helmetCentre.y + pose.helmetRadius, f.riderBoxCentre.y + f.riderBoxSize.y * 0.5f, 0.01f);
    }
}

TEST(MotorbikeModel, BikeAndRiderStayAboveTheRoadOffTheWheelsAndUnderTheHelmet) {
    for (float scale : {1.0f, 1.2f}) {
        SCOPED_TRACE(scale);
        const MotorbikeFrame f = Bike(scale);
        const MotorbikeMeshes m = BuildMotorbikeMeshes(f, VehiclePalette{});
        ASSERT_EQ(m.body->Validate(), "");
        const engine::Bounds b = m.body->bounds();
        const float ground = f.frontWheel.y - f.frontRadius;
        EXPECT_GT(b.min().y, ground + 0.05f);
        EXPECT_NEAR(HighestY(*m.body), f.riderBoxCentre.y + f.riderBoxSize.y * 0.5f, 0.02f);
        EXPECT_LT(b.max().z, f.frontWheel.z + f.frontRadius);
        EXPECT_GT(b.min().z, f.rearWheel.z - f.rearRadius);
        EXPECT_LT(b.max().x - b.min().x, 0.9f * scale);
        // Fork and swing arm reach the axles, but nothing cuts through the tyres.
        EXPECT_EQ(VerticesInsideWheel(*m.body, f.frontWheel, f.frontRadius, f.frontRadius * kBikeTyreWidthPerRadius), 0);
        EXPECT_EQ(VerticesInsideWheel(*m.body, f.rearWheel, f.rearRadius, f.rearRadius * kBikeTyreWidthPerRadius), 0);
        EXPECT_GT(m.brakeLamp->vertexCount(), 0);
    }
}

CarFrame Hatchback() {
    CarFrame f;
    f.wheels = {Vec3{-0.75f, -0.1f, 1.275f}, {0.75f, -0.1f, 1.275f}, {-0.75f, -0.1f, -1.275f}, {0.75f, -0.1f, -1.275f}};
    f.body = {{0, 0.15f, 0.05f}, {1.72f, 0.7f, 3.95f}};
    f.cabin = CarBox{{0, 0.75f, -0.25f}, {1.5f, 0.5f, 2.0f}};
    f.brakeLamps = {0, 0.25f, -1.825f};
    return f;
}

TEST(CarModel, TheBodyFillsItsCollidersAndLeavesTheWheelArchesOpen) {
    CarFrame noCabin = Hatchback();
    noCabin.cabin.reset();
    CarFrame bigWheels = Hatchback();
    bigWheels.radii = {0.36f, 0.36f, 0.36f, 0.36f};
    // A sports car whose body collider ends below the tops of its tyres.
    CarFrame lowBody = Hatchback();
    lowBody.radii = {0.33f, 0.33f, 0.33f, 0.33f};
    lowBody.body = {{0, 0.02f, 0}, {1.85f, 0.55f, 4.35f}};
    lowBody.cabin = CarBox{{0, 0.69f, -0.3f}, {1.5f, 0.4f, 1.9f}};
    for (const CarFrame& f : {Hatchback(), noCabin, bigWheels, lowBody}) {
        const CarMeshes m = BuildCarMeshes(f, VehiclePalette{});
        ASSERT_EQ(m.body->Validate(), "");
        const engine::Bounds b = m.body->bounds();
        const Vec3 lo = f.body.centre - f.body.size * 0.5f, hi = f.body.centre + f.body.size * 0.5f;
        constexpr float kLamp = 0.03f;  // lamps stand proud of the panels
        EXPECT_NEAR(b.min().x, lo.x, 0.01f);
        EXPECT_NEAR(b.max().x, hi.x, 0.01f);
        EXPECT_NEAR(b.min().z, lo.z, kLamp);
        EXPECT_NEAR(b.max().z, hi.z, kLamp);
        EXPECT_GT(b.min().y, lo.y - 0.001f);
        const CarBox cabin = f.cabin ? *f.cabin : DefaultCabin(f.body);
        EXPECT_NEAR(b.max().y, cabin.centre.y + cabin.size.y * 0.5f, 0.001f);
        for (std::size_t i = 0; i < 4; ++i) {
            const Vec3 w = f.wheels[i];
            const float r = f.radii[i];
            EXPECT_EQ(VerticesInsideWheel(*m.body, w, r, r * kCarTyreWidthPerRadius), 0) << "wheel " << i;
            // Nor does the tyre poke through the body anywhere round its top half.
            for (float angle : {0.0f, 0.6f, -0.6f, 1.2f, -1.2f})
                EXPECT_FALSE(Inside(*m.body, w + Vec3{0.013f, std::cos(angle), std::sin(angle)} * Vec3{1, r - 0.005f, r - 0.005f}))
                    << "wheel " << i << " at " << angle;
        }
        // The brake lamps sit at the tail, in the lamp node's space.
        const engine::Bounds lamps = m.brakeLamps->bounds();
        EXPECT_NEAR(lamps.min().z + f.brakeLamps.z, lo.z, kLamp);
    }
}

TEST(WheelModel, TheTyreHasTheRadiusAndWidthAskedForAroundAnAxleAlongX) {
    for (auto [radius, width] : {std::pair{0.3f, 0.15f}, std::pair{0.36f, 0.26f}}) {
        const auto mesh = BuildWheelMesh(radius, width);
        const engine::Bounds b = mesh->bounds();
        EXPECT_NEAR(b.max().y, radius, 0.001f);
        EXPECT_NEAR(b.max().z, radius, 0.02f);  // 16 sides: the corners sit on the circle
        EXPECT_NEAR(b.center.x, 0, 1e-4f);
        EXPECT_LT(b.max().x, width * 0.5f + 0.04f);
        EXPECT_GT(b.max().x, width * 0.5f);
    }
}

}  // namespace
}  // namespace Velrun::test
