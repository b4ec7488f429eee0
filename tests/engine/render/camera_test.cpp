// Camera maths: projections, screen and viewport points, oblique near planes and the
// viewport rect, with no GPU involved.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/vector_math.h"
#include "engine/render/projection.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

class CameraMaths : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRenderGlobals();
        Screen::ReportSize(200, 100, false);
    }
    void TearDown() override { ResetRenderGlobals(); }

    Camera& Make(Vec3 position, Quat rotation = kQuatIdentity) {
        Camera& c = AddCamera(world, position, rotation);
        c.fieldOfView = 90;
        c.nearClipPlane = 0.5f;
        c.farClipPlane = 100;
        return c;
    }

    World world;
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ProjectionCase {
    const char* what;
    Vec3 cameraPosition;
    Vec3 cameraEuler;  // pitch, yaw, roll
    Vec3 world;
    Vec3 screen;  // pixels of a 200 × 100 screen; z = depth in metres
};

TEST_F(CameraMaths, PointsInFrontOfTheCameraLandWhereThePerspectiveSaysOnTheScreen) {
    // 90 degrees vertically on a 2:1 screen: at depth d the view spans ±d up and ±2d across.
    const ProjectionCase cases[] = {
        {"straight ahead is the centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {100, 50, 5}},
        {"+X is right of centre", {0, 0, 0}, {0, 0, 0}, {5, 0, 5}, {150, 50, 5}},
        {"+Y is above centre", {0, 0, 0}, {0, 0, 0}, {0, 2.5f, 5}, {100, 75, 5}},
        {"the frustum's corner is the screen's corner", {0, 0, 0}, {0, 0, 0}, {-10, -5, 5}, {0, 0, 5}},
        {"a camera yawed right looks along +X", {0, 0, 0}, {0, 90, 0}, {5, 0, 0}, {100, 50, 5}},
        {"a yawed camera keeps its own right", {0, 0, 0}, {0, 90, 0}, {5, 0, -5}, {150, 50, 5}},
        {"a moved camera sees from where it is", {3, 1, -2}, {0, 0, 0}, {3, 1, 8}, {100, 50, 10}},
        {"a camera pitched down sees the ground ahead at the centre", {0, 10, 0}, {45, 0, 0}, {0, 0, 10}, {100, 50, std::sqrt(200.0f)}},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Camera& camera = Make(c.cameraPosition, Euler(c.cameraEuler));
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 0.01f);
        ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, 0.01f);
    }
}

TEST_F(CameraMaths, APointBehindTheCameraHasANegativeDepth) {
    Camera& camera = Make({0, 0, 0});
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -3}).z, 0);
}

TEST_F(CameraMaths, AnOrthographicCameraKeepsSizesWhateverTheDepth) {
    Camera& camera = Make({0, 0, 0});
    camera.orthographic = true;
    camera.orthographicSize = 5;
    ExpectNear(camera.WorldToScreenPoint({10, 5, 1}), {200, 100, 1});
    ExpectNear(camera.WorldToScreenPoint({10, 5, 80}), {200, 100, 80});
    ExpectNear(camera.ViewportToWorldPoint({0.5f, 0.5f, 20}), {0, 0, 20});
}

TEST_F(CameraMaths, TheViewportRectSetsThePixelRectAndTheAspect) {
    Camera& camera = Make({0, 0, 0});
    camera.rect = {0.75f, 0.5f, 0.25f, 0.5f};
    EXPECT_EQ(camera.pixelRect(), (RectInt{150, 50, 50, 50}));
    EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);
    // Straight ahead lands in the middle of the small viewport.
    ExpectNear(camera.WorldToScreenPoint({0, 0, 5}), {175, 75, 5});
    camera.SetPixelRect({0, 0, 100, 25});
    EXPECT_EQ(camera.rect, (Rect{0, 0, 0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(camera.aspect(), 4.0f);
}

TEST_F(CameraMaths, ATargetTextureSetsTheSizeTheCameraProjectsOnto) {
    Camera& camera = Make({0, 0, 0});
    camera.targetTexture = std::make_shared<RenderTexture>(64, 64);
    EXPECT_EQ(camera.pixelRect(), (RectInt{0, 0, 64, 64}));
    ExpectNear(camera.WorldToScreenPoint({5, 0, 5}), {64, 32, 5});
}

TEST_F(CameraMaths, MatricesSetByHandOverrideTheTransformAndTheLens) {
    Camera& camera = Make({0, 0, 0});
    const Mat4 moved = glm::translate(Mat4(1), Vec3(0, 0, -10));  // world to view: the eye at z = 10 looking along +Z
    camera.SetWorldToCameraMatrix(moved);
    ExpectNear(camera.WorldToScreenPoint({0, 0, 15}), {100, 50, 5});
    camera.transform().SetPosition({50, 50, 50});
    ExpectNear(camera.WorldToScreenPoint({0, 0, 15}), {100, 50, 5});
    camera.SetAspect(1);
    EXPECT_FLOAT_EQ(camera.aspect(), 1);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.aspect(), 2);
    camera.ResetWorldToCameraMatrix();
    ExpectNear(camera.WorldToScreenPoint({50, 50, 55}), {100, 50, 5});

    const Mat4 wide = PerspectiveProjection(120, 2, 0.5f, 100);
    camera.SetProjectionMatrix(wide);
    camera.fieldOfView = 10;  // ignored while the matrix is set by hand
    EXPECT_EQ(camera.projectionMatrix(), wide);
}

TEST_F(CameraMaths, AnObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
    Camera& camera = Make({0, 0, 0});
    // A tilted plane 3 m ahead, facing away from the camera (which is on its negative side).
    const Vec3 normal = Normalized(Vec3(0, 0.6f, 0.8f));
    const Vec3 onPlane{0, 0, 3};
    const Vec4 plane(normal, -Dot(normal, onPlane));
    const Mat4 oblique = camera.CalculateObliqueMatrix(plane);
    const auto clipDepth = [&](Vec3 viewPoint) {
        const Vec4 c = oblique * Vec4(viewPoint, 1);
        return c.z / c.w;
    };
    const Vec3 along = Normalized(Cross(normal, Vec3(1, 0, 0)));
    for (Vec3 p : {onPlane, onPlane + along * 1.5f, onPlane + Vec3(2, 0, 0) - along * 0.5f}) EXPECT_NEAR(clipDepth(p), 0.0f, 1e-4f);
    EXPECT_GT(clipDepth(onPlane + normal * 2.0f), 0.0f);  // beyond the plane: kept
    EXPECT_LT(clipDepth(onPlane - normal * 1.0f), 0.0f);  // between the camera and the plane: clipped
    // x, y and w are the lens's own: points keep their place on screen.
    const Mat4 plain = camera.projectionMatrix();
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(oblique[col][0], plain[col][0]);
        EXPECT_EQ(oblique[col][1], plain[col][1]);
        EXPECT_EQ(oblique[col][3], plain[col][3]);
    }
    // Screen points still unproject onto the ray through the pixel.
    camera.SetProjectionMatrix(oblique);
    ExpectNear(camera.ScreenToWorldPoint({150, 50, 5}), {5, 0, 5}, 0.01f);
}

TEST_F(CameraMaths, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& other = Make({0, 0, 0});
    Camera& first = Make({0, 0, 0});
    Camera& second = Make({0, 0, 0});
    first.gameObject().tag = "MainCamera";
    second.gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], &other);
}

}  // namespace
}  // namespace engine::render_test
