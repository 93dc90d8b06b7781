// The minimap's markers on a top-down map camera: where each lands (its place, size and heading, kept
// on the edge or left off the map), and the markers drawn over the camera's own picture into its
// target texture, over a map that shows the level's static geometry and not what moves.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/minimap/minimap.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Checks the minimap first as numbers and then as pixels. AddMap puts a downward-looking
// orthographic camera with its own target texture and a MinimapView on one object, and AddMarker
// puts a marker on another. The placement test asks Place() where a marker lands and draws
// nothing, while MinimapDrawing renders a frame, copies the target to the screen and reads colours
// back. Between them, a test with scene text checks that bad components are refused at load.
struct Map {
    engine::Camera* camera;
    engine::MinimapView* view;
};

// A map 20 m across, drawn into 100 by 100 pixels (5 pixels a metre) from 20 m up, its top towards
// the heading `yaw`.
test::HarnessOptions WithMinimap() {
    return {.registerTypes = [] {
        engine::RegisterRenderTypes();
        engine::RegisterMinimapTypes();
    }};
}

Map AddMap(float yaw = 0.0f) {
    auto* go = engine::GameObject::Create("Map");
    // The pitch of 90 points the camera straight down; the yaw then decides which heading is at
    // the top of the picture.
    go->transform()->SetPositionAndRotation({0, 20, 0}, engine::Math::Euler(90, yaw, 0));
    auto* camera = go->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // Half the height of the view, so 10 shows 20 m.
    camera->orthographicSize = 10;
    // From 20 m up this reaches 20 m below the floor, so the level at height 0 is well inside the
    // range.
    camera->farClipPlane = 40;
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 1};
    camera->targetTexture = engine::Texture::CreateRenderTarget(100, 100);
    auto* view = go->AddComponent<engine::MinimapView>();
    // A floor on the drawn size: a marker of 0.1 m would be 0.1 * 5 = 0.5 pixels and is raised to
    // 4.
    view->minimumPixels = 4;
    return {camera, view};
}

engine::MinimapMarker* AddMarker(const char* name, Vector3 at, float yaw = 0.0f) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetPositionAndRotation(at, engine::Math::Euler(0, yaw, 0));
    return go->AddComponent<engine::MinimapMarker>();
}

TEST(MinimapMarkers, LandWhereTheMapCameraSeesThemSizedInMetresAndTurnedWithTheirObject) {
    test::Harness h(WithMinimap());
    const struct {
        const char* what;
        float mapYaw;
        Vector3 at;
        float objectYaw;
        float size;
        bool rotate, keepOnEdge;
        bool visible;
        // In target pixels from the bottom left, with the camera's own place at (50, 50). A marker
        // 4 m east lands at 50 + 4 * 5 = 70. One kept on the edge is pulled in along the line from
        // the centre until its whole square fits: (40, 20) m is 200 and 100 pixels away, the limit
        // is 50 - 5 = 45, so both shrink by 0.225 to 45 and 22.5, giving (95, 72.5).
        Vector2 centre;
        float pixels;
        // The marker's own up direction within the picture. It stays (0, 1) unless rotate is set;
        // then it is the object's heading relative to the map's, so an object facing east points
        // right on a north map and up on an east one.
        Vector2 up;
    } cases[] = {
        {"under the camera", 0, {0, 0, 0}, 0, 2, false, false, true, {50, 50}, 10, {0, 1}},
        {"east is right", 0, {4, 0, 0}, 0, 2, false, false, true, {70, 50}, 10, {0, 1}},
        {"north is up", 0, {0, 0, 4}, 0, 2, false, false, true, {50, 70}, 10, {0, 1}},
        {"height does not move it", 0, {0, 15, 4}, 0, 2, false, false, true, {50, 70}, 10, {0, 1}},
        {"never below the minimum", 0, {0, 0, 0}, 0, 0.1f, false, false, true, {50, 50}, 4, {0, 1}},
        {"a map turned east puts east up", 90, {4, 0, 0}, 0, 2, false, false, true, {50, 70}, 10, {0, 1}},
        {"heading east on a north map", 0, {0, 0, 0}, 90, 2, true, false, true, {50, 50}, 10, {1, 0}},
        {"heading east on an east map", 90, {0, 0, 0}, 90, 2, true, false, true, {50, 50}, 10, {0, 1}},
        {"off the map", 0, {0, 0, 30}, 0, 2, false, false, false, {50, 200}, 10, {0, 1}},
        {"off the map, kept on its edge", 0, {0, 0, 30}, 0, 2, false, true, true, {50, 95}, 10, {0, 1}},
        {"off a corner, kept on the edge", 0, {40, 0, 20}, 0, 2, false, true, true, {95, 72.5f}, 10, {0, 1}},
    };
    for (const auto& c : cases) {
        Map map = AddMap(c.mapYaw);
        engine::MinimapMarker* marker = AddMarker(c.what, c.at, c.objectYaw);
        marker->markerSize = c.size;
        marker->rotateWithObject = c.rotate;
        marker->keepOnEdge = c.keepOnEdge;
        const engine::MinimapView::Placement p = map.view->Place(*map.camera, *marker);
        EXPECT_EQ(p.visible, c.visible) << c.what;
        // The centre of a marker left off the map is not compared. Its size and up direction are
        // still checked below.
        if (c.visible) {
            EXPECT_NEAR(p.centre.x, c.centre.x, 0.01f) << c.what;
            EXPECT_NEAR(p.centre.y, c.centre.y, 0.01f) << c.what;
        }
        EXPECT_NEAR(p.size, c.pixels, 0.01f) << c.what;
        EXPECT_NEAR(p.up.x, c.up.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.up.y, c.up.y, 1e-4f) << c.what;
        // Each case adds its own map and marker, so this pair is destroyed and a frame run before
        // the next is made.
        h.world().Destroy(map.camera->gameObject());
        h.world().Destroy(marker->gameObject());
        h.Step(1);
    }
}

