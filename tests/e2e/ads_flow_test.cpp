// End to end with the ready-made ad environments: from the first scene by the pages' buttons into
// mission 2, a fall continued by a rewarded video, a second fall to the failed page, the retry, the
// win, the complete page's coins and interstitial, and the replay in mission 2's own scene; then the
// same fall where no network fills.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

// The way into mission 2 from the first scene, as the pages' buttons lead there.
constexpr const char* kIntoMissionTwo = R"(
    {"at": 3.5, "press": "MenuCanvas/PlayButton"},
    {"at": 4.0, "press": "ShopCanvas/ContinueButton"},
    {"at": 5.0, "press": "SelectionCanvas/Missions/Mission2"},
    {"at": 5.2, "press": "SelectionCanvas/Preview/PlayButton"},)";

std::string EnvFile(const char* name) { return std::string(CS_CONTENT_ADS_DIR) + "/" + name; }

int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(AdsFlow, AllFillContinueFallRetryWinPayReplay) {
    ScratchDir dir;
    const auto prefs = dir / "all-fill.sqlite";
    {
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("LevelsUnlocked", 2);
    }
    const auto script = dir.Write("flow.json", std::string("[") + kIntoMissionTwo + R"(
        {"at": 10.0, "call": "FPSPlayer.ApplyDamage", "arg": 1000.5},
        {"at": 10.5, "press": "MissionCanvas/SavePopUp/VideoButton"},
        {"at": 18.0, "print": "FPSPlayer.hitPoints"},
        {"at": 18.0, "print": "FPSPlayer.maximumHitPoints"},
        {"at": 18.0, "print": "GameManager.PlayerDead"},
        {"at": 18.5, "call": "FPSPlayer.ApplyDamage", "arg": 1000.5},
        {"at": 26.0, "press": "PageCanvas/Buttons/RetryButton"},
        {"at": 32.0, "set": "FPSPlayer.invulnerable", "value": true},
        {"at": 66.0, "call": "GameManager.LevelCompleted"},
        {"at": 74.0, "press": "PageCanvas/Buttons/ReplayButton"},
        {"at": 80.0, "print": "GameManager.SelectedLevel"}])");
    const auto run = RunGame({"--headless", "--prefs", prefs.string(), "--script", script.string(), "--ads",
                              EnvFile("all-fill.json"), "--seconds", "81"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The continue: the offer's button, a rewarded video to its end, half the hit points back.
    EXPECT_TRUE(run.Logged("---- MenuWatchVideo Click")) << run.output;
    EXPECT_TRUE(run.Logged("ad card: Google AdMob rewarded video shown")) << run.output;
    ASSERT_TRUE(run.Logged("FPSPlayer.maximumHitPoints = 200")) << run.output;
    EXPECT_TRUE(run.Logged("FPSPlayer.hitPoints = 100")) << "half the maximum\n" << run.output;
    EXPECT_TRUE(run.Logged("GameManager.PlayerDead = false")) << run.output;
    // The second fall of the mission is final: the failed page, its interstitial, the retry.
    EXPECT_EQ(run.CountLogged("Scene \"LevelFailed\" loaded"), 1) << run.output;
    EXPECT_TRUE(run.Logged("----- Show Admobe Interstitial Ad")) << run.output;
    EXPECT_TRUE(run.Logged("ad card: Google AdMob interstitial shown")) << run.output;
    // The win: the complete page pays mission 2's coins and shows the rotation's next interstitial.
    EXPECT_EQ(run.CountLogged("Scene \"LevelComplete\" loaded"), 1) << run.output;
    EXPECT_TRUE(run.Logged("----- Show IronSource interstitial Ad")) << run.output;
    EXPECT_TRUE(run.Logged("ad card: ironSource interstitial shown")) << run.output;
    // Into mission 2's scene three times: by the selection page, the retry and the replay.
    EXPECT_EQ(run.CountLogged("Scene \"Theme2\" loaded"), 3) << run.output;
    EXPECT_TRUE(run.Logged("GameManager.SelectedLevel = 2")) << run.output;
    EXPECT_EQ(Count(run.output, "show failed"), 0);

    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_EQ(store->GetInt("TotalMoney"), 250 + 75) << "mission 2's reward and bonus, once";
    EXPECT_EQ(store->GetInt("LevelsUnlocked"), 3);
    EXPECT_EQ(store->GetInt("SessionCount"), 1);
}

TEST(AdsFlow, NoFillAnywhereTheOfferRunsOutToTheFailedPageAndTheRetry) {
    ScratchDir dir;
    const auto prefs = dir / "no-fill.sqlite";
    {
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("LevelsUnlocked", 2);
    }
    const auto script = dir.Write("flow.json", std::string("[") + kIntoMissionTwo + R"(
        {"at": 10.0, "call": "FPSPlayer.ApplyDamage", "arg": 1000.5},
        {"at": 10.5, "press": "MissionCanvas/SavePopUp/VideoButton"},
        {"at": 20.0, "press": "PageCanvas/Buttons/RetryButton"},
        {"at": 27.0, "print": "GameManager.SelectedLevel"}])");
    const auto run = RunGame({"--headless", "--prefs", prefs.string(), "--script", script.string(), "--ads",
                              EnvFile("no-fill.json"), "--seconds", "28"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("---- MenuWatchVideo Click")) << run.output;
    EXPECT_EQ(Count(run.output, "ad card:"), 0) << "no network had anything to show\n" << run.output;
    EXPECT_TRUE(run.Logged("show failed")) << "the countdown decided\n" << run.output;
    EXPECT_EQ(run.CountLogged("Scene \"LevelFailed\" loaded"), 1) << run.output;
    EXPECT_TRUE(run.Logged("------ Ads not ready to display")) << run.output;
    EXPECT_EQ(run.CountLogged("Scene \"Theme2\" loaded"), 2) << run.output;
    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_EQ(store->GetInt("TotalMoney"), 0);
}

}  // namespace
