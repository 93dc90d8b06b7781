// End to end: the real binary plays the proving ground's water tank and wave arena with the desktop
// keys: up the ramp and over the rim into the water (swimming), a dive with the view pitched down
// (breath held, then drowning hurts), and the arena's first wave let out after its warm-up once the
// player walks over its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/run_game.h"

namespace {

using test::AllPrinted;
using test::RunGame;
using test::ScratchDir;

test::GameRun Play(const std::string& name, const std::string& script, float seconds) {
    ScratchDir dir;
    const auto path = dir.Write(name + ".json", script);
    return RunGame({"--headless", "--scene", "ProvingGround", "--prefs", (dir / "prefs.sqlite").string(),
                    "--script", path.string(), "--seconds", std::to_string(seconds)});
}

TEST(ProvingGroundWater, UpTheRampIntoTheTankThenADiveUntilTheWaterHurts) {
    // The ramp rises to the player's left: A walks up it, over the rim and down into the water.
    const auto swim = Play("swim", R"([
      {"at": 0.5, "set": "Player/Transform.position", "value": [3815.9, 1, -15.6]},
      {"at": 0.6, "print": "FPSRigidBodyWalker.inWater"},
      {"at": 1.0, "key": "A", "down": true},
      {"at": 5.5, "key": "A", "down": false},
      {"at": 6.0, "print": "FPSRigidBodyWalker.swimming"},
      {"at": 6.0, "print": "FPSRigidBodyWalker.holdingBreath"},
      {"at": 6.0, "set": "SmoothMouseLook.rotationY", "value": -80},
      {"at": 6.0, "key": "W", "down": true},
      {"at": 7.5, "key": "W", "down": false},
      {"at": 8.0, "print": "FPSRigidBodyWalker.holdingBreath"},
      {"at": 8.0, "print": "CameraControl.viewUnderwater"},
      {"at": 8.0, "print": "FPSPlayer.hitPoints"},
      {"at": 27.0, "print": "FPSRigidBodyWalker.drowning"},
      {"at": 27.0, "print": "FPSPlayer.hitPoints"}])",
                           27.1f);
    ASSERT_EQ(swim.exitCode, 0) << swim.output;
    EXPECT_EQ(AllPrinted(swim.output, "FPSRigidBodyWalker.inWater"), std::vector<std::string>{"false"});
    EXPECT_EQ(AllPrinted(swim.output, "FPSRigidBodyWalker.swimming"), std::vector<std::string>{"true"})
        << swim.output;
    EXPECT_EQ(AllPrinted(swim.output, "FPSRigidBodyWalker.holdingBreath"),
              (std::vector<std::string>{"false", "true"}))
        << "afloat with the head out, then under\n"
        << swim.output;
    EXPECT_EQ(AllPrinted(swim.output, "CameraControl.viewUnderwater"), std::vector<std::string>{"true"});
    EXPECT_EQ(AllPrinted(swim.output, "FPSRigidBodyWalker.drowning"), std::vector<std::string>{"true"});
    const auto health = AllPrinted(swim.output, "FPSPlayer.hitPoints");
    ASSERT_EQ(health.size(), 2u) << swim.output;
    EXPECT_LT(std::stof(health[1]), std::stof(health[0])) << "past the breath, the water hurts";
}

TEST(ProvingGroundWater, TheArenaLetsItsFirstWaveOutAfterTheWarmUp) {
    const std::string west = "Levels/Level20/ProvingGround/WaveArena/SpawnerWest/NPCSpawner.spawnedNpcAmt";
    const auto arena = Play("arena", R"([
      {"at": 0.5, "set": "Player/Transform.position", "value": [3800, 1, -47]},
      {"at": 0.5, "set": "FPSPlayer.invulnerable", "value": true},
      {"at": 1.0, "key": "W", "down": true},
      {"at": 1.8, "key": "W", "down": false},
      {"at": 10.8, "print": ")" + west + R"("},
      {"at": 13.5, "print": ")" + west + R"("}])",
                            13.6f);
    ASSERT_EQ(arena.exitCode, 0) << arena.output;
    EXPECT_EQ(AllPrinted(arena.output, west), (std::vector<std::string>{"0", "1"}))
        << "the warm-up runs 10 s from the crossing of the line, then one alien of wave 1\n"
        << arena.output;
}

}  // namespace
