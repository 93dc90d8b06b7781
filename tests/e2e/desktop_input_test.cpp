// End to end: the desktop's keys and the script's named buttons reach the player in mission 1 the
// way a keyboard and mouse do: the table's fire button fires, W walks, Shift sprints, C crouches
// from its press.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

// Mission 1 played headless for four seconds with `steps`.
test::GameRun PlayMissionOne(const std::string& steps) {
    ScratchDir dir;
    const auto prefs = dir / "progress.sqlite";
    {
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("SelectedLevel", 1);
        store->SetInt("LevelsUnlocked", 1);
    }
    const auto script = dir.Write("steps.json", "[" + steps + "]");
    return RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script", script.string(),
                    "--seconds", "4"});
}

// Every value printed for `target`, in order.
std::vector<int> PrintedInts(const std::string& output, const std::string& target) {
    std::vector<int> values;
    const std::string marker = target + " = ";
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
        values.push_back(std::stoi(output.substr(at + marker.size())));
    return values;
}

TEST(DesktopInput, TheScriptsFireButtonFiresTheWeaponInHand) {
    const auto run = PlayMissionOne(R"({"at": 1.0, "print": "WeaponBehavior.bulletsLeft"},
                                       {"at": 1.0, "button": "Fire", "down": true},
                                       {"at": 1.5, "button": "Fire", "down": false},
                                       {"at": 2.0, "print": "WeaponBehavior.bulletsLeft"},
                                       {"at": 3.0, "print": "WeaponBehavior.bulletsLeft"})");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int> left = PrintedInts(run.output, "WeaponBehavior.bulletsLeft");
    ASSERT_EQ(left.size(), 3u) << run.output;
    EXPECT_LT(left[1], left[0] - 2) << "a half-second burst\n" << run.output;
    EXPECT_EQ(left[2], left[1]) << "the release stops it";
}

// The lines a run printed for script targets ("Type.member = value"), in order.
std::vector<std::string> PrintedLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t info = line.find("[info] ");
        if (info == std::string::npos || line.find(" = ") == std::string::npos) continue;
        const std::string message = line.substr(info + 7);
        if (message.find('.') < message.find(' ')) lines.push_back(message);
    }
    return lines;
}

// The pause hides the touch HUD with its joystick and look pad: at rest while hidden, not missing.
// Paused as the pause button does it, so the touch path keeps reading them throughout.
TEST(DesktopInput, PausingAndResumingLogNoError) {
    const auto run = PlayMissionOne(R"({"at": 1.0, "call": "GameManager.PauseGame", "arg": true},
                                       {"at": 1.5, "print": "InputControl.mobileControls"},
                                       {"at": 2.0, "call": "GameManager.PauseGame", "arg": false},
                                       {"at": 2.5, "print": "InputControl.mobileControls"})");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(PrintedLines(run.output), (std::vector<std::string>{"InputControl.mobileControls = true",
                                                                  "InputControl.mobileControls = true"}));
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}

struct KeysCase {
    const char* what;
    const char* steps;
    std::vector<std::string> printed;  // the "print" steps' lines, in order
};

void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.what;
}

class DesktopKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(DesktopKeys, ReachThePlayer) {
    const KeysCase& c = GetParam();
    const auto run = PlayMissionOne(c.steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(PrintedLines(run.output), c.printed) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    E2E, DesktopKeys,
    ::testing::Values(KeysCase{"w_walks_shift_sprints",
                               R"({"at": 0.5, "key": "W", "down": true},
                    {"at": 2.0, "print": "FPSRigidBodyWalker.moving"},
                    {"at": 2.0, "print": "FPSRigidBodyWalker.canRun"},
                    {"at": 2.0, "print": "InputControl.sprintHold"},
                    {"at": 2.1, "key": "Left Shift", "down": true},
                    {"at": 3.5, "print": "FPSRigidBodyWalker.canRun"})",
                               {"FPSRigidBodyWalker.moving = true", "FPSRigidBodyWalker.canRun = false",
                                "InputControl.sprintHold = false", "FPSRigidBodyWalker.canRun = true"}},
                      // The key holds the crouch from its press, as the desktop path reads it.
                      KeysCase{"c_crouches_on_its_press",
                               R"({"at": 1.0, "key": "C", "down": true},
                    {"at": 1.1, "print": "FPSRigidBodyWalker.crouched"},
                    {"at": 2.0, "key": "C", "down": false},
                    {"at": 2.1, "print": "InputControl.crouchHold"})",
                               {"FPSRigidBodyWalker.crouched = true", "InputControl.crouchHold = false"}}));

}  // namespace
