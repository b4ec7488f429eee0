// Pixels drawn through the GL back end into an offscreen window (Mesa's software
// renderer when there is no GPU).

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/procedural_sky.h"
#include "engine/render/render_texture.h"
#include "engine/render/text_mesh.h"
#include "engine/render/texture2d.h"
#include "engine/math/vector_math.h"

#include <unistd.h>
#include <filesystem>
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

using GlRender = OffscreenGl;

// Draws small scenes and checks the colours that come back. A test fills the fixture's world with
// cameras, lights and meshes, renders, and looks either at a fixed pixel or at the one where
// PixelAt projects a world point through the camera. Expected colours are worked out from
// material, light and ambient where that is possible, and are thresholds for skies and text.
// Ambient light, skybox, pixel light count and inverted culling are global state, so they have to
// be set before the frame they should affect.
constexpr Color32 kBackground{26, 51, 77, 255};  // the cameras' default test background

TEST_F(GlRender, LitCubesShowTheirColoursWhereTheCameraProjectsThemWithPlusXOnTheRight) {
    Camera& camera = AddCamera(world, {0, 0, -6});
    AddSun(world, {0, 0, 1});
    AddMesh(world, MeshPrimitives::Cube(), MakeMaterial("Diffuse", {0.5f, 0, 0, 1}), {-1.5f, 0, 0}, "Red");
    AddMesh(world, MeshPrimitives::Cube(), MakeMaterial("Diffuse", {0, 0.5f, 0, 1}), {1.5f, 0, 0}, "Green");

    const Image image = Frame();
    EXPECT_TRUE(Near(image.Pixel(0, 0), kBackground));
    EXPECT_TRUE(Near(image.Pixel(kWidth - 1, kHeight - 1), kBackground));
    // Facing the light squarely: colour × (full light + the default ambient 0.21, 0.23, 0.26).
    EXPECT_TRUE(Near(PixelAt(image, camera, {-1.5f, 0, -0.5f}), {154, 0, 0, 255}));
    // Green works out as 0.5 × (1 + 0.23) × 255 = 156.8, and red above as 0.5 × (1 + 0.21) × 255 =
    // 154.3.
    EXPECT_TRUE(Near(PixelAt(image, camera, {1.5f, 0, -0.5f}), {0, 157, 0, 255}));
    // PixelAt goes through the same camera as the drawing, so a picture mirrored in both would
    // still match. This check pins +X to the right half by itself.
    EXPECT_GT(camera.WorldToScreenPoint({1.5f, 0, 0}).x, kWidth / 2.0f);
}

TEST_F(GlRender, ATransparentDiffuseQuadBlendsWithWhatIsBehindIt) {
    // Without ambient light, surfaces facing the sun show exactly their material's colour, which
    // keeps the blend below easy to work out.
    RenderSettings::ambientLight = {0, 0, 0, 1};
    Camera& camera = AddCamera(world, {0, 0, -3});
    AddSun(world, {0, 0, 1});
    // Made first, drawn last: blended draws follow the opaque ones.
    AddMesh(world, MeshPrimitives::Quad(), MakeMaterial("Transparent/Diffuse", {1, 1, 1, 0.5f}), {0, 0, 0}, "Glass");
    auto& wall = AddMesh(world, MeshPrimitives::Quad(), MakeMaterial("Diffuse", {0, 0, 1, 1}), {0, 0, 1}, "Wall");
    // Large enough to show around the glass. The ray to the probe at (1.2, 0, 1) crosses the
    // glass's plane at x = 1.2 × 3 / 4 = 0.9, clear of the glass.
    wall.transform().SetLocalScale({10, 10, 1});

    const Image image = Frame();
    // Half white over blue: red and green are 0.5 × 1 + 0.5 × 0 = 0.5, or 128, and blue is 0.5 +
    // 0.5 = 1, or 255.
    EXPECT_TRUE(Near(PixelAt(image, camera, {0, 0, 0}), {128, 128, 255, 255}));
    // Beside the glass, the wall alone.
    EXPECT_TRUE(Near(PixelAt(image, camera, {1.2f, 0, 1}), {0, 0, 255, 255}));
}

