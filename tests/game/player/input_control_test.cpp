// The input mapping on the build's Player prefab: the touch controls, a gamepad's sticks and the
// input table's named buttons turned into the flags and axes the player's behaviours read.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/touchkit/touchkit.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using test::Floor;
using test::PlayerRun;

// ---------------------------------------------------------------------------------------------
// Sticks

struct DeadzoneCase {
    float deflection;
    float out;
};

class Deadzone : public ::testing::TestWithParam<DeadzoneCase> {};

TEST_P(Deadzone, RisesFromTheEdgeOfTheDeadZoneToOneAtFullDeflection) {
    const DeadzoneCase& c = GetParam();
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.inputSystem().PadAxisEvent("leftx", c.deflection);
    run.h().Step(1);
    // The virtual joystick is at rest: the pad's left stick is all the movement there is.
    EXPECT_NEAR(run.input().moveX, c.out, 1e-5f);
    EXPECT_NEAR(run.input().moveStick().x, c.out, 1e-5f);
}

// The dead zone ends at 0.25, which itself still gives 0, and the rest is stretched to 0..1 as (d
// - 0.25) / 0.75. For 0.625 that is 0.375 / 0.75 = 0.5.
INSTANTIATE_TEST_SUITE_P(InputControl, Deadzone,
                         ::testing::Values(DeadzoneCase{0.2f, 0.0f}, DeadzoneCase{0.25f, 0.0f},
                                           DeadzoneCase{1.0f, 1.0f}, DeadzoneCase{0.625f, 0.5f}));

struct LookCase {
    const char* what;
    float frameTime;
    float deflection;
    float perFrame;
};

// GoogleTest finds this by its name and argument type and prints the case's label in place of raw
// bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.what;
}

class LookAcceleration : public ::testing::TestWithParam<LookCase> {};

// The expected look is the stretched deflection squared, times the frame time over 1/60 s. Full
// deflection gives 1 at 60 frames per second and 1 * 2 = 2 at 30, so the turn per second stays the
// same at either rate.
TEST_P(LookAcceleration, IsQuadraticPerFrameAtSixtyAndScalesWithTheFrameTime) {
    const LookCase& c = GetParam();
    PlayerRun run(c.frameTime);
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Along one axis at a time: the dead zone is radial.
    run.inputSystem().PadAxisEvent("rightx", c.deflection);
    run.h().Step(1);
    EXPECT_NEAR(run.input().lookX, c.perFrame, 1e-4f) << "on top of the touchpad, at rest";
    EXPECT_EQ(run.input().lookY, 0.0f);
    // The first axis returns to rest before the second is pushed; with both out, the radial dead
    // zone would work on their combined length and lookX would not be 0.
    run.inputSystem().PadAxisEvent("rightx", 0.0f);
    run.inputSystem().PadAxisEvent("righty", -c.deflection);  // pushed up: the table inverts it
    run.h().Step(1);
    EXPECT_EQ(run.input().lookX, 0.0f);
    EXPECT_NEAR(run.input().lookY, c.perFrame, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    InputControl, LookAcceleration,
    ::testing::Values(LookCase{"full_at_60_fps", 1.0f / 60.0f, 1.0f, 1.0f},
                      LookCase{"full_at_30_fps", 1.0f / 30.0f, 1.0f, 2.0f},
                      // 0.5 is a third of the way out of the 0.25 dead zone: (1/3)² per frame.
                      LookCase{"half_at_60_fps", 1.0f / 60.0f, 0.5f, 1.0f / 9.0f}));

// The limit is exclusive: 0.85 walks, 0.86 sprints. The cases share one run, so the last one also
// shows that the sprint ends when the stick comes back to 0.5.
TEST(InputControl, TheVirtualJoystickSprintsOnlyPastEightyFivePercentForward) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    for (const auto& [forward, sprint] :
         {std::pair{0.85f, false}, std::pair{0.86f, true}, std::pair{0.5f, false}}) {
        SCOPED_TRACE(forward);
        run.Stick(0.1f, forward);
        run.h().Step(1);
        // The small sideways push comes through whole, although 0.1 would lie inside a pad stick's
        // dead zone.
        EXPECT_FLOAT_EQ(run.input().moveX, 0.1f);
        EXPECT_FLOAT_EQ(run.input().moveY, forward);
        EXPECT_EQ(run.input().sprintHold, sprint);
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

TEST(InputControl, TheOnScreenButtonsSetTheirFlagsUntilTheNextEventAndSayWhatTheyDid) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.input().Fire(true);
    run.input().Jump(true);
    run.input().Zoom();
    // Several frames pass without a new event, and the held flags have to outlast the per-frame
    // input update.
    run.h().Simulate(0.2f);
    EXPECT_TRUE(run.input().fireHold);
    EXPECT_TRUE(run.input().zoomHold);
    run.input().Fire(false);
    run.input().Jump(false);
    // Zoom takes no state: a second call switches it off again. The flags are read without a step
    // in between because the handlers set them at once.
    run.input().Zoom();
    EXPECT_FALSE(run.input().fireHold);
    EXPECT_FALSE(run.input().jumpPress);
    EXPECT_FALSE(run.input().zoomHold);
    EXPECT_EQ(run.h().log().Count("fire"), 2);
    EXPECT_EQ(run.h().log().Count("jumppress True"), 1);
    EXPECT_EQ(run.h().log().Count("jumppress False"), 1);
}

TEST(InputControl, CrouchTwiceStandsTheBodyBackUp) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.input().Crouch();
    // Read before a frame has run: Crouch changes the walker's posture itself, not by way of the
    // next update.
    EXPECT_TRUE(run.walker().posture.crouched);
    EXPECT_TRUE(run.walker().posture.crouchState);
    run.h().Simulate(0.1f);
    EXPECT_TRUE(run.h().log().Contains("crouchState True"));
    run.input().Crouch();
    EXPECT_FALSE(run.input().crouchHold);
    EXPECT_FALSE(run.walker().posture.crouched);
    EXPECT_FALSE(run.walker().posture.crouchState);
}

