// Every solid the vehicle models are made of must be closed and face outwards: a face
// wound the wrong way is culled and leaves a hole, a normal the wrong way lights it black.

#include <gtest/gtest.h>

#include <functional>

#include "engine/math/vector_math.h"
#include "game/vehicle/look/mesh_builder.h"

namespace Velrun::test {
namespace {

using engine::Vec3;

// Each solid is built through MeshBuilder, turned into a mesh and checked triangle by triangle:
// the winding must agree with the stored normal, and the normal must point away from a known
// inside point. The two checks together tie winding, lighting and outside to one another. The
// later tests pin down size, colour and the empty case. A new shape needs just a row in the table,
// but it has to be convex for the inside point to work.
struct Solid {
    const char* name;
    Vec3 inside;  // a point inside the solid
    std::function<void(MeshBuilder&)> build;
};

const engine::Color32 kRed{255, 0, 0, 255};

TEST(MeshBuilder, EverySolidFacesOutwardsWithFrontsWoundClockwise) {
    const Solid solids[] = {
        {"box", {1, 2, 3}, [](MeshBuilder& b) { b.Box({1, 2, 3}, {0.5f, 1, 2}, kRed); }},
        {"tapered block", {0, 0.5f, 0},
         [](MeshBuilder& b) {
             // The bottom ring of four corners comes first, then the top ring in the same order
             // round.
             b.Block({Vec3{-1, 0, -2}, {1, 0, -2}, {1, 0, 2}, {-1, 0, 2}, {-0.6f, 1, -1}, {0.6f, 1, -1}, {0.6f, 1, 1.2f}, {-0.6f, 1, 1.2f}},
                     kRed);
         }},
        {"block given top first", {0, 0.5f, 0},
         [](MeshBuilder& b) {
             // Same order round, but with the rings swapped, which mirrors the corner order. Block
             // must still wind its faces outwards, whichever ring comes first.
             b.Block({Vec3{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, kRed);
         }},
        {"sloping limb", {0.5f, 0.5f, 0.25f}, [](MeshBuilder& b) { b.Limb({0, 0, 0}, {1, 1, 0.5f}, 0.2f, 0.1f, kRed); }},
        {"vertical limb", {0, 0.5f, 0}, [](MeshBuilder& b) { b.Limb({0, 0, 0}, {0, 1, 0}, 0.2f, 0.1f, kRed); }},
        {"cylinder on x", {0, 0, 0}, [](MeshBuilder& b) { b.Cylinder({0, 0, 0}, {1, 0, 0}, 0.3f, 0.2f, 12, kRed, kRed); }},
        {"slanted cylinder", {2, 0, 0}, [](MeshBuilder& b) { b.Cylinder({2, 0, 0}, {0, 0.25f, -1}, 0.06f, 0.36f, 8, kRed, kRed); }},
        {"ball", {0, 1, 0}, [](MeshBuilder& b) { b.Ball({0, 1, 0}, {0.14f, 0.14f, 0.16f}, 6, 10, kRed); }},
    };
    for (const Solid& s : solids) {
        SCOPED_TRACE(s.name);
        MeshBuilder b;
        s.build(b);
        const auto mesh = b.Build(s.name);
        // Asserted before the triangle indices are used to read vertices and normals.
        ASSERT_EQ(mesh->Validate(), "");
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        const auto& t = mesh->GetTriangles();
        ASSERT_GT(t.size(), 0u);
        float area = 0;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vec3 a = v[static_cast<std::size_t>(t[i])], bb = v[static_cast<std::size_t>(t[i + 1])], c = v[static_cast<std::size_t>(t[i + 2])];
            // This engine's fronts: the cross product of the first two edges points to the front.
            const Vec3 wound = glm::cross(bb - a, c - a);
            const Vec3 normal = n[static_cast<std::size_t>(t[i])];
            // A triangle with no area has a zero cross product and fails here too, so collapsed
            // faces cannot slip through.
            EXPECT_GT(glm::dot(wound, normal), 0) << "triangle " << i / 3 << " is wound against its normal";
            // In a convex solid every face looks away from an inside point. For the box, centred
            // at x = 1 and 0.5 wide, the right face lies at x = 1.25, so the product is 0.25; a
            // flipped normal would give -0.25.
            EXPECT_GT(glm::dot(normal, (a + bb + c) / 3.0f - s.inside), 0) << "triangle " << i / 3 << " faces inwards";
            area += glm::length(wound) * 0.5f;
        }
        EXPECT_GT(area, 0.001f);
    }
}

TEST(MeshBuilder, ABoxCoversExactlyItsSizeInItsColour) {
    MeshBuilder b;
    b.Box({1, 2, 3}, {0.5f, 1, 2}, {10, 20, 30, 255});
    const auto mesh = b.Build("Box");
    EXPECT_EQ(mesh->vertexCount(), 24);  // six faces of their own, for flat shading
    EXPECT_EQ(mesh->triangleCount(), 12);
    // Size means full lengths about the centre: 1 - 0.5 / 2 = 0.75, 2 + 1 / 2 = 2.5 and 3 - 2 / 2
    // = 2.
    EXPECT_NEAR(mesh->bounds().min().x, 0.75f, 1e-5f);
    EXPECT_NEAR(mesh->bounds().max().y, 2.5f, 1e-5f);
    EXPECT_NEAR(mesh->bounds().min().z, 2.0f, 1e-5f);
    for (const engine::Color32& c : mesh->colors()) EXPECT_EQ(c, (engine::Color32{10, 20, 30, 255}));
}

TEST(MeshBuilder, AZeroLengthLimbAddsNothing) {
    MeshBuilder b;
    // Equal ends give no direction to build around, and normalising a zero vector would put NaN
    // into the mesh. The limb must be left out entirely, not added as flat faces.
    b.Limb({1, 1, 1}, {1, 1, 1}, 0.2f, 0.2f, kRed);
    EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace Velrun::test
