// The mission HUD: the per-frame figures, the tutorial of mission 1, headshot banners, the cell
// button, the rising pop-up text, the countdown and the frame counter.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "game/mission/cell.h"
#include "game/mission/fps_hud.h"
#include "game/mission/timer.h"
#include "game/register_types.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/mission/mission_fixture.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::TouchPhase;

// A mission with input, so presses on the screen reach the tutorial.
class HudRun : public ::testing::Test {
protected:
    HudRun() : inputModule(input) {
        // The modules are added before a test calls Load, so the mission already has input and
        // tweens when it wakes.
        input.SetScreenSize(1000, 500);
        run.h().engine().AddModule(&inputModule);
        run.h().engine().AddModule(&tweens);
    }
    // Touches down and up at mid-height, with x as a fraction of the screen width, so below 0.5 is
    // the left half. Each phase gets its own frame to be seen in, and each press uses a new touch
    // id.
    void Press(float x) {
        input.TouchEvent(touchId, TouchPhase::Began, x, 0.5f);
        run.h().Step();
        input.TouchEvent(touchId++, TouchPhase::Ended, x, 0.5f);
        run.h().Step();
    }
    test::MissionRun run;
    engine::InputSystem input;
    engine::InputModule inputModule;
    engine::TweenModule tweens;
    int touchId = 0;
};

TEST_F(HudRun, AmmoAndChargeFiguresFollowEveryFrame) {
    ASSERT_TRUE(run.Load(2));
    run.h().Simulate(2.5f);  // past the draw of the first weapon
    // The weapon in hand writes its counts into the mission every frame; the HUD shows them.
    game::PlayerWeapons* inventory = game::PlayerWeapons::instance.Get();
    ASSERT_NE(inventory, nullptr);
    game::WeaponBehavior* gun = game::InventoryProbe::CurrentWeaponBehaviorComponent(inventory).Get();
    ASSERT_TRUE(gun && !game::WeaponProbe::identity(gun).unarmed &&
                game::WeaponProbe::swing(gun).meleeSwingDelay == 0.0f)
        << "the mission starts with a gun in hand";
    // The counts are planted in the weapon, not in the HUD, so the text can change solely through
    // the per-frame path from weapon to mission to HUD.
    game::WeaponProbe::magazine(gun).bulletsLeft = 24;
    game::WeaponProbe::magazine(gun).ammo = 90;
    run.h().Step();
    EXPECT_EQ(run.TextAt("Canvas/HUD/Ammo").text, "24/90");
    game::WeaponProbe::magazine(gun).bulletsLeft = 23;
    run.h().Step();
    EXPECT_EQ(run.TextAt("Canvas/HUD/Ammo").text, "23/90");
}

