// Water: swimming, breath running out, drowning and surfacing; the underwater look and sound coming
// and going with the camera; a jump in splashing; water volumes without a trigger or a height refused.
// Fences and foliage rustling as the player pushes through them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/register_types.h"
#include "game/world/rustle.h"
#include "game/world/water_zone.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/inventory_probe.h"

namespace {

using engine::Vector3;
using nlohmann::json;
using test::PlayerRun;

// The three components differ, so a check on one channel cannot pass by reading another: the fog
// test compares blue with 0.5 and the muzzle flash test compares green with 0.4.
constexpr Vector3 kFog{0.2f, 0.4f, 0.5f};

// A shore (top at 0) beside a pool 4 deep (floor at -4) whose surface is at 0; the scene's own look
// and a sun to tint.
test::PlayerScene Pool() {
    // The heights follow from box centres and sizes: the shore is 4 high around y -2, so its top
    // is at 0; the pool floor is 1 high around -4.5, so its top is at -4; the water is 4 high
    // around -2, so its surface is at 0. The water's children sit at a local y of 2, which puts
    // the two planes exactly on that surface.
    test::PlayerScene scene;
    scene.geometry = {
        test::Box("Shore", {0, -2, -20}, {20, 4, 20}, Vector3(0.0f), "Dirt"),
        test::Box("PoolFloor", {0, -4.5f, 10}, {20, 1, 20}, Vector3(0.0f), "Dirt"),
        {{"name", "Environment"},
         {"components", {{{"type", "RenderSettings"}, {"fog", false}, {"ambientLight", {0.4, 0.4, 0.4, 1}}}}},
         {"children",
          {{{"name", "Sun"}, {"components", {{{"type", "Light"}, {"lightType", "Directional"}}}}}}}},
        {{"name", "Water"},
         {"layer", "Water"},
         {"transform", {{"position", {0, -2, 10}}}},
         {"components",
          {{{"type", "BoxCollider"}, {"size", {20, 4, 20}}, {"isTrigger", true}},
           {{"type", "WaterZone"},
            {"underwaterFogEnabled", true},
            {"underwaterFogColor", {kFog.x, kFog.y, kFog.z, 1}},
            {"underwaterLightEnabled", true},
            {"changeSunlightColor", true},
            {"waterPlane", "Water/Below"},
            {"waterPlaneTop", "Water/Top"},
            {"waterSplash", "Water/Splash"}}}},
         {"children",
          {{{"name", "Below"}, {"transform", {{"position", {0, 2, 0}}}}},
           {{"name", "Top"}, {"transform", {{"position", {0, 2, 0}}}}},
           {{"name", "Splash"}, {"children", {{{"name", "FastSplash"}}, {{"name", "Ring"}}}}}}}}};
    // Above the middle of the shore. The water covers z 0 to 20, so the player starts dry.
    scene.start = {0, 1, -20};
    return scene;
}

TEST(WaterZone, SwimmingThenBreathRunsOutThenDrowningAndSurfacingBringsBreathBack) {
    PlayerRun run;
    ASSERT_TRUE(run.Load(Pool()));
    // A reference to the walker's live state, so the later checks read the current flags without
    // fetching them again.
    auto& w = run.walker().surroundings;
    EXPECT_FALSE(w.inWater);
    // Seen from above, the upper plane is shown and the one for the view from below is hidden;
    // going under swaps them.
    EXPECT_TRUE(run.Obj("Water/Top").activeSelf());
    EXPECT_FALSE(run.Obj("Water/Below").activeSelf());

    // Body centre half a unit under: the top of the body 0.5 over the surface, the eyes above it.
    run.walker().transform()->SetPosition({0, -0.5f, 10});
    run.h().Step(2);
    EXPECT_TRUE(w.inWater);
    EXPECT_TRUE(w.swimming);
    EXPECT_TRUE(w.belowWater);
    // Being in the water and swimming do not use up breath by themselves; that begins when the
    // eyes go under.
    EXPECT_FALSE(w.holdingBreath);

    // Left alone, the swimmer sinks slowly until the eyes go under.
    ASSERT_TRUE(run.h().StepUntil([&] { return w.holdingBreath; }, 60 * 10));
    // Start time and health are recorded on the step where breath starts to be held, so the times
    // below are measured from the dive itself.
    const float dive = w.diveStartTime;
    const float full = run.player().HitPoints();
    // Nine seconds is inside the 15 of breath; the further seven bring the dive to 16, just past
    // the limit, so drowning has begun and has already cost health.
    run.h().Simulate(9.0f);
    EXPECT_FALSE(w.drowning);
    EXPECT_EQ(run.player().HitPoints(), full) << "breath lasts 15 s";
    run.h().Simulate(7.0f);
    EXPECT_TRUE(w.drowning);
    EXPECT_LT(run.player().HitPoints(), full) << "past 15 s under, the water hurts";
    // If the start time were renewed while under water, the 15 seconds would begin again and
    // drowning would be put off.
    EXPECT_FLOAT_EQ(w.diveStartTime, dive) << "one breath for the whole dive";

    // Swim up (the jump key held) and surface: breath back, no more harm.
    run.inputSystem().KeyEvent("Space", true);
    ASSERT_TRUE(run.h().StepUntil([&] { return !w.holdingBreath; }, 60 * 10));
    // The key is released once the eyes are out, so it does not stay pressed for the remaining
    // checks.
    run.inputSystem().KeyEvent("Space", false);
    run.h().Step(2);
    EXPECT_FALSE(w.drowning);
    // Health is read again after surfacing, because the dive has already cost some; from here on
    // it must stay exactly the same.
    const float surfaced = run.player().HitPoints();
    run.h().Simulate(0.5f);
    EXPECT_EQ(run.player().HitPoints(), surfaced);

    // Back out on the shore: every water flag is cleared.
    run.walker().transform()->SetPosition({0, 1, -20});
    run.h().Step(3);
    EXPECT_FALSE(w.inWater || w.swimming || w.belowWater || w.holdingBreath);
    EXPECT_TRUE(w.canWaterJump);
}

TEST(WaterZone, StayingUnderDrownsThePlayer) {
    PlayerRun run;
    ASSERT_TRUE(run.Load(Pool()));
    // One unit above the pool floor and three below the surface. No key is pressed, so nothing
    // brings the player up again.
    run.walker().transform()->SetPosition({0, -3, 10});
    // The limit of 7200 steps is there to end the test if the damage never adds up to a death; the
    // loop stops on the step where health reaches zero.
    ASSERT_TRUE(run.h().StepUntil([&] { return run.player().HitPoints() <= 0.0f; }, 60 * 120));
    EXPECT_TRUE(run.walker().surroundings.drowning) << "the death is a drowning";
}

TEST(WaterZone, TheUnderwaterLookFollowsTheCameraAndTheSceneComesBack) {
    PlayerRun run;
    ASSERT_TRUE(run.Load(Pool()));
    // Held by reference, so the same variable shows the settings both under water and after
    // leaving it.
    const engine::RenderSettings& look = engine::RenderSettings::Active();
    auto& zone = *run.Obj("Water").GetComponent<game::WaterZone>();
    // The test clips are made at run time, so the loop's clip is set once the scene is loaded.
    zone.underwaterSound = PlayerRun::Clip("underwater", 2.0f);
    auto* loop = run.Obj("Water").GetComponent<engine::AudioSource>();
    // The scene gives the water no AudioSource, so finding one here shows that loading added it.
    ASSERT_NE(loop, nullptr);
    loop->clip = zone.underwaterSound;

    run.walker().transform()->SetPosition({0, -3, 10});
    run.h().Step(3);
    EXPECT_TRUE(look.fog);
    EXPECT_FLOAT_EQ(look.fogColor.b, kFog.z);
    // The scene text sets neither this distance nor the sun's underwater tint checked below, so
    // both come from the zone's defaults.
    EXPECT_FLOAT_EQ(look.fogEndDistance, 15.0f);
    EXPECT_TRUE(run.Obj("Player").GetComponent<game::FPSPlayer>()->CameraRig()->viewUnderwater);
    EXPECT_TRUE(run.Obj("Water/Below").activeSelf());
    EXPECT_FALSE(run.Obj("Water/Top").activeSelf());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FLOAT_EQ(game::InventoryProbe::waterMuzzleFlashColor(run.inventory()).g, kFog.y);
    EXPECT_FLOAT_EQ(run.Obj("Environment/Sun").GetComponent<engine::Light>()->color.r, 0.15f);

    // Leaving has to undo each change made above. Fog off and the ambient 0.4 are the values from
    // the scene's RenderSettings, so they show a real restore and not merely a reset to defaults.
    run.walker().transform()->SetPosition({0, 1, -20});
    run.h().Step(3);
    EXPECT_FALSE(look.fog) << "the scene's own look comes back";
    EXPECT_FLOAT_EQ(look.ambientLight.r, 0.4f);
    EXPECT_FLOAT_EQ(run.Obj("Environment/Sun").GetComponent<engine::Light>()->color.r, 1.0f);
    EXPECT_FALSE(run.Obj("Water/Below").activeSelf());
    EXPECT_TRUE(run.Obj("Water/Top").activeSelf());
    EXPECT_FALSE(loop->isPlaying());
}

TEST(WaterZone, AJumpInSplashesWithTheLandingSoundHeardFlat) {
    PlayerRun run;
    ASSERT_TRUE(run.Load(Pool()));
    const engine::AssetPath land = PlayerRun::Clip("water_land", 0.3f);
    // Set before the fall, since the sound is played at the moment of entry.
    run.Obj("Player").GetComponent<game::Footsteps>()->waterLand = land;
    run.walker().transform()->SetPosition({2, 3, 12});  // falling in from above
    ASSERT_TRUE(run.h().StepUntil([&] { return run.walker().surroundings.inWater; }, 120));
    // The count is taken on the very step where the water is entered, and one entry must give one
    // sound.
    EXPECT_EQ(run.PlayedAt(land), 1);
    // The splash children start at the water's centre, x 0, so finding them near x 2 shows they
    // were moved to where the player fell in. Their heights are relative to the surface at 0: the
    // fast splash lies 0.15 below it, the ring 0.01 above.
    const Vector3 fast = run.Obj("Water/Splash/FastSplash").transform()->position();
    const Vector3 ring = run.Obj("Water/Splash/Ring").transform()->position();
    EXPECT_NEAR(fast.x, 2.0f, 0.1f);
    EXPECT_NEAR(fast.y, -0.15f, 1e-4f) << "a fast splash just under the surface";
    EXPECT_NEAR(ring.y, 0.01f, 1e-4f);
}

TEST(WaterZone, AVolumeWithoutATriggerOrAHeightIsRefusedAtLoad) {
    // Each row breaks one rule only. The first keeps the trigger but has a y scale of 0; the
    // second has a height of 1 but is solid. A row that leaves out "trigger" gets true when the
    // scene is built.
    const std::pair<json, const char*> cases[] = {
        {{{"scale", {10, 0, 10}}}, "no height"},
        {{{"scale", {1, 1, 1}}, {"trigger", false}}, "must be a trigger"},
    };
    for (const auto& [how, says] : cases) {
        SCOPED_TRACE(says);
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        const json water = {{"name", "Pond"},
                            {"transform", {{"scale", how["scale"]}}},
                            {"components",
                             {{{"type", "BoxCollider"}, {"isTrigger", how.value("trigger", true)}},
                              {{"type", "WaterZone"}}}}};
        EXPECT_FALSE(h.LoadSceneText(json{{"objects", {water}}}.dump()));
        // The message has to name the object, the component and the reason, so that the mistake
        // can be found in the scene from the text alone.
        for (const char* part : {"Pond", "WaterZone", says})
            EXPECT_NE(h.lastError().find(part), std::string::npos) << h.lastError();
    }
}

TEST(Rustle, FenceAndFoliageRustleWhenThePlayerPushesIn) {
    test::PlayerScene scene;
    // Each volume is one unit deep along z, so the fence spans 5.5 to 6.5 and the bush 11.5 to
    // 12.5. The gap between them lets the player be in one without touching the other.
    auto volume = [](const char* name, float z, json component) {
        return json{
            {"name", name},
            {"transform", {{"position", {0, 1, z}}}},
            {"components", {{{"type", "BoxCollider"}, {"size", {4, 2, 1}}, {"isTrigger", true}}, component}}};
    };
    scene.geometry = {test::Floor(0), volume("Fence", 6, {{"type", "FenceRustle"}, {"rustleVol", 0.5}}),
                      volume("Bush", 12, {{"type", "FoliageRustle"}})};
    PlayerRun run;
    ASSERT_TRUE(run.Load(scene));
    const engine::AssetPath rattle = PlayerRun::Clip("fence", 0.3f);
    run.Obj("Fence").GetComponent<game::FenceRustle>()->fenceRustles = {rattle};
    run.Obj("Player").GetComponent<game::Footsteps>()->foliageRustles = {PlayerRun::Clip("leaves", 0.5f)};
    // The scene assigns no source for the leaves, so a non-null one shows that the component has
    // set one up by itself.
    auto* leaves = run.Obj("Bush").GetComponent<game::FoliageRustle>()->rustleFx.Get();
    ASSERT_NE(leaves, nullptr);
    EXPECT_FLOAT_EQ(leaves->maxDistance, game::FoliageRustle::kHearingDistance);

    // A few frames outside both volumes give the baseline: nothing rustles until something enters.
    run.h().Step(5);
    EXPECT_EQ(run.PlayedAt(rattle), 0);
    run.walker().transform()->SetPosition({0, 1, 6});
    // Three frames are spent inside the fence, so a sound repeated on every frame would be counted
    // more than once.
    run.h().Step(3);
    EXPECT_EQ(run.PlayedAt(rattle), 1) << "once on entering, not while inside";
    // The bush must stay silent while the player is in the fence, which shows that its sound comes
    // from its own volume.
    EXPECT_FALSE(leaves->isPlaying());
    run.walker().transform()->SetPosition({0, 1, 12});
    run.h().Step(2);
    EXPECT_TRUE(leaves->isPlaying());
}

}  // namespace
