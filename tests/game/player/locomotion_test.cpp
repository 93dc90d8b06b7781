// Locomotion on the build's Player prefab: the body walks, sprints, jumps, falls, meets walls and
// slopes, crouches under ceilings and stops for the dead and the paused, all through Bullet.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::Vector3;
using test::Box;
using test::Floor;
using test::PlayerRun;

// A floor the body glides on when it moves, so that its speed is the speed the walker asks for.
nlohmann::json SlickFloor() {
    // Works on a copy of the plain floor. Index 0 is the BoxCollider, the one component that Box()
    // puts in the list, so a component added ahead of it there would receive the material instead.
    nlohmann::json floor = Floor();
    floor["components"][0]["material"] = {{"dynamicFriction", 0}, {"staticFriction", 0}};
    return floor;
}

// ---------------------------------------------------------------------------------------------
// Walking speeds

struct SpeedCase {
    const char* what;
    float x, y;
    float expected;  // units per second
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name for a failing
// case; without it the struct would be shown as raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.what;
}

class WalkSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(WalkSpeed, SettlesAtTheWalkSpeedScaledByDirection) {
    const SpeedCase& c = GetParam();
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {SlickFloor()}}));
    run.Stick(c.x, c.y);
    run.h().Simulate(1.0f);
    EXPECT_NEAR(run.HorizontalSpeed(), c.expected, 0.08f);
    // Guards the forward case: at 0.8 the stick must stay below the push that starts a sprint, or
    // the speed would no longer be a walking speed.
    EXPECT_FALSE(run.walker().sprint.canRun) << "walking, not sprinting";
}

// The expected speeds start from a walk speed of 4. Forward is 4 × 0.8 = 3.2, backward 4 × 0.6 =
// 2.4 and strafing 4 × 0.8 = 3.2. On the diagonal each axis becomes 0.7071 × 0.7071 = 0.5, a
// vector of length 0.7071, which gives about 2.83.
INSTANTIATE_TEST_SUITE_P(
    Locomotion, WalkSpeed,
    ::testing::Values(SpeedCase{"forward", 0.0f, 0.8f, 3.2f},  // 0.8 of the stick, under the sprint mark
                      SpeedCase{"backward", 0.0f, -1.0f, 4.0f * 0.6f},
                      SpeedCase{"strafe", 1.0f, 0.0f, 4.0f * 0.8f},
                      // Both axes above 0.5: the input is scaled by 0.7071, so a full diagonal push
                      // (0.707, 0.707) walks at 0.7071 of the walk speed instead of the full speed.
                      SpeedCase{"diagonal", 0.7071f, 0.7071f, 4.0f * 0.7071f}));

TEST(Locomotion, WalkingBackwardSlowsToSixtyPercentOverAboutPointFourSeconds) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {SlickFloor()}}));
    run.Stick(0.0f, -1.0f);
    run.h().Simulate(0.2f);
    // Halfway through the slowdown: an even fall from 1 to 0.6 in 0.4 s would stand at 0.8 here,
    // so a factor that jumped straight to 0.6 fails.
    EXPECT_GT(run.walker().speeds.speedAmtY, 0.7f);
    run.h().Simulate(0.25f);
    // At 0.45 s the factor must have come to rest on 0.6 itself, neither still easing nor past it.
    EXPECT_FLOAT_EQ(run.walker().speeds.speedAmtY, 0.6f);
}

// ---------------------------------------------------------------------------------------------
// Sprinting and stamina

