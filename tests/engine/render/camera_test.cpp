// Camera math: the mappings between world, viewport and screen points that the crosshair, the use
// ray and the minimap lean on, checked as round trips over a table of cameras, plus the few fixed
// points (centre, edges of the field of view, the rect's corner) where a slip in a sign shows.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/render/render.h"
#include "tests/support/harness.h"

namespace {

using engine::Vector3;

// Turns each row of a camera table into a live camera and pushes points through its conversions
// and back, so that an error in either direction shows as a point that fails to return. The table
// tests build their camera with one helper and share a harness, while the screen size is
// process-wide state that the fixtures set before each test and put back afterwards. A second
// fixture pins the field of view against plain trigonometry on a wide screen. The last two tests
// leave the math aside: one follows which camera counts as the main one as cameras are disabled,
// deactivated and destroyed, the other loads cameras from scene text.
struct CameraCase {
    const char* name;
    Vector3 position;
    Vector3 euler;
    float fov;
    engine::Rect rect;
    bool orthographic;
    float orthoSize;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CameraCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CameraCase& c, std::ostream* out) {
    *out << c.name;
}

// Rects are fractions of the screen. On the fixture's 800 by 600 screen the half-screen row starts
// at pixel (400, 150) and is 400 wide.
const CameraCase kCameras[] = {
    {"origin", {0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}, false, 5},
    {"turned and raised", {3, 1.7f, -4}, {10, 135, 0}, 75, {0, 0, 1, 1}, false, 5},
    {"rolled and narrow", {-2, 5, 9}, {-30, -60, 20}, 20, {0, 0, 1, 1}, false, 5},
    {"half-screen rect", {1, 2, 3}, {0, 45, 0}, 55, {0.5f, 0.25f, 0.5f, 0.5f}, false, 5},
    {"minimap orthographic", {0, 50, 0}, {90, 0, 0}, 60, {0.75f, 0.75f, 0.25f, 0.25f}, true, 20},
};

class CameraMath : public ::testing::TestWithParam<CameraCase> {
protected:
    // The pixel rect test spells out 800 and 600 as literals, so this size and those numbers must
    // change together.
    void SetUp() override { engine::Screen::SetSize(800, 600); }
    void TearDown() override {
        // The size outlives the fixture, so without this a later test in the same process would
        // run with 800 by 600.
        engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    }

    // Both clip planes are the same for every row. The near distance of 0.3 is repeated as a
    // literal in the centre ray test, which expects the ray to start there.
    engine::Camera* MakeCamera(const CameraCase& c) {
        auto* go = engine::GameObject::Create("Cam");
        go->transform()->SetPosition(c.position);
        go->transform()->SetEulerAngles(c.euler);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->fieldOfView = c.fov;
        cam->rect = c.rect;
        cam->orthographic = c.orthographic;
        cam->orthographicSize = c.orthoSize;
        cam->nearClipPlane = 0.3f;
        cam->farClipPlane = 500.0f;
        return cam;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for every
    // object a test creates.
    test::Harness h;
};

// The tolerance applies to each axis on its own, not to the distance between the points. The
// checks are non-fatal, so one call can report all three axes.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_P(CameraMath, WorldScreenAndViewportPointsRoundTrip) {
    engine::Camera* cam = MakeCamera(GetParam());
    const engine::Transform* t = cam->transform();
    // Points in front of the camera, spread over the view and over depth.
    for (const Vector3 local : {Vector3(0, 0, 1), Vector3(0.3f, -0.2f, 5), Vector3(-2, 1.5f, 12),
                                Vector3(4, 3, 40), Vector3(-0.01f, 0.02f, 0.5f)}) {
        // Building the point from the camera's own axes makes local.z its depth whatever the
        // rotation: (0.3, -0.2, 5) is 5 ahead, 0.3 to the right and 0.2 below the axis.
        const Vector3 world =
            t->position() + t->right() * local.x + t->up() * local.y + t->forward() * local.z;
        const Vector3 screen = cam->WorldToScreenPoint(world);
        const Vector3 viewport = cam->WorldToViewportPoint(world);
        EXPECT_NEAR(screen.z, local.z, 1e-3f) << "z is the distance along the view";
        // This tolerance is in pixels, the next one in fractions of the view. They are of like
        // size: 1e-5 of an 800 pixel width is 0.008 pixels.
        ExpectNear(cam->ViewportToScreenPoint(viewport), screen, 1e-2f, "viewport and screen agree");
        ExpectNear(cam->ScreenToViewportPoint(screen), viewport, 1e-5f, "screen back to viewport");
        // A small error on screen spreads with distance, so the allowance grows with depth, from
        // 0.0003 at 0.5 units to about 0.008 at 40.
        ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-4f * (1 + local.z), "screen back to world");
        ExpectNear(cam->ViewportToWorldPoint(viewport), world, 2e-4f * (1 + local.z),
                   "viewport back to world");
        // A ray through the point's screen position passes through the point.
        const engine::Ray ray = cam->ScreenPointToRay(screen);
        // With a unit direction the dot product is the distance along the ray to the point nearest
        // to world, so the check below measures how far the ray misses sideways.
        const float along = glm::dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 2e-3f * (1 + local.z), "ray through the screen point");
    }
}

