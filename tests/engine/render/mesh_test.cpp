// Meshes made in code: winding and normals, bounds, validation of broken meshes, and what
// a mesh keeps once it has given its arrays up to the GPU.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/bounds.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_primitives.h"

namespace engine {
namespace {

// The name is passed to SCOPED_TRACE, so a failed expectation in the shared loop says which mesh
// it came from.
struct PrimitiveCase {
    const char* name;
    std::shared_ptr<Mesh> mesh;
};

// In these axes, with X right, Y up and Z forward, a clockwise triangle has cross(b - a, d - a)
// pointing at the viewer. For a = (0,0,0), b = (0,1,0), d = (1,0,0) it gives (0,0,-1), towards
// someone looking along +Z.
TEST(MeshPrimitives, EveryTriangleWindsClockwiseSeenFromTheSideItsNormalsFace) {
    const PrimitiveCase cases[] = {{"cube", MeshPrimitives::Cube()}, {"quad", MeshPrimitives::Quad()},
                                   {"plane", MeshPrimitives::Plane(4, 3)}, {"sphere", MeshPrimitives::Sphere(8, 12)}};
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& v = c.mesh->vertices();
        const auto& n = c.mesh->normals();
        const auto& t = c.mesh->GetTriangles();
        // The loop below indexes vertices and normals without checks, so a mesh that fails
        // validation has to end the test here.
        ASSERT_EQ(c.mesh->Validate(), "");
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vec3 a = v[static_cast<std::size_t>(t[i])], b = v[static_cast<std::size_t>(t[i + 1])], d = v[static_cast<std::size_t>(t[i + 2])];
            const Vec3 face = glm::cross(b - a, d - a);
            // A triangle with no area has a zero cross product. Its dot product would be 0 and
            // fail the strict comparison, though it has no winding to judge.
            if (glm::length(face) < 1e-6f) continue;  // the sphere's poles
            // The corners of a sphere triangle have different normals, so the face is compared
            // with their sum. Only the sign of the dot product matters, so nothing is normalised.
            const Vec3 stored = n[static_cast<std::size_t>(t[i])] + n[static_cast<std::size_t>(t[i + 1])] + n[static_cast<std::size_t>(t[i + 2])];
            EXPECT_GT(glm::dot(face, stored), 0) << "triangle " << i / 3;
        }
    }
}

TEST(MeshPrimitives, TheQuadFacesACameraLookingAlongPlusZ) {
    auto quad = MeshPrimitives::Quad();
    // Recalculating replaces the normals the quad was built with, so the expected direction is
    // derived from its winding.
    quad->RecalculateNormals();
    for (Vec3 n : quad->normals()) EXPECT_EQ(n, Vec3(0, 0, -1));
    EXPECT_EQ(quad->bounds().size(), Vec3(1, 1, 0));
}

TEST(Mesh, SettingVerticesRecomputesTheBoundsAndBumpsTheVersion) {
    Mesh mesh("Ramp");
    const uint64_t before = mesh.version();
    const Vec3 points[] = {{-1, 0, 2}, {3, 1, 2}, {0, -2, 5}};
    mesh.SetVertices(points);
    EXPECT_GT(mesh.version(), before);
    EXPECT_EQ(mesh.bounds().min(), Vec3(-1, -2, 2));
    EXPECT_EQ(mesh.bounds().max(), Vec3(3, 1, 5));
    // The second argument is the full size, while extents holds half of it: 10000 becomes 5000.
    // Bounds set by hand replace those computed from the vertices.
    mesh.SetBounds(Bounds({0, 0, 0}, {10000, 10000, 10000}));
    EXPECT_EQ(mesh.bounds().extents, Vec3(5000));
    const Mesh copy(mesh);
    // A copy holds equal data but has its own identity, so nothing keyed by serial can mistake one
    // mesh for the other.
    EXPECT_NE(copy.serial(), mesh.serial());
    EXPECT_EQ(copy.vertices(), mesh.vertices());
}

TEST(Mesh, RecalculatedNormalsAverageTheFacesAroundEachVertex) {
    Mesh roof("Roof");
    // Two faces meeting at a ridge along Z, one sloping left, one right.
    const Vec3 v[] = {{-1, 0, 0}, {-1, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}};
    // Each slope is split into two triangles that share the ridge vertices 2 and 3. Vertex 2 is in
    // the first three triangles, two on the left with cross product (-1,1,0) and one on the right
    // with (1,1,0), which add up to (-1,3,0).
    const int t[] = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
    roof.SetVertices(v);
    roof.SetTriangles(t);
    roof.RecalculateNormals();
    const float s = std::sqrt(0.5f);
    // Measuring the length of the difference checks direction and unit length together, with room
    // for rounding in the square roots.
    const auto expectNormal = [&](int vertex, Vec3 expected) {
        const Vec3 n = roof.normals()[static_cast<std::size_t>(vertex)];
        EXPECT_NEAR(glm::length(n - expected), 0, 1e-5f) << "vertex " << vertex;
    };
    expectNormal(0, {-s, s, 0});
    expectNormal(5, {s, s, 0});
    // On the ridge two left triangles meet one right one of the same area.
    expectNormal(2, glm::normalize(Vec3(-1, 3, 0)));
}