TEST(Locomotion, SprintRunsOnFiveSecondsOfStaminaThenCatchesBreathOnceAndRefillsThreeSecondsLater) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    const engine::AssetPath breath = run.player().sounds.catchBreath;
    // The sound counts below compare clips with this path, so they would prove nothing if the
    // prefab named no clip.
    ASSERT_FALSE(breath.empty());
    // Read before the stick moves, so that the five seconds are counted from the push and not from
    // the end of the first simulated second.
    const float pushed = engine::Time::time();
    run.Stick(0.0f, 1.0f);  // full forward on the virtual joystick sprints
    run.h().Simulate(1.0f);
    ASSERT_TRUE(run.walker().sprint.canRun);
    EXPECT_GT(run.HorizontalSpeed(), 8.5f);

    // At 60 frames a second the limit of 600 is ten seconds, twice the expected sprint, so a
    // sprint that never ends fails here instead of hanging the test.
    ASSERT_TRUE(run.h().StepUntil([&] { return !run.walker().sprint.canRun; }, 600));
    EXPECT_NEAR(engine::Time::time() - pushed, 5.0f, 0.1f) << "five seconds of sprint";
    EXPECT_LE(run.walker().stamina(), 0.0f);
    EXPECT_FALSE(run.walker().sprint.sprintActive);

    // The refill is due 3 s after the sprint stopped. This check falls at 2.5 s, and the 0.7 s
    // that follow bring it to 3.2 s, so the two checks lie on either side of the moment.
    run.h().Simulate(2.5f);  // still pushing forward: walking, out of breath
    EXPECT_FALSE(run.walker().sprint.canRun);
    EXPECT_LE(run.walker().stamina(), 0.0f) << "no slow refill while exhausted";
    EXPECT_EQ(run.PlayedAt(breath), 1);
    run.h().Simulate(0.7f);
    EXPECT_FLOAT_EQ(run.walker().stamina(), 5.0f) << "full at once 3 s after the sprint stopped";
    // Still one: the refill must not play the breath again, although the stick has been held
    // forward all along.
    EXPECT_EQ(run.PlayedAt(breath), 1);
}

TEST(Locomotion, FiringWhileSprintingEndsTheSprintAndSprintingEndsAiming) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Written straight into the player's state, so the test needs neither the aim button nor the
    // time a weapon takes to come up.
    game::FPSPlayerProbe::zoomed(run.player()) = true;
    run.Stick(0.0f, 1.0f);
    run.h().Simulate(0.3f);
    ASSERT_TRUE(run.walker().sprint.canRun);
    EXPECT_FALSE(game::FPSPlayerProbe::zoomed(run.player())) << "sprinting ends aiming";

    // The stick stays fully forward while the trigger is held, so the shot alone has to end the
    // sprint.
    run.input().Fire(true);
    run.h().Simulate(0.1f);
    EXPECT_FALSE(run.walker().sprint.sprintActive);
    EXPECT_FALSE(run.walker().sprint.canRun);
}

// ---------------------------------------------------------------------------------------------
// Jumping

TEST(Locomotion, AJumpLeavesTheGroundAtTheSpeedThatReachesItsHeight) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // 4 / (1 + 0.12) for a 2-unit capsule: the stored apex height.
    EXPECT_NEAR(run.walker().speeds.jumpSpeed, 3.5714f, 1e-3f);
    run.input().Jump(true);
    // Stops on the first frame with the flag set, because the take-off speed can only be read
    // then. Gravity takes 9.81 / 60 = 0.16 off it in a single frame, far more than the tolerance
    // of 0.02 below.
    ASSERT_TRUE(run.h().StepUntil([&] { return run.walker().airborne.jumping; }, 60));
    // √(2 × 3.57 × 9.81)
    EXPECT_NEAR(run.Velocity().y, 8.37f, 0.02f);
    // The walker's log lines serve as the record of jumps: one press must give one entry, even
    // though the button is still held.
    EXPECT_EQ(run.h().log().Count("jump in"), 1);
    EXPECT_TRUE(run.h().log().Contains("jumppress True"));
}