TEST_P(CameraMath, RightAndUpOfTheViewAreRightAndUpOnScreen) {
    engine::Camera* cam = MakeCamera(GetParam());
    const engine::Transform* t = cam->transform();
    const Vector3 ahead = t->position() + t->forward() * 10.0f;
    // Viewport coordinates are relative to the camera's rect, so the view's axis lands on 0.5, 0.5
    // even for the rows that cover only part of the screen.
    const Vector3 centre = cam->WorldToViewportPoint(ahead);
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    EXPECT_GT(cam->WorldToViewportPoint(ahead + t->right()).x, 0.5f);
    EXPECT_GT(cam->WorldToViewportPoint(ahead + t->up()).y, 0.5f);
    EXPECT_LT(cam->WorldToScreenPoint(t->position() - t->forward() * 3.0f).z, 0.0f)
        << "behind reads negative";
}

TEST_P(CameraMath, RayThroughTheCentreRunsAlongTheViewFromTheNearPlane) {
    const CameraCase& c = GetParam();
    engine::Camera* cam = MakeCamera(c);
    const engine::Rect pr = cam->pixelRect();
    EXPECT_FLOAT_EQ(pr.x, c.rect.x * 800.0f);
    EXPECT_FLOAT_EQ(pr.y, c.rect.y * 600.0f);
    EXPECT_FLOAT_EQ(pr.width, c.rect.width * 800.0f);
    // For the half-screen row this is 400 + 200 across and 150 + 150 up, pixel (600, 300), rather
    // than the middle of the screen.
    const engine::Ray ray = cam->ScreenPointToRay({pr.x + pr.width / 2, pr.y + pr.height / 2, 0});
    ExpectNear(ray.direction, cam->transform()->forward(), 1e-4f, "direction");
    // The ray begins on the near plane, not at the camera's position, and does so for the
    // orthographic row too.
    ExpectNear(ray.origin, cam->transform()->position() + cam->transform()->forward() * 0.3f, 1e-4f,
               "origin");
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// "half-screen rect" becomes "half_screen_rect". The cast matters because isalnum is undefined for
// a negative char.
INSTANTIATE_TEST_SUITE_P(Cameras, CameraMath, ::testing::ValuesIn(kCameras), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The 16:9 screen keeps the vertical and horizontal extents apart; on a square one, a field of
// view applied to the wrong axis would go unnoticed.
class CameraFieldOfView : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override { engine::Screen::SetSize(1280, 720); }
    void TearDown() override {
        engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    }
    test::Harness h;
};

// The field of view is vertical: a point fov/2 above the view's axis sits on the top edge; the
// horizontal extent follows from the aspect.
TEST_P(CameraFieldOfView, IsTheVerticalAngleBetweenTheTopAndBottomEdges) {
    const float fov = GetParam();
    // The transform is left at its default, so the world points below can be written directly as
    // offsets from the view's axis, with z as depth.
    auto* cam = engine::GameObject::Create("Cam")->AddComponent<engine::Camera>();
    cam->fieldOfView = fov;
    const float half = fov * 0.5f * engine::Math::Deg2Rad;
    const float d = 7.0f;
    // At 120 degrees the half angle is 60, so the point is about 1.732 * 7 = 12.12 up. The choice
    // of d cancels out, as the edge is a matter of angle.
    EXPECT_NEAR(cam->WorldToViewportPoint({0, std::tan(half) * d, d}).y, 1.0f, 1e-4f);
    EXPECT_NEAR(cam->WorldToViewportPoint({0, -std::tan(half) * d, d}).y, 0.0f, 1e-4f);
    const float aspect = 1280.0f / 720.0f;
    EXPECT_NEAR(cam->WorldToScreenPoint({std::tan(half) * aspect * d, 0, d}).x, 1280.0f, 0.05f);
    EXPECT_NEAR(cam->aspect(), aspect, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Angles, CameraFieldOfView, ::testing::Values(20.0f, 55.0f, 75.0f, 85.0f, 120.0f));

// The untagged camera is created first, so that being first and being tagged point to different
// cameras.
TEST(CameraMain, IsTheEnabledCameraTaggedMainCameraElseTheFirst) {
    test::Harness h;
    EXPECT_EQ(engine::Camera::main(), nullptr);
    auto* weaponCam = engine::GameObject::Create("Weapon Camera")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), weaponCam) << "with no tagged camera, the first";
    auto* mainGo = engine::GameObject::Create("Main Camera");
    mainGo->SetTag("MainCamera");
    auto* mainCam = mainGo->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), mainCam);
    mainCam->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), weaponCam) << "a disabled camera is not the main one";
    // Enabled again before its object is deactivated, so that the next check depends on the
    // inactive object alone.
    mainCam->SetEnabled(true);
    mainGo->SetActive(false);
    EXPECT_EQ(engine::Camera::main(), weaponCam) << "nor one on an inactive object";
    engine::Destroy(weaponCam->gameObject());
    // The check comes a step after Destroy. The tagged camera still exists then, but its object is
    // inactive, so the answer is null rather than a fallback to it.
    h.Step();
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

