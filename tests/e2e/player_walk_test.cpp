// End to end: the real binary walks the player across mission 1's test course with the virtual
// joystick, sprints, jumps down the 6-unit drop and reports the hit points the fall cost.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/prefs/prefs.h"
#include "tests/e2e/run_game.h"

namespace {

using test::RunGame;
using test::ScratchDir;

// The value printed for `target` ("FPSPlayer.hitPoints = 88" -> "88"); empty when it was not printed.
std::string Printed(const std::string& output, const std::string& target) {
    const std::string marker = target + " = ";
    const size_t at = output.rfind(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return output.substr(start, output.find('\n', start) - start);
}

// The course runs along the start point's facing: a finger on the joystick pushes it half way
// (walking), then all the way (sprinting); the jump comes a few units before the 6-unit drop at 22.
constexpr const char* kWalkScript = R"([
  {"at": 0.5, "touch": {"id": 1, "phase": "began", "x": 0.2, "y": 0.8}},
  {"at": 0.55, "touch": {"id": 1, "phase": "moved", "x": 0.2, "y": 0.74}},
  {"at": 2.5, "print": "FPSRigidBodyWalker.canRun"},
  {"at": 2.5, "print": "FPSRigidBodyWalker.moving"},
  {"at": 3.0, "touch": {"id": 1, "phase": "moved", "x": 0.2, "y": 0.68}},
  {"at": 4.0, "print": "FPSRigidBodyWalker.canRun"},
  {"at": 4.8, "call": "InputControl.Jump", "arg": true},
  {"at": 4.9, "call": "InputControl.Jump", "arg": false},
  {"at": 7.0, "touch": {"id": 1, "phase": "ended", "x": 0.2, "y": 0.68}},
  {"at": 8.0, "print": "FPSRigidBodyWalker.grounded"},
  {"at": 8.0, "print": "FPSRigidBodyWalker.fallStartLevel"},
  {"at": 8.0, "print": "Player/Transform.position"},
  {"at": 8.0, "print": "FPSPlayer.hitPoints"},
  {"at": 8.0, "print": "GameManager.Health"}
])";

TEST(PlayerWalk, WalksSprintsAndJumpsDownTheSixUnitDrop) {
    ScratchDir dir;
    const auto prefs = dir / "progress.sqlite";
    {
        auto store = engine::PrefsStore::Open(prefs);
        store->SetInt("SelectedLevel", 1);
        store->SetInt("LevelsUnlocked", 1);
    }
    const auto script = dir.Write("walk.json", kWalkScript);
    const auto run = RunGame({"--headless", "--scene", "Theme1", "--prefs", prefs.string(), "--script",
                              script.string(), "--seconds", "8.2"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_TRUE(run.Logged("FPSRigidBodyWalker.moving = true")) << run.output;
    EXPECT_TRUE(run.Logged("FPSRigidBodyWalker.canRun = false")) << "walking at half stick\n" << run.output;
    EXPECT_TRUE(run.Logged("FPSRigidBodyWalker.canRun = true")) << "sprinting at full stick\n" << run.output;
    EXPECT_EQ(run.CountLogged("jump in"), 1) << run.output;
    EXPECT_EQ(Printed(run.output, "FPSRigidBodyWalker.grounded"), "true") << run.output;

    // Down on the floor of the 6-unit lane: the body's centre 1 above a floor 6 below the start.
    std::istringstream position(Printed(run.output, "Player/Transform.position"));
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(position >> x >> y >> z) << run.output;
    EXPECT_NEAR(y, 1.0f - 6.0f, 0.1f) << run.output;

    // The drop is 6 units; the fall counts from where the body left the ground's reach, a little
    // above the take-off of the jump, so it costs a little more than the 12 of a 6-unit fall.
    const float hitPoints = std::stof(Printed(run.output, "FPSPlayer.hitPoints"));
    EXPECT_GE(100.0f - hitPoints, 12.0f - 0.5f) << run.output;
    EXPECT_LE(100.0f - hitPoints, 12.0f + 2.5f) << run.output;
    EXPECT_EQ(Printed(run.output, "GameManager.Health"), std::to_string(static_cast<int>(hitPoints)))
        << "the HUD figure";
    EXPECT_FALSE(run.Logged("Scene \"LevelFailed\" loaded"));
}

}  // namespace
