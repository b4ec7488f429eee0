// How meshes reach the GPU through the GL back end: arrays freed once sent for meshes
// that are no longer readable, index widths for small and large meshes, compact normals.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

using GlMeshUpload = OffscreenGl;

// Follows a mesh from its arrays in memory to pixels on the screen. The tests put a camera and a
// mesh into the fixture's world, render with Frame(), then compare the pixels read back with what
// the mesh itself reports: released(), its counts and its arrays. Releasing is reached in two
// ways, by UploadMeshData(true) or by drawing a mesh that carries the mark. Tests that loop over
// cases destroy their object and tick the world at the end of each round, so that one case's mesh
// cannot stand in for the next.
constexpr Color32 kBackground{26, 51, 77, 255};  // the cameras' default test background

// A mesh of vertexCount vertices whose only triangles are a 1 m square facing -Z made of
// its last four vertices (every other vertex sits far away, unused): a back end that cut
// the indices short would draw the wrong vertices or none.
std::shared_ptr<Mesh> SquareAtTheEnd(int vertexCount, Color32 colour) {
    // vertexCount must be at least 4, or a below turns negative and the cast makes it a huge
    // index. With 65537 vertices a is 65533 and the largest index is 65536, which would wrap to 0
    // in 16 bits and name one of the far vertices.
    std::vector<Vec3> positions(static_cast<std::size_t>(vertexCount), Vec3(0, -100, 0));
    const int a = vertexCount - 4;
    positions[static_cast<std::size_t>(a + 0)] = {-0.5f, -0.5f, 0};
    positions[static_cast<std::size_t>(a + 1)] = {-0.5f, 0.5f, 0};
    positions[static_cast<std::size_t>(a + 2)] = {0.5f, 0.5f, 0};
    positions[static_cast<std::size_t>(a + 3)] = {0.5f, -0.5f, 0};
    auto mesh = std::make_shared<Mesh>("Square at the end");
    mesh->SetVertices(positions);
    mesh->SetColors(std::vector<Color32>(static_cast<std::size_t>(vertexCount), colour));
    // Both triangles run clockwise as seen from -Z with +X on the right: bottom left, top left,
    // top right, then bottom left, top right, bottom right. The opposite order would turn the
    // square's face away from the cameras.
    const int triangles[] = {a, a + 1, a + 2, a, a + 2, a + 3};
    mesh->SetTriangles(triangles);
    return mesh;
}

TEST_F(GlMeshUpload, AMeshNoLongerReadableGivesUpItsArraysWhenSentAndKeepsDrawing) {
    Camera& camera = AddCamera(world, {0, 0, -6});
    AddSun(world, {0, 0, 1});
    auto sphere = MeshPrimitives::Sphere();
    // Counts and bounds are noted before the release, as they are what must outlive the arrays.
    const int vertices = sphere->vertexCount(), triangles = sphere->triangleCount();
    const Bounds bounds = sphere->bounds();
    AddMesh(world, sphere, MakeMaterial("Diffuse", {0.5f, 0, 0, 1}), {0, 0, 0}, "Ball");
    // Drawn once while the arrays are still there, to give the colour and triangle count that the
    // frames after the release must match.
    const Color32 readable = PixelAt(Frame(), camera, {0, 0, -0.5f});
    const int drawnTriangles = Renderer::stats().triangles;
    ASSERT_FALSE(sphere->released());

    // Releases at once: the checks that follow run with no frame in between.
    sphere->UploadMeshData(true);
    EXPECT_TRUE(sphere->released());
    EXPECT_TRUE(sphere->vertices().empty());
    EXPECT_TRUE(sphere->normals().empty());
    EXPECT_TRUE(sphere->GetTriangles().empty());
    EXPECT_EQ(sphere->vertexCount(), vertices);
    EXPECT_EQ(sphere->triangleCount(), triangles);
    EXPECT_EQ(sphere->bounds().center, bounds.center);
    EXPECT_EQ(sphere->bounds().extents, bounds.extents);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(Near(PixelAt(Frame(), camera, {0, 0, -0.5f}), readable, 1));
        EXPECT_EQ(Renderer::stats().triangles, drawnTriangles);
    }
}

TEST_F(GlMeshUpload, OnlyStaticMeshesMarkedNoLongerReadableLoseTheirArraysWhenDrawn) {
    struct Case {
        const char* what;
        bool markNoLongerReadable;
        bool dynamic;
        bool released;
    };
    // The dynamic flag wins over the mark: a mesh loses its arrays only when it is both static and
    // marked.
    const Case cases[] = {
        {"readable static", false, false, false},
        {"readable dynamic", false, true, false},
        {"no longer readable dynamic", true, true, false},
        {"no longer readable static", true, false, true},
    };
    AddCamera(world, {0, 0, -2});
    for (const Case& c : cases) {
        auto quad = MeshPrimitives::Quad();
        // Both flags are set before the first draw, because it is the draw in Frame() that
        // releases the arrays.
        if (c.dynamic) quad->MarkDynamic();
        if (c.markNoLongerReadable) quad->MarkNoLongerReadable();
        MeshRenderer& r = AddMesh(world, quad, MakeMaterial("Unlit/Color", {0, 1, 0, 1}), {0, 0, 0}, c.what);
        EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {0, 255, 0, 255})) << c.what;
        EXPECT_EQ(quad->released(), c.released) << c.what;
        EXPECT_EQ(quad->vertices().empty(), c.released) << c.what;
        EXPECT_EQ(quad->vertexCount(), 4) << c.what;
        // A quad left in place would paint the centre the same green and hide a failure in the
        // next case.
        Destroy(r.gameObject());
        world.Tick(0.02f);
    }
}