TEST_F(GlRender, ACameraDrawsIntoARenderTextureThatAnotherCameraSeesOnAQuad) {
    auto target = std::make_shared<RenderTexture>(32, 32);
    // Stands 100 m above the quad with nothing in view, so its target holds only the green it
    // clears to.
    Camera& mirror = AddCamera(world, {0, 100, 0}, kQuatIdentity, {0, 1, 0, 1}, "Mirror");
    mirror.targetTexture = target;
    mirror.depth = 5;  // a target texture draws before the screen whatever its depth
    Camera& camera = AddCamera(world, {0, 0, -2});
    auto screen = MakeMaterial("Unlit/Texture", {1, 1, 1, 1});
    screen->SetMainTexture(target);
    AddMesh(world, MeshPrimitives::Quad(), screen, {0, 0, 0}, "Screen");

    const Image image = Frame();
    EXPECT_TRUE(Near(PixelAt(image, camera, {0, 0, 0}), {0, 255, 0, 255}));
    Image texture;
    // Reads the texture directly as well, so a failure tells whether the drawing into the target
    // or the sampling on the quad went wrong.
    ASSERT_TRUE(ScreenCapture::ReadPixels(*target, texture));
    EXPECT_EQ(texture.width, 32);
    EXPECT_TRUE(Near(texture.Pixel(16, 16), {0, 255, 0, 255}));
    EXPECT_TRUE(target->IsCreated());
}

TEST_F(GlRender, TextMeshDrawsGlyphPixelsInsideItsProjectedBounds) {
    Camera& camera = AddCamera(world, {0, 0, -4}, kQuatIdentity, {0, 0, 0, 1});
    GameObject& label = world.activeScene().CreateGameObject("Label");
    auto& text = label.AddComponent<TextMesh>();
    text.SetAnchor(TextMesh::TextAnchor::MiddleCenter);
    text.SetText("VELRUN");

    const Image image = Frame();
    int lit = 0, outside = 0;
    const Bounds b = label.GetComponent<MeshRenderer>()->bounds();
    // Screen points and image rows both count upwards from the bottom, so the projected minimum is
    // the lower left corner of the box and the maximum its upper right.
    const Vec3 lo = camera.WorldToScreenPoint(b.min()), hi = camera.WorldToScreenPoint(b.max());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The background is black, so a pixel at half brightness or more belongs to a glyph;
            // fainter edge pixels are left out.
            if (image.Pixel(x, y).r < 128) continue;
            ++lit;
            // One pixel of slack on each side allows for rounding at the edges of the projected
            // box.
            if (x < lo.x - 1 || x > hi.x + 1 || y < lo.y - 1 || y > hi.y + 1) ++outside;
        }
    // Keeps the next check from passing on an empty picture, where nothing would be outside
    // either.
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlRender, DayAndNightSkiesHaveTheirOwnLooks) {
    Camera& camera = AddCamera(world, {0, 0, 0}, Euler(-60, 0, 0));  // looking up, 60 degrees above the horizon
    camera.clearFlags = Camera::ClearFlags::Skybox;
    AddSun(world, {0, -0.5f, 1});  // low, ahead: out of view

    RenderSettings::skybox = ProceduralSky::Day();
    const Color32 day = Frame().Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(day.b, day.r + 40);
    EXPECT_GT(day.b, 150);

    // Only the sky changes between the two frames; camera and sun stay, so the difference in the
    // picture comes from the sky alone.
    RenderSettings::skybox = ProceduralSky::Night();
    const Image night = Frame();
    const Color32 dark = night.Pixel(kWidth / 2, kHeight / 2);
    // The sum covers all three channels, so they average below 20. A star on this very pixel would
    // exceed it with red alone.
    EXPECT_LT(static_cast<int>(dark.r) + dark.g + dark.b, 60);
    int stars = 0;
    // Searches the whole picture, since the test does not fix where a star appears.
    for (int y = 0; y < night.height; ++y)
        for (int x = 0; x < night.width; ++x) stars += night.Pixel(x, y).r > 120 ? 1 : 0;
    EXPECT_GT(stars, 0);
}

TEST_F(GlRender, TheSunDiscSitsWhereTheSunlightComesFrom) {
    // The light travels towards the camera, so the sun stands where the camera looks.
    Camera& camera = AddCamera(world, {0, 0, 0}, LookRotation({0, 0.2f, 1}));
    camera.clearFlags = Camera::ClearFlags::Skybox;
    AddSun(world, -Normalized(Vec3(0, 0.2f, 1)));
    RenderSettings::skybox = ProceduralSky::Day();
    const Image image = Frame();
    const Color32 sun = image.Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(sun.r, 240);
    EXPECT_GT(sun.g, 230);
    // The top of the same column must be clearly less red, which tells a disc from a sky that is
    // bright all over.
    EXPECT_LT(image.Pixel(kWidth / 2, kHeight - 1).r, sun.r - 40);
}