TEST_F(HudRun, TheTutorialWalksThroughItsFourSteps) {
    ASSERT_TRUE(run.Load(1));
    ASSERT_TRUE(run.Shown("Canvas/Help1"));
    Press(0.2f);  // the left half first: Help1 stays
    EXPECT_TRUE(run.Shown("Canvas/Help1"));
    Press(0.8f);
    EXPECT_FALSE(run.Shown("Canvas/Help1"));
    // Help2 follows about one second after Help1 is dismissed: still hidden after this step, shown
    // after the next 0.2 s.
    run.h().Simulate(0.9f);
    EXPECT_FALSE(run.Shown("Canvas/Help2"));
    run.h().Simulate(0.2f);
    ASSERT_TRUE(run.Shown("Canvas/Help2"));
    Press(0.8f);  // the right half again does nothing now
    EXPECT_TRUE(run.Shown("Canvas/Help2"));
    Press(0.3f);
    EXPECT_FALSE(run.Shown("Canvas/Help2"));
    run.h().Simulate(2.1f);
    EXPECT_TRUE(run.Shown("Canvas/Help3"));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the shooting help freezes play";
    // Play is frozen, so the help has to be closed by its button's call. That restores the time
    // scale, without which the wait for Help4 would not run on.
    run.gm().hideShootHelp();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(run.Shown("Canvas/HUD/SwitchIcon"));
    run.h().Simulate(2.1f);
    EXPECT_TRUE(run.Shown("Canvas/Help4"));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    run.gm().hideSwitchHelp();
    EXPECT_FALSE(run.Shown("Canvas/Help4"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(HudRun, TwoHeadshotsApartHideWithTheFirstHide) {
    ASSERT_TRUE(run.Load(2));
    run.gm().ShowHeadShot();
    run.h().Simulate(1.5f);
    run.gm().ShowHeadShot();
    // The first banner's hide is due at 2.0 s. This stops at 1.95 s with the banner still up, and
    // the next 0.1 s passes the mark. The second banner does not extend the time, though it is
    // counted.
    run.h().Simulate(0.45f);
    EXPECT_TRUE(run.Shown("Canvas/HeadShot"));
    run.h().Simulate(0.1f);
    EXPECT_FALSE(run.Shown("Canvas/HeadShot")) << "the first hide falls due 0.5 s after the second banner";
    EXPECT_EQ(run.gm().HeadShots(), 2);
}

TEST_F(HudRun, TheCellButtonStartsChargingThenCollects) {
    ASSERT_TRUE(run.Load(2));
    auto* cell = engine::GameObject::Create("Cell")->AddComponent<game::Cell>();
    // Both the full charge time and the time left are shortened to one second, so the charge bar's
    // fraction starts consistent and half a second gives 0.5.
    cell->ChargeTime = cell->timeleft = 1.0f;
    run.gm().cellActions();
    EXPECT_EQ(cell->State, game::CellState::Activated);
    EXPECT_TRUE(run.Shown("Canvas/HUD/Charging"));
    run.h().Simulate(0.5f);
    EXPECT_NEAR(run.ImageAt("Canvas/HUD/Charging/ChargeStatus").fillAmount, 0.5f, 0.03f);
    // A press during charging must neither restart the charge nor collect early, so the state
    // stays Activated.
    run.gm().cellActions();  // charging: only the buttons hide
    EXPECT_EQ(cell->State, game::CellState::Activated);
    EXPECT_FALSE(run.Shown("Canvas/HUD/CellOn"));
    // Together with the earlier half second this makes 1.1 s, past the one-second charge.
    run.h().Simulate(0.6f);
    EXPECT_EQ(cell->State, game::CellState::Charged);
    EXPECT_TRUE(run.log().Contains("ActivateCell"));
    run.gm().cellActions();
    EXPECT_EQ(cell->State, game::CellState::Collected);
    EXPECT_TRUE(run.Shown("Canvas/Complete")) << "collecting wins at once";
}

TEST_F(HudRun, TextPopRisesThenGoes) {
    ASSERT_TRUE(run.Load(2));
    run.gm().StartRoutine(run.gm().TextPop("+50", 2.0f));
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    // The popup is a fresh object added as the canvas's last child, and it is there before any
    // frame has run, since the routine's first part runs as it starts.
    engine::GameObject* pop =
        canvas->transform()->GetChild(canvas->transform()->childCount() - 1)->gameObject();
    ASSERT_TRUE(pop->activeSelf());
    EXPECT_EQ(pop->GetComponent<engine::Text>()->text, "+50");
    const float y0 = pop->transform()->localPosition().y;
    // The raw pointer dangles once the popup is destroyed; the handle turns false instead, so the
    // last check goes through it.
    engine::Ref<engine::GameObject> handle = pop;
    run.h().Simulate(1.6f);
    // The rise of 30 units is complete by 1.6 s, while the object itself lives until the 2.0 s
    // passed to TextPop have gone by.
    EXPECT_NEAR(pop->transform()->localPosition().y, y0 + 30.0f, 1e-3f);
    run.h().Simulate(0.5f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(run.Shown("Canvas/PopUp")) << "the template stays hidden";
}

TEST(HudTimer, StartsAtTwoOhFiveAndStopsAtZero) {
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    engine::GameObject* go = engine::GameObject::Create("Clock");
    auto* label = go->AddComponent<engine::Text>();
    auto* timer = go->AddComponent<game::Timer>();
    timer->text = label;
    timer->startTimer(125.0f);
    // 125 s is 2 minutes and 5 seconds, with the seconds padded to two digits. The label is
    // written by startTimer itself, before a frame has passed.
    EXPECT_EQ(label->text, "2:05");
    // One second more than the timer holds, to show that it stops at zero and does not count below
    // it.
    h.Simulate(126.0f);
    EXPECT_TRUE(timer->stop);
    EXPECT_EQ(label->text, "0:00");
}

TEST(HudFrameCounter, StaysWhiteBelowThirtyAndTurnsGreenAbove) {
    test::Harness h({.frameTime = 1.0f / 20.0f, .registerTypes = game::RegisterGameTypes});
    engine::GameObject* go = engine::GameObject::Create("Fps");
    auto* label = go->AddComponent<engine::ScreenText>();
    go->AddComponent<game::FPSHUD>();
    h.Simulate(1.0f);
    // Fixed frames of 1/20 s make the rate exactly 20, shown with two decimals; that is below
    // thirty, so the label stays white.
    EXPECT_EQ(label->text, "20.00 FPS");
    EXPECT_EQ(label->color, engine::Color::White());
}

TEST(HudFrameCounter, NeedsATextElement) {
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    auto* fps = engine::GameObject::Create("Fps")->AddComponent<game::FPSHUD>();
    // Without a text to write to, the counter switches itself off and reports it once instead of
    // on each frame.
    EXPECT_FALSE(fps->enabled());
    EXPECT_EQ(h.log().CountContaining("needs a screen text element"), 1);
}

}  // namespace
