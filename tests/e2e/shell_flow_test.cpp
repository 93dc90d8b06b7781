// End to end: the back key opens and closes the exit dialog, and "yes" ends the run.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace {

TEST(ShellFlow, BackKeyTogglesTheExitDialogAndYesEndsTheRun) {
    test::ScratchDir dir;
    const auto script = dir.Write("exit.json", R"([
        {"at": 0.2, "key": "Escape", "down": true}, {"at": 0.25, "key": "Escape", "down": false},
        {"at": 0.3, "print": "ExitPageHandler.IsExitPageOpened"},
        {"at": 0.4, "key": "Escape", "down": true}, {"at": 0.45, "key": "Escape", "down": false},
        {"at": 0.5, "print": "ExitPageHandler.IsExitPageOpened"},
        {"at": 0.6, "key": "Escape", "down": true}, {"at": 0.65, "key": "Escape", "down": false},
        {"at": 0.8, "call": "ExitPageHandler.YesClick"},
        {"at": 5.0, "print": "ExitPageHandler.IsExitPageOpened"}])");
    const auto run = test::RunGame({"--headless", "--scene", "Menu", "--prefs", (dir / "p.sqlite").string(), "--script",
                                    script.string(), "--seconds", "10"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.CountLogged("ExitPageHandler.IsExitPageOpened = true"), 1) << run.output;
    EXPECT_EQ(run.CountLogged("ExitPageHandler.IsExitPageOpened = false"), 1) << "the run ended at yes\n" << run.output;
}

}  // namespace