TEST(InputControl, NamedButtonsArePressesForOneFrameAndHoldsWhileDown) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    engine::InputSystem& in = run.inputSystem();
    in.NamedButtonEvent("Reload", true);
    in.NamedButtonEvent("Lean Left", true);
    in.NamedButtonEvent("Select Weapon 4", true);
    run.h().Step(1);
    EXPECT_TRUE(run.input().reloadPress);
    EXPECT_TRUE(run.input().selectWeap4Press);
    EXPECT_TRUE(run.input().leanLeftHold);
    // The buttons are still down in this second frame, so what ends here is the press, not the
    // hold.
    run.h().Step(1);
    EXPECT_FALSE(run.input().reloadPress);
    EXPECT_FALSE(run.input().selectWeap4Press);
    EXPECT_TRUE(run.input().leanLeftHold);
    // On the touch path holding jump stays the desktop path's: the table's button is a press.
    in.NamedButtonEvent("Jump", true);
    run.h().Step(1);
    EXPECT_FALSE(run.input().jumpHold);
}

// On the touch path the table's buttons drive the actions the on-screen controls own, as a
// keyboard, a mouse or a script presses them: a hold lasts from the press to the release.
struct TableButtonCase {
    const char* button;
    // A pointer to the flag under test, so that one test body can read a different member for each
    // button.
    bool game::InputControl::*action;
    // Expected values after the press and five more frames, after the release, and after a press
    // and release in a single frame.
    bool whileHeld, afterRelease, tapped;
};

void PrintTo(const TableButtonCase& c, std::ostream* os) {
    *os << c.button;
}

class TableButtons : public ::testing::TestWithParam<TableButtonCase> {};

// The three parts build on each other in one run, which matters for a toggle: crouch is turned on
// by the press, stays on through the release, and the later tap turns it off.
TEST_P(TableButtons, DriveTheTouchPathsActions) {
    const TableButtonCase& c = GetParam();
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    engine::InputSystem& in = run.inputSystem();
    in.NamedButtonEvent(c.button, true);
    run.h().Step(1);
    EXPECT_EQ(run.input().*c.action, c.whileHeld) << "pressed";
    // No event arrives in these five frames. jumpPress too has to stay true here, unlike on the
    // desktop path, where it lasts one frame.
    run.h().Step(5);
    EXPECT_EQ(run.input().*c.action, c.whileHeld) << "held";
    in.NamedButtonEvent(c.button, false);
    run.h().Step(1);
    EXPECT_EQ(run.input().*c.action, c.afterRelease) << "released";
    // A tap within one frame (a trackpad click) is still a press, and a held action lasts that frame.
    in.NamedButtonEvent(c.button, true);
    in.NamedButtonEvent(c.button, false);
    run.h().Step(1);
    EXPECT_EQ(run.input().*c.action, c.tapped) << "tapped";
}

