// Free aiming: the weapon turns inside its dead zone before the view does, the deadzone key switches
// it, sprinting suspends it, and weapons that zoom far aim down the sights as usual.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/weapon_pivot.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/player/player_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace test {
namespace {

using engine::Vector2;

// Checks free aim twice over: as plain arithmetic in WeaponPivot::MoveInWindow, and on a loaded
// player scene through FreeAimRun. In the scene a test queues key or stick events, steps the
// harness so that the player's components take them in, and then compares the pivot's offset and
// dzAiming with the view's yaw in rotationX. Load must have succeeded before the pivot and look
// pointers are used.
struct WindowCase {
    const char* what;
    Vector2 start, step;
    // Nothing of the look may be lost: in these cases start plus step equals offset plus overflow,
    // as 40 + 20 = 48 + 12 past the right edge.
    Vector2 offset, overflow;
};

TEST(FreeAim, TheWindowTakesTheLookUntilItsEdgesAndTheViewTurnsByTheRest) {
    const game::DeadZoneWindow window{48.0f, 31.0f, 12.0f};
    const WindowCase cases[] = {
        {"inside", {0, 0}, {30, 10}, {30, 10}, {0, 0}},
        {"past the right edge", {40, 0}, {20, 0}, {48, 0}, {12, 0}},
        {"past the left edge", {-40, 0}, {-20, 0}, {-48, 0}, {-12, 0}},
        {"past the upper edge", {0, 25}, {0, 10}, {0, 31}, {0, 4}},
        {"the lower edge is nearer", {0, -5}, {0, -10}, {0, -12}, {0, -3}},
        {"a corner takes both", {47, 30}, {5, 5}, {48, 31}, {4, 4}},
        {"back from an edge turns nothing", {48, -12}, {-10, 2}, {38, -10}, {0, 0}},
    };
    for (const WindowCase& c : cases) {
        // MoveInWindow moves the offset in place and returns what did not fit, so it works on a
        // copy of the constant case.
        Vector2 offset = c.start;
        const Vector2 overflow = game::WeaponPivot::MoveInWindow(offset, c.step, window);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-4f) << c.what;
        EXPECT_NEAR(offset.y, c.offset.y, 1e-4f) << c.what;
        EXPECT_NEAR(overflow.x, c.overflow.x, 1e-4f) << c.what;
        EXPECT_NEAR(overflow.y, c.overflow.y, 1e-4f) << c.what;
    }
    Vector2 offset{0, 0};
    EXPECT_EQ(game::WeaponPivot::MoveInWindow(offset, {5, -5}, {0, 0, 0}), Vector2(5, -5))
        << "a closed window hands every look to the view";
}

struct FreeAimRun {
    PlayerRun run;
    game::WeaponPivot* pivot = nullptr;
    game::SmoothMouseLook* look = nullptr;

    bool Load() {
        if (!run.Load({.geometry = {Floor()}})) return false;
        pivot = run.player().Pivot();
        // The look component sits on the camera's parent. It is fetched only with a pivot at hand,
        // so a true result from Load vouches for both pointers.
        look = pivot ? run.camera().parent()->gameObject()->GetComponent<game::SmoothMouseLook>() : nullptr;
        run.h().Simulate(1.0f);  // the first weapon is drawn and up
        return look != nullptr;
    }
    // Press and release get a frame each, so the press is seen and the next call counts as a new
    // one. Two frames have passed on return.
    void PressDeadzoneKey() {
        run.inputSystem().KeyEvent("N", true);
        run.h().Step(1);
        run.inputSystem().KeyEvent("N", false);
        run.h().Step(1);
    }
};

