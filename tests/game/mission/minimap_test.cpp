// The mission's minimap on the build's mission HUD and Player prefab, with the minimap camera as the
// build's mission scene has it: the camera follows the weapon holder from its own height and turns
// with its heading, the HUD shows the camera's picture on both HUDs, and switching the camera off
// takes the map off the HUD.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/mission/mini_map_cam.h"
#include "tests/game/player/player_fixture.h"

namespace {

using nlohmann::json;
using test::PlayerRun;

// The minimap camera object of the build's mission scene.
json MiniMapCamera(PlayerRun& run) {
    const auto text = run.h().content().assets().ReadText("prefabs/missions/MissionScene.json");
    if (!text) {
        ADD_FAILURE() << "no MissionScene.json";
        return {};
    }
    const json scene = json::parse(*text);
    for (const json& o : scene["objects"])
        if (o.value("name", "") == "MiniMapCamera") return o;
    return {};
}

float AngleGap(float a, float b) {
    return std::abs(std::remainder(a - b, 360.0f));
}

TEST(Minimap, TheCameraFollowsTheWeaponHolderFromItsOwnHeightAndTurnsWithItsHeading) {
    PlayerRun run;
    const json camera = MiniMapCamera(run);
    ASSERT_FALSE(camera.is_null()) << "the mission scene has a MiniMapCamera";
    ASSERT_TRUE(run.Load({.geometry = {test::Floor(), camera}, .start = {5, 1, 7}, .yaw = 40}));
    engine::Transform* map = run.Obj("MiniMapCamera").transform();
    const float height = map->position().y;
    run.h().Simulate(game::MiniMapCam::kFindTargetDelay);
    EXPECT_EQ(run.Obj("MiniMapCamera").GetComponent<game::MiniMapCam>()->target.Get(),
              run.inventory().transform());

    run.inputSystem().KeyEvent("W", true);
    for (int i = 0; i < 30; ++i) {
        run.inputSystem().MouseMotionEvent({700, 300}, {12, 0});
        run.h().Step(1);
    }
    run.inputSystem().KeyEvent("W", false);
    run.h().Simulate(0.5f);  // the view's smoothing comes to rest
    const engine::Transform* holder = run.inventory().transform();
    ASSERT_GT(engine::Math::Distance(holder->position(), {5, 1, 7}), 0.5f) << "the player walked";
    ASSERT_GT(AngleGap(holder->eulerAngles().y, 40.0f), 5.0f) << "and turned";
    EXPECT_NEAR(map->position().x, holder->position().x, 1e-3f);
    EXPECT_NEAR(map->position().z, holder->position().z, 1e-3f);
    EXPECT_FLOAT_EQ(map->position().y, height) << "at its own height";
    EXPECT_NEAR(AngleGap(map->eulerAngles().x, 90.0f), 0.0f, 0.01f) << "still looking down";
    EXPECT_NEAR(AngleGap(map->eulerAngles().y, holder->eulerAngles().y), 0.0f, 0.05f) << "its top ahead";
}

TEST(Minimap, TheHudShowsTheCamerasPictureOnBothHudsWhileTheCameraIsOn) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {test::Floor(), MiniMapCamera(run)}}));
    engine::GameObject& cameraObj = run.Obj("MiniMapCamera");
    const auto* camera = cameraObj.GetComponent<engine::Camera>();
    ASSERT_NE(camera->targetTexture, nullptr);
    EXPECT_LE(camera->targetTexture->width(), 256) << "a small target";
    engine::GameObject& hudMap = run.Obj("MissionCanvas/HUD/MiniMap");
    EXPECT_EQ(hudMap.GetComponent<engine::Image>()->runtimeTexture, camera->targetTexture);

    run.inputSystem().KeyEvent("W", true);
    run.h().Step(2);
    run.inputSystem().KeyEvent("W", false);
    EXPECT_TRUE(hudMap.activeInHierarchy()) << "on the desktop HUD";
    run.inputSystem().TouchEvent(0, engine::TouchPhase::Began, 0.7f, 0.5f);
    run.h().Step(1);
    run.inputSystem().TouchEvent(0, engine::TouchPhase::Ended, 0.7f, 0.5f);
    run.h().Step(1);
    EXPECT_TRUE(run.input().mobileControls);
    EXPECT_TRUE(hudMap.activeInHierarchy()) << "on the touch HUD";

    cameraObj.SetActive(false);
    run.h().Step(1);
    EXPECT_FALSE(hudMap.activeInHierarchy()) << "no camera, no map";
    cameraObj.SetActive(true);
    run.h().Step(1);
    EXPECT_TRUE(hudMap.activeInHierarchy());
}

}  // namespace