TEST(Locomotion, HoldingJumpJumpsAgainOnlyOncePointThreeFiveSecondsHavePassedSinceTheLanding) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.input().Jump(true);  // and never released
    ASSERT_TRUE(run.h().StepUntil([&] { return run.walker().airborne.jumping; }, 60));
    // A flight at 8.37 lasts about 2 × 8.37 / 9.81 = 1.7 s, or 102 frames, so the limit of 120
    // leaves only a small margin. A higher jump would need a longer wait.
    ASSERT_TRUE(run.h().StepUntil([&] { return !run.walker().airborne.jumping; }, 120)) << "landed";
    ASSERT_TRUE(run.h().StepUntil([&] { return run.walker().airborne.jumping; }, 120)) << "jumped again";
    // Both times are the walker's own, so the gap does not depend on when the test happened to
    // look. The upper bound allows 0.05 s, three frames, beyond the pause.
    const float gap = run.walker().airborne.jumpTimer - run.walker().airborne.landStartTime;
    EXPECT_GT(gap, 0.35f);
    EXPECT_LT(gap, 0.35f + 0.05f);
    EXPECT_EQ(run.h().log().Count("jump in"), 2);
}

TEST(Locomotion, AimingRefusesTheJumpUnlessTheWeaponAllowsIt) {
    for (const bool canJumpZoom : {false, true}) {
        SCOPED_TRACE(canJumpZoom ? "canJumpZoom" : "no canJumpZoom");
        // Each pass builds a new mission, so the jump count in the log starts again from zero.
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        // weapon() is a cast of this same pointer and gives null when there is no weapon, so the
        // weapon has to be there before its settings are touched.
        ASSERT_TRUE(run.player().CurrentWeapon());
        game::WeaponProbe::feel(run.weapon()).canJumpZoom = canJumpZoom;
        game::FPSPlayerProbe::zoomed(run.player()) = true;
        run.input().Jump(true);
        run.h().Simulate(0.5f);
        EXPECT_EQ(run.h().log().Count("jump in"), canJumpZoom ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Falling

struct FallCase {
    const char* what;
    // Distance in units from the feet down to the floor at the moment of release.
    float drop;
    bool water;
    // Hit points the landing is expected to take from the full 100.
    float damage;
};

void PrintTo(const FallCase& c, std::ostream* os) {
    *os << c.what;
}

class Fall : public ::testing::TestWithParam<FallCase> {};

// Sets the body in the air, waits for the walker to notice the fall and then the landing, and
// compares hit points, HUD and sound. The expected damage allows 0.5 either way, a quarter of a
// unit of depth at 2 points per unit.
TEST_P(Fall, HurtsOnlyBeyondFiveAndAHalfUnitsAndNeverIntoWater) {
    const FallCase& c = GetParam();
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Read while the body stands on the floor after Load(), since the check is on the sound
    // belonging to this floor.
    const engine::AssetPath land = run.walker().airborne.landfx;
    ASSERT_FALSE(land.empty()) << "the floor's landing sound";
    // The body is let go with its feet `drop` above the floor.
    run.body().SetPosition({0.0f, 1.0f + c.drop, 0.0f});
    // The fall has to begin at rest, or leftover speed would alter the flight.
    run.body().SetVelocity(Vector3(0.0f));
    // Falling must be seen to begin first. Otherwise the later wait for its end would be met at
    // once, with the body still in the air.
    ASSERT_TRUE(run.h().StepUntil([&] { return run.walker().airborne.falling; }, 30));
    if (c.water)
        run.walker().surroundings.inWater = true;  // as a water zone keeps it while the body is in it
    ASSERT_TRUE(run.h().StepUntil([&] { return !run.walker().airborne.falling; }, 300)) << "landed";
    run.h().Step(2);
    EXPECT_NEAR(100.0f - game::FPSPlayerProbe::hitPoints(run.player()), c.damage, 0.5f);
    // The HUD holds a whole number, so the hit points are cut down before comparing: 87.9 would
    // show as 87.
    EXPECT_EQ(run.gm().Health, static_cast<int>(game::FPSPlayerProbe::hitPoints(run.player())))
        << "the HUD shows it";
    EXPECT_EQ(run.PlayedAt(land), c.water ? 0 : 1) << "a fall deeper than 2 is heard, except in water";
}

// Damage is 2 per unit over the whole depth, not just the part beyond 5.5: 6 units cost 12 and 10
// cost 20. Five units cost nothing yet are still heard, which keeps the two thresholds apart.
INSTANTIATE_TEST_SUITE_P(Locomotion, Fall,
                         ::testing::Values(FallCase{"five_units", 5.0f, false, 0.0f},
                                           FallCase{"six_units", 6.0f, false, 12.0f},
                                           FallCase{"ten_units", 10.0f, false, 20.0f},
                                           FallCase{"ten_units_into_water", 10.0f, true, 0.0f}));

TEST(Locomotion, FallingDamageIsTheDepthTimesTheMultiplier) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Called directly, without a fall, so the arithmetic is exact: 100 − 6 × 2 = 88. With the
    // multiplier at zero the second call must leave the 88 as it is.
    run.walker().CalculateFallingDamage(6.0f);
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(run.player()), 88.0f);
    run.walker().airborne.fallDamageMultiplier = 0.0f;
    run.walker().CalculateFallingDamage(6.0f);
    EXPECT_FLOAT_EQ(game::FPSPlayerProbe::hitPoints(run.player()), 88.0f);
}

// ---------------------------------------------------------------------------------------------
// Walls and slopes

TEST(Locomotion, AWallAheadStopsForwardInputAtOnceButLetsTheBodyBackAway) {
    PlayerRun run;
    // The wall's face is 0.6 ahead of the body's centre: 0.1 beyond the capsule.
    ASSERT_TRUE(run.Load({.geometry = {Floor(), Box("Wall", {0.0f, 1.5f, 1.1f}, {6.0f, 3.0f, 1.0f})}}));
    run.Stick(0.0f, 0.8f);
    run.h().Simulate(0.5f);
    // Compared with exact zero: input that was merely fading out would still press the body
    // against the wall.
    EXPECT_EQ(run.walker().speeds.inputY, 0.0f);
    EXPECT_EQ(run.walker().speeds.inputYSmoothed, 0.0f) << "not eased: stopped at once";
    EXPECT_LT(run.Position().z, 0.2f);
    // The stick goes straight from forward to back, so the block on forward input must not hold
    // the opposite direction.
    run.Stick(0.0f, -0.8f);
    run.h().Simulate(0.5f);
    EXPECT_LT(run.Position().z, -0.5f);
}

TEST(Locomotion, ASlopeOfFortyFiveDegreesCannotBeWalkedUpButCanBeWalkedDown) {
    PlayerRun run;
    // A 45° ramp rising toward +z; the body stands on it, 2 units up.
    const nlohmann::json ramp = Box("Ramp", {0.0f, -0.35f, 0.35f}, {6.0f, 1.0f, 12.0f}, {-45.0f, 0.0f, 0.0f});
    // The ramp's upper face runs through the origin, so its height equals z: 2 at z = 2. The feet
    // start at 2.3, just clear of it, and the body drops on while Load() settles it. The floor at
    // −6 lies below the ramp's lower end.
    ASSERT_TRUE(run.Load({.geometry = {Floor(-6.0f), ramp}, .start = {0.0f, 3.3f, 2.0f}}));
    const float height = run.Position().y;
    run.Stick(0.0f, 0.8f);
    run.h().Simulate(1.5f);
    // The 0.2 leaves room for small shifts on the slope; a body that could climb would gain far
    // more in 1.5 s.
    EXPECT_LT(run.Position().y, height + 0.2f) << "up the slope";
    run.Stick(0.0f, -0.8f);
    run.h().Simulate(1.0f);
    EXPECT_LT(run.Position().y, height - 1.0f) << "down the slope";
}

TEST(Locomotion, AThirtyDegreeSlopeIsWalkedUp) {
    PlayerRun run;
    // The upper face meets the floor near z = 2.3 and ends about 3.5 up. The body's centre starts
    // at height 1, so passing 2.0 takes a real climb of a unit.
    const nlohmann::json ramp = Box("Ramp", {0.0f, 1.25f, 5.0f}, {6.0f, 0.5f, 8.0f}, {-30.0f, 0.0f, 0.0f});
    ASSERT_TRUE(run.Load({.geometry = {Floor(), ramp}}));
    run.Stick(0.0f, 0.8f);
    run.h().Simulate(2.0f);
    EXPECT_GT(run.Position().y, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Posture

TEST(Locomotion, StandingUpUnderALowCeilingIsRefusedUntilThereIsRoom) {
    PlayerRun run;
    // A ceiling 1.6 above the floor, from z 2 to z 8.
    ASSERT_TRUE(run.Load({.geometry = {Floor(), Box("Ceiling", {0.0f, 1.85f, 5.0f}, {6.0f, 0.5f, 6.0f})}}));
    run.input().Crouch();
    run.h().Simulate(1.0f);  // posture changes wait for the scene to settle
    ASSERT_TRUE(run.walker().posture.crouched);
    EXPECT_NEAR(run.walker().capsule->height(), run.walker().posture.crouchingCapsuleHeight, 1e-4f);

    run.Stick(0.0f, 0.8f);
    // z = 5 is the middle of the ceiling, with 3 units of it both ahead and behind, so there is no
    // edge close enough to stand up beside.
    ASSERT_TRUE(run.h().StepUntil([&] { return run.Position().z > 5.0f; }, 600)) << "crawled in";
    run.Stick(0.0f, 0.0f);
    run.h().Simulate(0.3f);
    run.input().Crouch();
    run.h().Simulate(0.5f);
    EXPECT_TRUE(run.walker().posture.crouched);
    // The refusal has to leave the input's crouch state set as well, since the next Crouch() in
    // the open is expected to stand the body up.
    EXPECT_TRUE(run.input().crouchHold);
    EXPECT_NEAR(run.walker().capsule->height(), run.walker().posture.crouchingCapsuleHeight, 1e-4f);
    EXPECT_LT(run.Position().y, 1.0f) << "still low";

    run.Stick(0.0f, 0.8f);
    // The ceiling ends at z = 8; 1.5 further on no part of the capsule is under it.
    ASSERT_TRUE(run.h().StepUntil([&] { return run.Position().z > 9.5f; }, 600)) << "out in the open";
    run.Stick(0.0f, 0.0f);
    run.input().Crouch();
    run.h().Simulate(0.6f);
    EXPECT_FALSE(run.walker().posture.crouched);
    EXPECT_NEAR(run.walker().capsule->height(), 2.0f, 1e-4f);
}

TEST(Locomotion, LeaningReachesOutOnlyWhereTheHeadHasRoom) {
    PlayerRun run;
    // A wall 0.6 to the body's left; open space to its right.
    ASSERT_TRUE(run.Load({.geometry = {Floor(), Box("Wall", {-1.1f, 1.5f, 0.0f}, {1.0f, 3.0f, 6.0f})}}));
    run.h().Simulate(0.5f);  // leaning waits for the scene to settle
    // The wall leaves 0.1 beside the capsule, too little for a lean of 0.75, so the left lean must
    // stay at 0 while the right one reaches its full amount.
    for (const auto& [button, lean] : {std::pair{"Lean Right", 0.75f}, std::pair{"Lean Left", 0.0f}}) {
        SCOPED_TRACE(button);
        run.inputSystem().NamedButtonEvent(button, true);
        run.h().Simulate(0.6f);
        EXPECT_FLOAT_EQ(run.walker().lean.leanAmt, lean);
        EXPECT_NEAR(run.walker().lean.leanPos, lean, 0.02f) << "eased there";
        // The collider for the leaning head may be on only during a lean; left on, it would go on
        // meeting walls the body itself clears.
        EXPECT_EQ(run.walker().leanCol->enabled(), lean != 0.0f);
        run.inputSystem().NamedButtonEvent(button, false);
        // Lets the body come upright again, so the next button starts from a lean of zero.
        run.h().Simulate(0.6f);
        EXPECT_EQ(run.walker().lean.leanAmt, 0.0f);
    }
}

TEST(Locomotion, AHeldBreathDrownsThenHurtsEveryOnePointSevenFiveSecondsAndSurfacingGasps) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::FPSRigidBodyWalker& w = run.walker();
    w.surroundings.holdBreathDuration = 3.0f;  // as a water zone's diver: under since now
    w.surroundings.holdingBreath = true;
    w.surroundings.diveStartTime = engine::Time::time();
    // With 3 s of breath drowning starts at 2 s, and the checks at 1.9 s and 2.1 s enclose it.
    run.h().Simulate(1.9f);
    EXPECT_FALSE(w.surroundings.drowning);
    run.h().Simulate(0.2f);
    EXPECT_TRUE(w.surroundings.drowning) << "two thirds of the breath";
    // Now at 3.1 s, just past the end of the breath: one tick of 7 leaves 93. Another 1.75 s makes
    // 4.85 s, enough for the second tick, 86, and too early for a third.
    run.h().Simulate(1.0f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.player()), 93.0f) << "out of breath: the first tick";
    run.h().Simulate(1.75f);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.player()), 86.0f);
    w.surroundings.holdingBreath = false;
    run.h().Step(2);
    EXPECT_FALSE(w.surroundings.drowning);
    EXPECT_EQ(run.PlayedAt(run.player().sounds.gasp), 1);
}

