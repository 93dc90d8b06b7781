// Climbing aids: a ladder climbed to the top and stepped off (with the jump held back after it), and
// a ledge that lifts the player once until its re-arming volume is entered.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/world/climbing.h"
#include "tests/game/player/player_fixture.h"

namespace {

using engine::Vector3;
using nlohmann::json;
using test::PlayerRun;

json Volume(const std::string& name, Vector3 at, Vector3 size, json component) {
    return {
        {"name", name},
        {"transform", {{"position", {at.x, at.y, at.z}}}},
        {"components",
         {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}, {"isTrigger", true}}, component}}};
}

// Keys of the desktop path: the jump key held climbs, as the touch path has no held jump.
void Key(PlayerRun& run, const char* key, bool down) {
    run.inputSystem().KeyEvent(key, down);
}

TEST(Ladder, ClimbsToTheTopStepsOffAndHoldsTheNextJumpBack) {
    PlayerRun run;
    // A tower 4 high whose face is at z = 3, the ladder volume against it.
    ASSERT_TRUE(run.Load({.geometry = {test::Floor(), test::Box("Tower", {0, 2, 4}, {4, 4, 2}),
                                       Volume("Ladder", {0, 2.3f, 2.6f}, {1.5f, 4.6f, 0.8f},
                                              {{"type", "Ladder"}, {"playClimbingAudio", false}})}}));
    game::FPSRigidBodyWalker& walker = run.walker();
    Key(run, "W", true);
    ASSERT_TRUE(run.h().StepUntil([&] { return walker.surroundings.climbing; }, 180))
        << "walking into the ladder puts the walker into climbing";
    EXPECT_TRUE(walker.surroundings.noClimbingSfx) << "playClimbingAudio off silences the steps";
    // The jump control climbs; then forward carries the body over the top.
    Key(run, "W", false);
    Key(run, "Space", true);
    ASSERT_TRUE(run.h().StepUntil([&] { return run.Position().y > 5.2f; }, 240)) << "climbs to the top";
    EXPECT_TRUE(walker.surroundings.climbing);
    EXPECT_LT(run.Position().z, 3.0f) << "still on the ladder, in front of the face";
    Key(run, "W", true);
    ASSERT_TRUE(run.h().StepUntil([&] { return !walker.surroundings.climbing; }, 240)) << "steps off";
    EXPECT_FALSE(walker.surroundings.noClimbingSfx);
    EXPECT_FALSE(walker.airborne.jumpBtn) << "the held jump control must be let go first";
    Key(run, "W", false);
    run.h().Simulate(0.2f);
    EXPECT_GT(run.Position().z, 3.0f);
    EXPECT_NEAR(run.Position().y, 5.0f, 0.2f) << "standing on the tower top";
    EXPECT_LT(run.Velocity().y, 1.0f) << "no jump while the control is still held";

    // Let go and press at once: still blocked for 0.25 s plus the anti-bunny-hop delay.
    Key(run, "Space", false);
    run.h().Step(1);
    run.Press("Jump");
    run.h().Step(2);
    EXPECT_LT(run.Velocity().y, 1.0f) << "too soon after stepping off";
    run.h().Simulate(0.6f);
    run.Press("Jump");
    EXPECT_GT(run.Velocity().y, 2.0f) << "a fresh press once the block has passed jumps";
}

TEST(EdgeClimbTrigger, LiftsOverTheLedgeOnceUntilReArmed) {
    PlayerRun run;
    ASSERT_TRUE(run.Load(
        {.geometry = {test::Floor(), test::Box("Ledge", {0, 0.75f, 5}, {4, 1.5f, 4}),
                      Volume("Edge", {0, 1, 2.6f}, {2, 2, 0.8f}, {{"type", "EdgeClimbTrigger"}}),
                      Volume("ReArm", {0, 2, 5.5f}, {4, 1, 1},
                             {{"type", "EdgeClimbTriggerActivate"}, {"triggerToActivate", "Edge"}})}}));
    game::FPSRigidBodyWalker& walker = run.walker();
    auto* edge = run.Obj("Edge").GetComponent<engine::BoxCollider>();
    run.Stick(0, 1);
    ASSERT_TRUE(run.h().StepUntil([&] { return walker.surroundings.climbing; }, 180));
    EXPECT_TRUE(walker.surroundings.noClimbingSfx);
    ASSERT_TRUE(run.h().StepUntil([&] { return !edge->enabled(); }, 300)) << "spent on leaving";
    EXPECT_FALSE(walker.surroundings.climbing);
    EXPECT_GT(run.Position().y, 2.3f) << "lifted onto the ledge, whose top is at 1.5";
    EXPECT_GT(run.Position().z, 3.0f);
    ASSERT_TRUE(run.h().StepUntil([&] { return edge->enabled(); }, 180))
        << "walking into the re-arming volume switches the ledge back on";
}

}  // namespace