INSTANTIATE_TEST_SUITE_P(
    InputControl, TableButtons,
    ::testing::Values(TableButtonCase{"Fire", &game::InputControl::fireHold, true, false, true},
                      TableButtonCase{"Zoom", &game::InputControl::zoomHold, true, false, true},
                      TableButtonCase{"Jump", &game::InputControl::jumpPress, true, false, true},
                      // Sprint is a button of its own, read while held; the stick's deflection rule
                      // stays for touch.
                      TableButtonCase{"Sprint", &game::InputControl::sprintHold, true, false, false},
                      // The crouch key toggles on its press (the tap stands back up); its release
                      // changes nothing.
                      TableButtonCase{"Crouch", &game::InputControl::crouchHold, true, true, false}));

TEST(InputControl, OnTheDesktopPathAClickWithinOneFrameStillFires) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    engine::InputSystem& in = run.inputSystem();
    in.MouseButtonEvent(0, true);  // a trackpad tap: down and up before the frame folds them
    in.MouseButtonEvent(0, false);
    run.h().Step(1);
    // The scene starts on the touch path; the click alone has moved the input to the desktop path.
    ASSERT_FALSE(run.input().mobileControls) << "a click is the desktop's";
    EXPECT_TRUE(run.input().fireHold);
    EXPECT_TRUE(run.input().firePress);
    run.h().Step(1);
    EXPECT_FALSE(run.input().fireHold);
}

TEST(InputControl, HoldingWWalksAndShiftSprints) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    engine::TouchKitModule kit;  // the keys move the virtual joystick too: it must not sprint
    run.h().engine().AddModule(&kit);
    run.inputSystem().KeyEvent("W", true);
    run.h().Simulate(1.5f);
    EXPECT_FLOAT_EQ(run.input().moveY, 1.0f) << "the stick is fully forward";
    // A stick fully forward is past the 85 percent that makes a touch player sprint, so this shows
    // that the rule does not apply to keys.
    EXPECT_FALSE(run.input().sprintHold);
    EXPECT_NEAR(run.HorizontalSpeed(), run.walker().speeds.walkSpeed, 0.3f) << "walking";
    run.inputSystem().KeyEvent("Left Shift", true);
    run.h().Simulate(1.5f);
    EXPECT_TRUE(run.input().sprintHold);
    EXPECT_GT(run.HorizontalSpeed(), run.walker().speeds.walkSpeed + 1.0f) << "sprinting";
    // The kit is destroyed before run, as locals go in reverse order, so the engine must let go of
    // its pointer here.
    run.h().engine().RemoveModule(&kit);
}

TEST(InputControl, TheDirectionPadPressesOnTheFirstFrameAndHoldsAfterwards) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    engine::InputSystem& in = run.inputSystem();
    in.PadButtonEvent("dpright", true);
    run.h().Step(1);
    EXPECT_TRUE(run.input().xboxDpadRightHold);
    EXPECT_TRUE(run.input().xboxDpadRightPress);
    EXPECT_FALSE(run.input().xboxDpadLeftHold);
    run.h().Step(1);
    EXPECT_TRUE(run.input().xboxDpadRightHold);
    EXPECT_FALSE(run.input().xboxDpadRightPress);
    // Release and press arrive between the same two frames: each direction keeps its own state, so
    // left begins with a press while right ends.
    in.PadButtonEvent("dpright", false);
    in.PadButtonEvent("dpleft", true);
    run.h().Step(1);
    EXPECT_TRUE(run.input().xboxDpadLeftPress);
    EXPECT_FALSE(run.input().xboxDpadRightHold);
}