TEST_F(GlRender, AViewportRectDrawsOnlyItsPartOfTheScreen) {
    AddCamera(world, {0, 0, -5}, kQuatIdentity, {1, 0, 0, 1}, "Main");
    // Looks straight down at an empty world, as Main looks ahead into one, so each part of the
    // screen shows just its camera's clear colour.
    Camera& minimap = AddCamera(world, {0, 50, 0}, Euler(90, 0, 0), {0, 1, 0, 1}, "Minimap");
    minimap.rect = {0.5f, 0.5f, 0.5f, 0.5f};
    // Puts the minimap after Main; drawn before it, its green would be cleared away by Main's
    // full-screen red.
    minimap.depth = 1;

    const Image image = Frame();
    EXPECT_TRUE(Near(image.Pixel(kWidth - 5, kHeight - 5), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(image.Pixel(5, 5), {255, 0, 0, 255}));
    // The corner below the minimap shows that its clear stays inside the rect: one that covered
    // the screen would leave green here.
    EXPECT_TRUE(Near(image.Pixel(kWidth - 5, 5), {255, 0, 0, 255}));
    // Half of the 160 × 120 screen each way, starting from its middle.
    EXPECT_EQ(minimap.pixelRect(), (RectInt{80, 60, 80, 60}));
}

TEST_F(GlRender, AMirroredViewShowsFrontFacesOnlyWithInvertedCulling) {
    Camera& camera = AddCamera(world, {0, 0, -3});
    AddMesh(world, MeshPrimitives::Quad(), MakeMaterial("Unlit/Color", {1, 1, 0, 1}), {0, 0, 0}, "Sign");
    // Mirror the world in the plane x = 0: the quad's winding flips on screen.
    Mat4 flip(1);
    flip[0][0] = -1;
    // With flip on the right, world points are mirrored first and then taken to view space. The
    // quad is symmetric about x = 0, so it still covers the centre and only its winding changes.
    camera.SetWorldToCameraMatrix(camera.worldToCameraMatrix() * flip);

    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), kBackground));
    // A switch on the renderer, not on the camera, so it applies to the whole next frame.
    Renderer::SetInvertCulling(true);
    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {255, 255, 0, 255}));
}

TEST_F(GlRender, ChangedVertexColoursOfADynamicMeshShowInTheNextFrame) {
    AddCamera(world, {0, 0, -2});
    auto mesh = MeshPrimitives::Quad();
    mesh->MarkDynamic();
    std::vector<Color32> colours(4, Color32{255, 0, 0, 255});
    mesh->SetColors(colours);
    // The white material leaves the vertex colours as they are, so the pixel shows them directly.
    AddMesh(world, mesh, MakeMaterial("Unlit/Color", {1, 1, 1, 1}), {0, 0, 0});

    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {255, 0, 0, 255}));
    colours.assign(4, Color32{0, 0, 255, 255});
    mesh->SetColors(colours);
    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), {0, 0, 255, 255}));
}

TEST_F(GlRender, WithNoPixelLightsTheLightsStillReachSurfacesPerVertex) {
    // With no ambient light, a light dropped along with the pixel lights would leave the quad
    // black. Here intensity 0.5 gives 0.5 × 255 = 127.5, or 128.
    RenderSettings::ambientLight = {0, 0, 0, 1};
    Camera& camera = AddCamera(world, {0, 0, -3}, kQuatIdentity, {0, 0, 0, 1});
    AddSun(world, {0, 0, 1}, 0.5f);
    AddMesh(world, MeshPrimitives::Quad(), MakeMaterial("Diffuse", {1, 1, 1, 1}), {0, 0, 0});

    const Color32 perPixel = PixelAt(Frame(), camera, {0, 0, 0});
    QualitySettings::SetPixelLightCount(0);
    const Color32 perVertex = PixelAt(Frame(), camera, {0, 0, 0});
    EXPECT_TRUE(Near(perPixel, {128, 128, 128, 255}));
    EXPECT_TRUE(Near(perVertex, perPixel));
}

TEST_F(GlRender, ABrokenMeshIsReportedOnceAndNotDrawn) {
    AddCamera(world, {0, 0, -2});
    auto mesh = MeshPrimitives::Quad();
    mesh->name = "Ramp";
    // The mesh has vertices 0 to 3. The 7 is at position 2 of the list, and the message names both
    // the position and the value.
    const int bad[] = {0, 1, 7};
    mesh->SetTriangles(bad);
    AddMesh(world, mesh, MakeMaterial("Unlit/Color", {1, 1, 1, 1}), {0, 0, 0});

    LogCapture log;
    EXPECT_TRUE(Near(Frame().Pixel(kWidth / 2, kHeight / 2), kBackground));
    Frame();
    EXPECT_EQ(log.Count("mesh 'Ramp' sub-mesh 0 triangle index 2 is 7, outside its 4 vertices"), 1);
}