TEST(FreeAim, TheKeySwitchesItAndTheWeaponTurnsBeforeTheView) {
    FreeAimRun f;
    ASSERT_TRUE(f.Load());
    EXPECT_FALSE(f.pivot->dzAiming) << "off until the player asks";
    f.PressDeadzoneKey();
    f.run.h().Step(1);
    ASSERT_TRUE(f.pivot->dzAiming);
    EXPECT_TRUE(f.look->dzAiming);
    EXPECT_TRUE(f.run.aim().dzAiming);

    const float yaw = f.look->rotationX;
    f.run.inputSystem().PadAxisEvent("rightx", 0.5f);
    f.run.h().Step(3);
    const float offset = f.pivot->mouseOffsetTarg.x;
    EXPECT_GT(offset, 1.0f) << "the weapon turns right";
    EXPECT_LT(offset, 48.0f);
    EXPECT_FLOAT_EQ(f.look->rotationX, yaw) << "the view stays inside the window";
    EXPECT_GT(f.pivot->transform()->forward().x, 0.01f) << "the pivot, and the shots with it, point right";

    f.run.h().Simulate(2.0f);
    EXPECT_FLOAT_EQ(f.pivot->mouseOffsetTarg.x, 48.0f) << "held at the edge";
    EXPECT_GT(f.look->rotationX - yaw, 1.0f) << "pushing past the edge turns the view";
    // The stick is centred before the switch, so that the return to 0 is measured without a push
    // on the offset.
    f.run.inputSystem().PadAxisEvent("rightx", 0.0f);

    f.PressDeadzoneKey();
    f.run.h().Simulate(1.5f);
    EXPECT_FALSE(f.pivot->dzAiming);
    EXPECT_NEAR(f.pivot->mouseOffsetTarg.x, 0.0f, 0.05f) << "the weapon eases back to the middle";
}

TEST(FreeAim, SprintingSuspendsItUntilTheWeaponHasRecovered) {
    FreeAimRun f;
    ASSERT_TRUE(f.Load());
    f.PressDeadzoneKey();
    f.run.h().Step(1);
    ASSERT_TRUE(f.pivot->dzAiming);

    // The deadzone key made the keyboard the input in use: W and Shift sprint.
    engine::InputSystem& keys = f.run.inputSystem();
    keys.KeyEvent("W", true);
    keys.KeyEvent("Left Shift", true);
    f.run.h().Simulate(1.0f);
    ASSERT_TRUE(f.run.walker().sprint.canRun);
    EXPECT_FALSE(f.pivot->dzAiming) << "no free aim while sprinting";

    keys.KeyEvent("Left Shift", false);
    keys.KeyEvent("W", false);
    // Six frames are too few for the weapon to recover, the further second is enough; the two
    // checks bracket the moment free aim returns.
    f.run.h().Step(6);
    EXPECT_FALSE(f.pivot->dzAiming) << "the weapon is still coming up";
    f.run.h().Simulate(1.0f);
    EXPECT_TRUE(f.pivot->dzAiming) << "back once the weapon could fire again";
}

TEST(FreeAim, WhileAimingOnlyWithDeadzoneZoomingAndAWeaponThatDoesNotZoomFar) {
    FreeAimRun f;
    ASSERT_TRUE(f.Load());
    game::WeaponBehavior& rifle = *f.run.weapon();
    struct Case {
        bool deadzoneZooming;
        float zoomFOV;
        bool expected;
    };
    // The deadzone key is not pressed in this test, so the one true result comes from zooming with
    // deadzoneZooming set. The last two rows differ in zoomFOV alone: 55 allows free aim, 15
    // counts as zooming far and rules it out.
    const Case cases[] = {{false, 55.0f, false}, {true, 55.0f, true}, {true, 15.0f, false}};
    for (const Case& c : cases) {
        f.pivot->deadzoneZooming = c.deadzoneZooming;
        game::WeaponProbe::feel(rifle).zoomFOV = c.zoomFOV;
        game::FPSPlayerProbe::zoomed(f.run.player()) = true;
        f.run.h().Step(2);
        EXPECT_EQ(f.pivot->dzAiming, c.expected) << c.deadzoneZooming << " " << c.zoomFOV;
    }
}

}  // namespace
}  // namespace test