TEST(InputControl, TheDesktopPathReadsTheKeysForEverything) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.input().mobileControls = false;
    engine::InputSystem& in = run.inputSystem();
    in.KeyEvent("W", true);
    in.KeyEvent("A", true);
    in.NamedButtonEvent("Sprint", true);
    in.NamedButtonEvent("Jump", true);
    run.h().Step(1);
    EXPECT_EQ(run.input().moveY, 1.0f);
    EXPECT_EQ(run.input().moveX, -1.0f);
    EXPECT_TRUE(run.input().sprintHold);
    EXPECT_TRUE(run.input().jumpHold);
    EXPECT_TRUE(run.input().jumpPress);
    // The A key is still held, so the axis becomes -1 + 1 = 0. Jump is held too, and in this
    // second frame its press is over.
    in.KeyEvent("D", true);  // left and right together cancel
    run.h().Step(1);
    EXPECT_EQ(run.input().moveX, 0.0f);
    EXPECT_FALSE(run.input().jumpPress);
}

// ---------------------------------------------------------------------------------------------
// Grenades and weapons

TEST(InputControl, InMissionsOneAndTwoTheGrenadeButtonOnlyShowsTheHint) {
    for (const int mission : {1, 2}) {
        SCOPED_TRACE(mission);
        PlayerRun run;
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        // Stored after the scene is loaded and still obeyed, so the button reads the mission at
        // the tap.
        run.h().prefs().SetInt("SelectedLevel", mission);
        // In mission 3 a second tap throws; here neither of the two may raise grenadeHold.
        for (int tap = 0; tap < 2; ++tap) {
            run.input().GrenadeThrow();
            EXPECT_FALSE(run.input().grenadeHold);
        }
        EXPECT_TRUE(run.Obj("MissionCanvas/GrenadeHelpText").activeSelf());
        EXPECT_EQ(run.h().log().Count(std::to_string(mission)), 2) << "the mission number is logged";
    }
}

TEST(InputControl, TheGrenadeButtonPullsOnTheFirstTapAndThrowsOnTheSecond) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // Mission 3 is the first in which the button handles a grenade instead of showing the hint.
    run.h().prefs().SetInt("SelectedLevel", 3);
    run.input().GrenadeThrow();
    EXPECT_TRUE(run.input().grenadeHold);
    EXPECT_TRUE(run.h().log().Contains("holding greanade False"));
    run.input().GrenadeThrow();
    EXPECT_FALSE(run.input().grenadeHold);
    EXPECT_TRUE(run.h().log().Contains("leaving greanade False"));
}

TEST(InputControl, WithNoGrenadesLeftTheButtonOffersTheGrenadeVideo) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    run.h().prefs().SetInt("SelectedLevel", 3);
    // The count is emptied through the probes on the first grenade of grenadeOrder, whose magazine
    // decides whether the button can pull one.
    game::WeaponProbe::magazine(game::InventoryProbe::grenadeOrder(game::PlayerWeapons::instance)[0]
                                    ->GetComponent<game::WeaponBehavior>())
        .ammo = 0;
    run.input().GrenadeThrow();
    EXPECT_FALSE(run.input().grenadeHold);
    EXPECT_TRUE(run.h().log().Contains("buy more grenade ??"));
    EXPECT_TRUE(run.Obj("MissionCanvas/WatchVideoForGrenade").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST(InputControl, TheSwitchButtonCyclesOneTwoThreeOne) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    game::PlayerWeapons& inventory = *game::PlayerWeapons::instance;
    ASSERT_EQ(game::InventoryProbe::currentWeapon(inventory), 1);
    // The expected values depend on each other: each tap goes on from the weapon before, starting
    // at the 1 asserted above.
    for (const int expected : {2, 3, 1}) {
        run.input().SwitchWeapon();
        run.h().Step(1);
        EXPECT_EQ(game::InventoryProbe::currentWeapon(inventory), expected);
    }
}

TEST(InputControl, WhileRestartingFireIsLetGoAndTheRestStaysAsItWas) {
    PlayerRun run;
    ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
    // A half push is taken in first, so there is a known movement to keep. The fire and the
    // opposite push that follow arrive during the restart: fire is cleared, and moveY stays 0.5
    // and does not become -0.5.
    run.Stick(0.0f, 0.5f);
    run.h().Step(1);
    game::FPSPlayerProbe::restarting(run.player()) = true;
    run.input().Fire(true);
    run.Stick(0.0f, -0.5f);
    run.h().Step(1);
    EXPECT_FALSE(run.input().fireHold);
    EXPECT_EQ(run.input().moveY, 0.5f) << "frozen";
}

}  // namespace