TEST(Mesh, ReleasedArraysLeaveTheCountsSubMeshesAndBoundsAsTheyWere) {
    auto cube = MeshPrimitives::Cube();
    const int sideA[] = {0, 1, 2}, sideB[] = {4, 5, 6, 4, 6, 7};
    // Replacing sub-mesh 0 and writing sub-mesh 1 leaves 3 and 6 indices, three triangles in all.
    // The 24 vertices stay, though few of them are now used.
    cube->SetTriangles(sideA, 0);
    cube->SetTriangles(sideB, 1);
    const Bounds bounds = cube->bounds();
    cube->ReleaseArrays();
    EXPECT_FALSE(cube->released()) << "a readable mesh keeps its arrays";

    cube->MarkNoLongerReadable();
    cube->ReleaseArrays();
    ASSERT_TRUE(cube->released());
    // With the vertices gone there is nothing to compute from, so this call has to keep the old
    // bounds and not collapse them to an empty box.
    cube->RecalculateBounds();
    EXPECT_EQ(cube->bounds().min(), bounds.min());
    EXPECT_EQ(cube->bounds().max(), bounds.max());
    EXPECT_EQ(cube->vertexCount(), 24);
    EXPECT_EQ(cube->subMeshCount(), 2);
    EXPECT_EQ(cube->indexCount(0), 3);
    EXPECT_EQ(cube->indexCount(1), 6);
    // Asking for a sub-mesh past the last one gives a count of zero.
    EXPECT_EQ(cube->indexCount(2), 0);
    EXPECT_EQ(cube->triangleCount(), 3);
    EXPECT_TRUE(cube->uv().empty());
    EXPECT_TRUE(cube->tangents().empty());
    const Mesh copy(*cube);
    EXPECT_TRUE(copy.released()) << "a copy has nothing to draw with either";
    EXPECT_EQ(copy.triangleCount(), 3);
}

TEST(Mesh, WithoutAGpuSendingAMeshKeepsItsArrays) {
    // The null back end serves headless runs and tests: they may still read every vertex.
    auto quad = MeshPrimitives::Quad();
    const std::vector<Vec3> vertices = quad->vertices();
    // Passing true makes the mesh unreadable at once. Giving up the arrays is a separate step,
    // which is why isReadable() and released() are checked apart.
    quad->UploadMeshData(true);
    EXPECT_FALSE(quad->isReadable());
    EXPECT_FALSE(quad->released());
    EXPECT_EQ(quad->vertices(), vertices);
}

TEST(Mesh, ValidationNamesTheMeshAndWhatIsWrong) {
    // Each breakIt spoils one thing on a fresh four-vertex quad, so a message can only come from
    // its own fault. The index in a message is a position in the sub-mesh's list: in {0, 1, 2, 2,
    // 3, -1} the -1 is at 5.
    struct Case {
        const char* what;
        std::function<void(Mesh&)> breakIt;
        std::string message;
    };
    const Case cases[] = {
        {"too few normals", [](Mesh& m) { m.SetNormals(std::vector<Vec3>(2)); },
         "mesh 'Kerb' has 2 normals for 4 vertices; give one per vertex or none"},
        {"colours", [](Mesh& m) { m.SetColors(std::vector<Color32>(5)); },
         "mesh 'Kerb' has 5 colours for 4 vertices; give one per vertex or none"},
        {"a stray index", [](Mesh& m) { m.SetTriangles(std::vector<int>{0, 1, 2, 2, 3, -1}, 1); },
         "mesh 'Kerb' sub-mesh 1 triangle index 5 is -1, outside its 4 vertices"},
        {"a partial triangle", [](Mesh& m) { m.SetTriangles(std::vector<int>{0, 1}); },
         "mesh 'Kerb' sub-mesh 0 has 2 triangle indices, which is not a multiple of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = MeshPrimitives::Quad();
        mesh->name = "Kerb";
        c.breakIt(*mesh);
        EXPECT_EQ(mesh->Validate(), c.message);
    }
}

TEST(Bounds, ATransformedBoxHoldsEveryTransformedCorner) {
    const Bounds box({1, 2, 3}, {2, 4, 6});
    const Mat4 m = glm::rotate(glm::translate(Mat4(1), Vec3(5, 0, 0)), glm::radians(30.0f), Vec3(0, 1, 0));
    const Bounds out = box.Transformed(m);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the sign on X, Y and Z. For i = 5 the signs are +, -, +,
        // which gives the corner (2, 0, 6) from centre (1, 2, 3) and extents (1, 2, 3).
        const Vec3 corner = box.center + box.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vec3 moved = Vec3(m * Vec4(corner, 1));
        // Corners may land exactly on a face of the new box, so it is grown slightly to keep
        // rounding from pushing them out.
        EXPECT_TRUE(Bounds(out.center, out.size() + Vec3(1e-4f)).Contains(moved)) << i;
    }
}

}  // namespace
}  // namespace engine