TEST_F(GlMeshUpload, NewDataForAReleasedMeshIsDrawnAndReleasedAgain) {
    AddCamera(world, {0, 0, -2});
    auto quad = SquareAtTheEnd(4, {255, 0, 0, 255});
    quad->UploadMeshData(true);
    AddMesh(world, quad, MakeMaterial("Unlit/Color", {1, 1, 1, 1}), {0, 0, 0});
    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {255, 0, 0, 255}));

    // Serves only as a source of arrays. It is neither drawn nor uploaded, so its vertices,
    // colours and triangles can still be read.
    const auto blue = SquareAtTheEnd(4, {0, 0, 255, 255});
    quad->SetVertices(blue->vertices());
    EXPECT_FALSE(quad->released());
    EXPECT_EQ(quad->triangleCount(), 0);  // what was released stays released
    quad->SetColors(blue->colors());
    quad->SetTriangles(blue->GetTriangles());
    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {0, 0, 255, 255}));
    // UploadMeshData is not called a second time: the mark from the first call still holds, so
    // drawing the new data releases it.
    EXPECT_TRUE(quad->released());
}

TEST_F(GlMeshUpload, ARendererStartedAfterAMeshWasReleasedReportsItOnceAndDrawsTheRest) {
    AddCamera(world, {0, 0, -2});
    auto gone = MeshPrimitives::Quad();
    gone->name = "Old Ground";
    gone->UploadMeshData(true);
    AddMesh(world, gone, MakeMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 0});
    // Must come after the release: the new renderer has not received this mesh, and the mesh has
    // no arrays left to give it.
    ASSERT_TRUE(Renderer::Initialise("gl"));

    // Capturing starts before the first of the two frames, so a message repeated for each frame
    // would be counted twice.
    LogCapture log;
    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), kBackground));
    Frame();
    EXPECT_EQ(log.Count("mesh 'Old Ground' has no vertices left to send: marked no longer readable, it gave them up to the GPU, so "
                        "neither a copy made since nor a renderer started since can draw it; build it again"),
              1);
}

TEST_F(GlMeshUpload, IndicesReachTheLastVertexOfSmallAndLargeMeshes) {
    // 65536 vertices is the most that 16-bit indices can name; more need 32 bits.
    for (int vertexCount : {4, 65536, 65537, 70000}) {
        AddCamera(world, {0, 0, -2});
        MeshRenderer& r = AddMesh(world, SquareAtTheEnd(vertexCount, {255, 255, 0, 255}), MakeMaterial("Unlit/Color", {1, 1, 1, 1}), {0, 0, 0});
        EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {255, 255, 0, 255})) << vertexCount << " vertices";
        Destroy(r.gameObject());
        world.Tick(0.02f);
    }
}

TEST_F(GlMeshUpload, LightingIsTheSameWhateverTheLengthOfTheNormals) {
    // Unit normals of a static mesh travel in 10 bits a component; others as floats.
    RenderSettings::ambientLight = {0, 0, 0, 1};
    Camera& camera = AddCamera(world, {0, 0, -3}, kQuatIdentity, {0, 0, 0, 1});
    // The light falls aslant so that a wrong length would show. The cosine with the quad's normal
    // is 2 / √6, about 0.82, which gives a grey near 208. Used as they are, normals of length 0.25
    // would give about 52 and those of length 3 would saturate at 255.
    AddSun(world, glm::normalize(Vec3(1, -1, 2)));
    Color32 reference{};
    for (float length : {1.0f, 0.25f, 3.0f}) {
        auto quad = MeshPrimitives::Quad();
        quad->SetNormals(std::vector<Vec3>(4, Vec3(0, 0, -length)));
        MeshRenderer& r = AddMesh(world, quad, MakeMaterial("Diffuse", {1, 1, 1, 1}), {0, 0, 0});
        const Color32 lit = PixelAt(Frame(), camera, {0, 0, 0});
        // Length 1 has to stay first in the list, as the other lengths are compared with the
        // colour it leaves here.
        if (length == 1.0f) reference = lit;
        EXPECT_GT(lit.r, 100) << "normals of length " << length;
        EXPECT_TRUE(Near(lit, reference, 1)) << "normals of length " << length;
        Destroy(r.gameObject());
        world.Tick(0.02f);
    }
}

}  // namespace
}  // namespace engine::render_test