TEST(MinimapMarkers, ABadSizeIsRefusedAndAViewWantsACamera) {
    test::Harness h(WithMinimap());
    EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "M", "components": [
        {"type": "MinimapMarker", "markerSize": 0}]}]})"));
    EXPECT_NE(h.lastError().find("markerSize"), std::string::npos) << h.lastError();
    // The view is alone on its object here, whereas AddMap puts the camera beside it.
    EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "V", "components": [{"type": "MinimapView"}]}]})"));
    EXPECT_NE(h.lastError().find("Camera"), std::string::npos) << h.lastError();
}

class MinimapDrawing : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::RegisterMinimapTypes();
    }
};

TEST_F(MinimapDrawing, MarkersDrawOverTheStaticLevelInTheTargetAndWhatMovesIsLeftToThem) {
    AddClearAir({1, 1, 1});
    AddCamera({0, 0, -50}, {1, 0, 0});
    Map map = AddMap();
    map.camera->staticGeometryOnly = true;
    // The place and scale are chosen for the pixel checks: 6 m west is 50 - 30 = 20 across, and 4
    // m wide covers pixels 10 to 30. The crate mirrors it around 80.
    AddShape("Wall", engine::PrimitiveShape::Box, {-6, 0, 0}, {0, 1, 0}, true)
        ->transform()
        ->SetLocalScale({4, 1, 4});
    AddShape("Crate", engine::PrimitiveShape::Box, {6, 0, 0}, {1, 0, 0})
        ->transform()
        ->SetLocalScale({4, 1, 4});
    engine::MinimapMarker* npc = AddMarker("Npc", {0, 0, 6});
    npc->markerColor = {1, 1, 0};
    npc->markerSize = 3;
    AddMarker("Gone", {0, 0, -6})->isActive = false;
    auto target = map.camera->targetTexture;
    // Draws the 100 by 100 target one to one at the screen's origin, so that PixelAt takes map
    // pixels directly. The lambda holds its own copy of the texture pointer.
    render().AddOverlayPass([target](const engine::RenderContext& ctx) {
        ctx.canvas.DrawTexture({0, 0, 100, 100}, target.get());
    });
    Draw();
    EXPECT_GT(PixelAt(20, 50).g, 150) << "the static wall, west on the map";
    EXPECT_GT(PixelAt(80, 50).b, 200) << "the moving crate is not drawn: the background shows";
    // The marker 6 m north lands at 50 + 6 * 5 = 80 and is 15 pixels wide, so this pixel is well
    // inside it. The inactive one would be at 20.
    const test::Rgb dot = PixelAt(50, 80);
    EXPECT_GT(dot.r, 150) << "the marker's yellow, north on the map: " << dot;
    EXPECT_GT(dot.g, 150) << dot;
    EXPECT_GT(PixelAt(50, 20).b, 200) << "a marker that is not active is not drawn";
    EXPECT_GT(PixelAt(150, 150).r, 200) << "the screen's own camera draws around the map";
}

}  // namespace
