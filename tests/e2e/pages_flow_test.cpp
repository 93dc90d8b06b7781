// End to end: the pages between missions, driven by presses on their buttons as a player makes them.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

TEST(PagesFlow, TheFirstSceneHandsOverToTheMenuAfterThreeSecondsAndWritesOnlyTheStartCount) {
    ScratchDir dir;
    const auto prefs = dir / "fresh.sqlite";
    const auto script = dir.Write("watch.json", R"([{"at": 2.9, "print": "AdManager.SessionCount"},
                                                    {"at": 3.2, "print": "Menu.StoryTextMessge"}])");
    const auto run =
        RunGame({"--headless", "--prefs", prefs.string(), "--script", script.string(), "--seconds", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Counted at the start, still on the first scene at 2.9 s, then the hand-over.
    const size_t counted = run.output.find("AdManager.SessionCount = 0");
    const size_t handOver = run.output.find("------- LoadFirst scene");
    ASSERT_NE(counted, std::string::npos) << run.output;
    ASSERT_NE(handOver, std::string::npos) << run.output;
    EXPECT_LT(counted, handOver);
    EXPECT_EQ(run.output.find("Scene \"Menu\" loaded"), run.output.find("Scene \"Menu\" loaded", handOver));
    EXPECT_TRUE(run.Logged("Scene \"Menu\" loaded")) << run.output;
    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_FALSE(store->HasKey("SelectedLevel"));
    EXPECT_EQ(store->GetInt("SessionCount"), 1);
    EXPECT_EQ(store->GetString("StoryShown"), "true");
}

}  // namespace