// ---------------------------------------------------------------------------------------------
// When the body does not move

TEST(Locomotion, WithExactlyOneHitPointTheBodyIgnoresTheStick) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Exactly 1 is the value under test. The stick stays pushed throughout, so the change to 1.5
    // is all that can set the body moving later.
    game::FPSPlayerProbe::hitPoints(run.player()) = 1.0f;
    run.Stick(0.0f, 0.8f);
    run.h().Simulate(1.0f);
    EXPECT_LT(std::fabs(run.Position().z), 0.01f);
    game::FPSPlayerProbe::hitPoints(run.player()) = 1.5f;
    run.h().Simulate(0.5f);
    EXPECT_GT(run.Position().z, 0.5f) << "more than 1 hit point moves again";
}

TEST(Locomotion, NothingMovesWhileTheGameIsPaused) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.Stick(0.0f, 0.8f);
    run.h().Simulate(0.5f);
    engine::Time::SetTimeScale(0.0f);
    const Vector3 before = run.Position();
    run.h().Simulate(1.0f);
    // Exact equality, because even a small drift would show that something still moves the body at
    // time scale zero.
    EXPECT_EQ(run.Position(), before);
    // The time scale is global and must be put back for the tests that follow. The check above is
    // an EXPECT, so a failure there does not skip this line.
    engine::Time::SetTimeScale(1.0f);
    run.h().Simulate(0.2f);
    EXPECT_GT(run.Position().z, before.z + 0.3f);
}

TEST(Locomotion, AfterTheFinalDeathTheCameraTargetSinksToTheProneHeight) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.Stick(0.0f, 0.8f);
    // No frame runs between the push on the stick and the fatal damage, so movement found at the
    // end would have to come from after the death.
    run.player().ApplyDamage(150.0f);
    run.gm().LetHimDie();
    run.h().Simulate(0.6f);
    // Compared exactly, since midPos is the height the camera aims for and has to be the prone
    // height itself, not a value on the way there.
    EXPECT_EQ(run.walker().posture.midPos, run.walker().posture.proneCamHeight);
    EXPECT_LT(run.walker().capsule->height(), run.walker().posture.crouchingCapsuleHeight);
    EXPECT_LT(std::fabs(run.Position().z), 0.05f) << "the dead do not walk";
}

}  // namespace
