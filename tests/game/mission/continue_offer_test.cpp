// The continue offer on the build's mission HUD: a rewarded video pressed for on its button, watched
// (half the hit points back), skipped (the countdown goes on) or never asked for (the countdown runs
// out), with the desktop ad networks and the first scene's ad object in the mission.
#include <gtest/gtest.h>

#include "engine/ads/ads_module.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/mission/save_game.h"
#include "tests/game/player/player_fixture.h"

namespace {

using engine::TouchPhase;

engine::ads::AdEnvironment Viewers(bool watch) {
    engine::ads::AdEnvironment env;
    std::string error;
    const std::string w = watch ? "1" : "0";
    EXPECT_TRUE(engine::ads::AdEnvironment::Parse(
        R"({"networks": {"AdMob": {"rewarded": {"latency": 0.2, "watch": )" + w + R"(}}}})", env, error));
    return env;
}

class ContinueOffer : public ::testing::Test {
protected:
    void Start(bool watch) {
        ads = std::make_unique<engine::ads::AdsModule>(
            engine::ads::AdsSettings{.environment = Viewers(watch), .seed = 3, .scriptedViewer = true});
        run.h().engine().AddModule(ads.get());
        run.h().engine().AddModule(&ui);
        run.inputSystem().SetScreenSize(1280, 720);
        // The run starts on the first scene, whose ad object hands over to the menu and stays.
        ASSERT_TRUE(run.h().LoadScene("Start")) << run.h().lastError();
        run.h().Simulate(3.5f);
        ASSERT_TRUE(game::AdManager::Instance);
        ASSERT_TRUE(run.Load({.geometry = {test::Floor()}}));
        run.h().Simulate(0.5f);  // the rewarded video has loaded
    }
    void Fall() {
        run.player().ApplyDamage(game::FPSPlayerProbe::hitPoints(run.player()) + 10.0f);
        ASSERT_TRUE(run.Obj("MissionCanvas/SavePopUp").activeSelf());
    }
    // A finger on the offer's video button, down and up, as on the phone.
    void PressVideoButton() {
        engine::Vector2 c[4];
        ASSERT_TRUE(engine::UI::GetScreenCorners(&run.Obj("MissionCanvas/SavePopUp/VideoButton"), c));
        const float x = (c[0].x + c[2].x) * 0.5f / 1280.0f, y = 1.0f - (c[0].y + c[2].y) * 0.5f / 720.0f;
        run.inputSystem().TouchEvent(9, TouchPhase::Began, x, y);
        run.h().Step();
        run.inputSystem().TouchEvent(9, TouchPhase::Ended, x, y);
        run.h().Step();
    }
    game::SaveGame& offer() { return *run.Obj("MissionCanvas/SavePopUp").GetComponent<game::SaveGame>(); }
    bool failedPageRequested() { return run.h().log().Contains("Scene \"LevelFailed\" loaded"); }

    test::PlayerRun run;
    engine::UiModule ui;
    std::unique_ptr<engine::ads::AdsModule> ads;
};

TEST_F(ContinueOffer, AVideoWatchedToItsEndContinuesAtHalfHitPointsOnceAMission) {
    Start(true);
    Fall();
    run.h().Step(10);
    PressVideoButton();
    EXPECT_TRUE(run.h().log().Contains("---- MenuWatchVideo Click"));
    ASSERT_TRUE(ads->card().showing) << "the rewarded video covers the game";
    const float left = offer().remaining();
    run.h().StepUntil([&] { return !ads->card().showing; });
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(run.player()),
                    run.player().vitals.maximumHitPoints / 2.0f);
    EXPECT_FALSE(run.Obj("MissionCanvas/SavePopUp").activeSelf());
    EXPECT_FALSE(run.gm().PlayerDead);
    EXPECT_FLOAT_EQ(offer().remaining(), left) << "the countdown stood still under the card";
    run.h().Simulate(5.0f);
    EXPECT_FALSE(failedPageRequested());

    // The second fall of the mission is final: no offer, the failed page 1.5 s later.
    run.player().ApplyDamage(game::FPSPlayerProbe::hitPoints(run.player()) + 10.0f);
    EXPECT_FALSE(run.Obj("MissionCanvas/SavePopUp").activeSelf());
    EXPECT_TRUE(run.gm().PlayerDead);
    run.h().Simulate(1.4f);
    EXPECT_FALSE(failedPageRequested());
    run.h().Simulate(0.2f);
    EXPECT_TRUE(failedPageRequested());
}

TEST_F(ContinueOffer, ASkippedVideoChangesNothingAndTheCountdownRunsOutToTheFailedPage) {
    Start(false);
    Fall();
    run.h().Step(50);
    PressVideoButton();
    ASSERT_TRUE(ads->card().showing);
    const float left = offer().remaining();
    run.h().StepUntil([&] { return !ads->card().showing; });
    EXPECT_FLOAT_EQ(offer().remaining(), left);
    EXPECT_TRUE(run.Obj("MissionCanvas/SavePopUp").activeSelf()) << "a skip forfeits the continue";
    EXPECT_FALSE(run.gm().PlayerDead);
    EXPECT_LT(game::FPSPlayerProbe::hitPoints(run.player()), 1.0f);
    // 250 frames in all from the fall: 52 before the video, the rest after it.
    run.h().Step(250 - 53);
    EXPECT_FALSE(run.gm().PlayerDead);
    run.h().Step(1);
    EXPECT_TRUE(run.gm().PlayerDead);
    EXPECT_TRUE(run.h().log().Contains("show failed"));
    run.h().Simulate(1.6f);
    EXPECT_TRUE(failedPageRequested());
}

TEST_F(ContinueOffer, LeftAloneTheOfferEndsAfter250FramesAndTheFailedPageFollows) {
    Start(true);
    Fall();
    run.h().Step(249);
    EXPECT_FALSE(run.gm().PlayerDead);
    EXPECT_NEAR(offer().remaining(), 0.004f, 1e-6f);
    run.h().Step(1);
    EXPECT_TRUE(run.gm().PlayerDead);
    EXPECT_EQ(run.h().log().Count("show failed"), 1);
    EXPECT_FALSE(run.Obj("MissionCanvas/SavePopUp").activeSelf());
    run.h().Simulate(1.6f);
    EXPECT_TRUE(failedPageRequested());
    EXPECT_FALSE(game::AdManager::Instance->hasRewardCallback()) << "never asked";
}

}  // namespace
