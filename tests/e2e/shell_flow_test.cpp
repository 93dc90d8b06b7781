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

namespace {

// The frame counter is a developer's readout: a run shows it only when --fps asks, and it lives
// through scene loads from then on.
TEST(ShellFlow, TheFrameCounterShowsOnlyWithTheFpsFlag) {
    test::ScratchDir dir;
    const auto script = dir.Write("fps.json", R"([{"at": 1.0, "print": "FPSHUD.updateInterval"}])");
    auto run = [&](bool fps) {
        std::vector<std::string> args = {"--headless", "--scene", "Start", "--prefs", (dir / "p.sqlite").string(),
                                          "--script", script.string(), "--seconds", "1.5"};
        if (fps) args.push_back("--fps");
        return test::RunGame(args);
    };
    const auto with = run(true);
    EXPECT_EQ(with.exitCode, 0) << with.output;
    EXPECT_TRUE(with.Logged("FPSHUD.updateInterval = 0.5")) << with.output;
    const auto without = run(false);
    EXPECT_EQ(without.exitCode, 1) << "no counter to print without the flag\n" << without.output;
}

}  // namespace
