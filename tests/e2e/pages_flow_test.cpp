// End to end: the pages between missions, driven by presses on their buttons as a player makes them.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

TEST(PagesFlow, TheFirstSceneHandsOverToTheMenuAfterThreeSecondsAndWritesNoProgress) {
    ScratchDir dir;
    const auto prefs = dir / "fresh.sqlite";
    const auto script = dir.Write("watch.json", R"([{"at": 2.9, "print": "StartupLoader.delay"},
                                                    {"at": 3.2, "print": "Menu.StoryTextMessge"}])");
    const auto run =
        RunGame({"--headless", "--prefs", prefs.string(), "--script", script.string(), "--seconds", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged("StartupLoader.delay = 3")) << "still on the first scene at 2.9 s\n" << run.output;
    EXPECT_TRUE(run.Logged("Scene \"Menu\" loaded")) << run.output;
    auto store = engine::PrefsStore::Open(prefs);
    EXPECT_FALSE(store->HasKey("SelectedLevel"));
    EXPECT_EQ(store->GetString("StoryShown"), "true");
}

}  // namespace