TEST(CameraContent, LoadsFromASceneAndRefusesImpossibleSettings) {
    test::Harness h({.registerTypes = [] { engine::RegisterRenderTypes(); }});
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Minimap", "components": [{"type": "Camera",
        "orthographic": true, "orthographicSize": 30, "rect": [0.7, 0.7, 0.3, 0.3], "clearFlags": "Depth",
        "cullingMask": 2048, "depth": 2, "targetTextureSize": [128, 64]}]}]})"))
        << h.lastError();
    auto* cam = engine::GameObject::Find("Minimap")->GetComponent<engine::Camera>();
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->rect, (engine::Rect{0.7f, 0.7f, 0.3f, 0.3f}));
    EXPECT_EQ(cam->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_EQ(cam->cullingMask, 2048);
    ASSERT_TRUE(cam->targetTexture) << "a target size makes a render texture";
    EXPECT_EQ(cam->targetTexture->width(), 128);
    EXPECT_TRUE(cam->targetTexture->isRenderTarget());
    // 0.3 of the 128 pixel target is 38.4 pixels.
    EXPECT_FLOAT_EQ(cam->pixelRect().width, 0.3f * 128.0f) << "the rect is of the target, not the screen";

    // Each row is a fragment spliced into the component's JSON, paired with a word the error must
    // contain. 0 and 180 are the ends of the field of view that must be refused, and a far plane
    // nearer than the near plane is reported under the far plane's name.
    const struct {
        const char* fields;
        const char* says;
    } bad[] = {
        {R"("fieldOfView": 0)", "fieldOfView"},
        {R"("fieldOfView": 180)", "fieldOfView"},
        {R"("nearClipPlane": 0)", "nearClipPlane"},
        {R"("nearClipPlane": 5, "farClipPlane": 4)", "farClipPlane"},
        {R"("rect": [0, 0, -1, 1])", "rect"},
        {R"("rect": [0, 0, 1])", "rect"},
        {R"("clearFlags": "Sky")", "clearFlags"},
    };
    for (const auto& b : bad) {
        const std::string scene =
            std::string(R"({"objects": [{"name": "C", "components": [{"type": "Camera", )") + b.fields +
            "}]}]}";
        EXPECT_FALSE(h.LoadSceneText(scene)) << b.fields;
        EXPECT_NE(h.lastError().find(b.says), std::string::npos) << b.fields << " -> " << h.lastError();
    }
}

}  // namespace