TEST_F(GlRender, AScreenshotFileHoldsTheFramesPixels) {
    AddCamera(world, {0, 0, -6});
    AddSun(world, {0, 0, 1});
    AddMesh(world, MeshPrimitives::Sphere(), MakeMaterial("Standard", {1, 0.5f, 0, 1}), {0, 0, 0});
    Renderer::RenderFrame();
    Image drawn;
    // Reads the same frame that is saved below. No other frame may be rendered in between, or the
    // comparison would be between two pictures.
    ASSERT_TRUE(ScreenCapture::ReadPixels(drawn));
    // The process id keeps test processes running at the same time from writing to one file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("velrun_screenshot_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(ScreenCapture::SaveScreenshotPNG(file, error)) << error;
    Result<Image> read = Image::Load(file);
    // Removed before the result is checked, as a failed ASSERT leaves the test and would leave the
    // file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.width, drawn.width);
    // Compared byte for byte, which PNG's lossless compression allows.
    EXPECT_EQ(read.value.rgba, drawn.rgba);
}

TEST_F(GlRender, TheNullBackEndDrawsTheSameFrameWithoutTouchingGl) {
    AddCamera(world, {0, 0, -6}).clearFlags = Camera::ClearFlags::Skybox;
    RenderSettings::skybox = ProceduralSky::Night();
    AddSun(world, {0, 0, 1});
    AddMesh(world, MeshPrimitives::Cube(), MakeMaterial("Standard", {1, 0, 0, 1}), {0, 0, 0});
    AddMesh(world, MeshPrimitives::Quad(), MakeMaterial("Transparent/Diffuse", {1, 1, 1, 0.5f}), {0, 0, -1});
    AddMesh(world, MeshPrimitives::Cube(), MakeMaterial("Diffuse", {1, 0, 0, 1}), {0, 0, -20});  // behind the camera
    Renderer::RenderFrame();
    // Copied before Initialise replaces the back end, so that the second frame's figures cannot
    // overwrite it.
    const RenderStats gl = Renderer::stats();
    ASSERT_TRUE(Renderer::Initialise("null"));
    Renderer::RenderFrame();
    const RenderStats null = Renderer::stats();
    EXPECT_EQ(null.cameras, gl.cameras);
    // Of the three meshes, the cube behind the camera is culled and the other two are drawn; the
    // sky is not counted as a draw call.
    EXPECT_EQ(null.drawCalls, 2);
    EXPECT_EQ(null.drawCalls, gl.drawCalls);
    EXPECT_EQ(null.triangles, gl.triangles);
    EXPECT_EQ(null.culled, 1);
    Image image;
    // The null back end has no pixels to give, so reading reports failure.
    EXPECT_FALSE(ScreenCapture::ReadPixels(image));
}

TEST_F(GlRender, EveryBuiltInShaderBuildsForDesktopGl) {
    std::string error;
    // The cast relies on the fixture having started the GL back end. Building all programs here
    // also covers shaders that no test draws with.
    EXPECT_TRUE(static_cast<GlRenderBackend&>(Renderer::Backend()).BuildAllPrograms(error)) << error;
}

class GlesRender : public OffscreenGl {
protected:
    // Replaces the base set-up and passes true to ask for an ES context, which the test below
    // confirms through es() before relying on it.
    void SetUp() override { Open(true); }
};

TEST_F(GlesRender, EveryBuiltInShaderBuildsAsGlslEs300AndDraws) {
    auto& backend = static_cast<GlRenderBackend&>(Renderer::Backend());
    ASSERT_TRUE(backend.es());
    std::string error;
    EXPECT_TRUE(backend.BuildAllPrograms(error)) << error;
    Camera& camera = AddCamera(world, {0, 0, -6});
    AddSun(world, {0, 0, 1});
    AddMesh(world, MeshPrimitives::Cube(), MakeMaterial("Diffuse", {1, 0, 0, 1}), {0, 0, 0});
    // Red comes to 1 × (1 + 0.21), which is above full brightness and is clamped to 255.
    EXPECT_TRUE(Near(PixelAt(Frame(), camera, {0, 0, -0.5f}), {255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::render_test
