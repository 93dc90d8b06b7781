// Buttons and toggles as a player meets them: taps call the methods content bound by name with their
// arguments, a press on a control is not also a look, shortcuts press from the desktop, a held
// control that disappears lets go, and bad bindings are refused when the scene loads.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;
using Calls = std::vector<std::string>;

// A HUD on a 1280 x 720 canvas: pause top right, weapon 2 and fire bottom right, a sound toggle
// top left with its check mark, a plain label in the middle and a look pad over the whole screen.
const char* kHud = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "UiProbe"}]},
  {"name": "Touchpad", "components": [{"type": "Touchpad", "zone": [0, 0, 1, 1]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pause", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 100],
       "anchoredPosition": [-10, -10]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "GameManager", "method": "PauseGame", "arg": true}]},
      {"type": "UiProbe"}]},
    {"name": "Weapon2", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [100, 100],
       "anchoredPosition": [-200, 20]},
      {"type": "Image"},
      {"type": "Button", "shortcut": "2",
       "onClick": [{"target": "GameManager", "component": "UiProbe", "method": "SelectWeapon", "arg": 2}]}]},
    {"name": "Fire", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [160, 160],
       "anchoredPosition": [-20, 20]},
      {"type": "Image"},
      {"type": "Button", "shortcut": "mouse 0",
       "onPointerDown": [{"target": "GameManager", "method": "FireDown"}],
       "onPointerUp": [{"target": "GameManager", "method": "FireUp"}]}]},
    {"name": "Sound", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100],
       "anchoredPosition": [10, -10]},
      {"type": "Image"},
      {"type": "Toggle", "isOn": true, "graphic": "Canvas/Sound/Check",
       "onValueChanged": [{"target": "GameManager", "method": "SetSound"}]}],
     "children": [{"name": "Check", "components": [{"type": "Image"}]}]},
    {"name": "Label", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]}, {"type": "Text", "text": "Mission 1"}]}
  ]}
]})";

// Points in canvas pixels with y counted from the bottom. Pause, for example, has its top right
// corner at (1270, 710) and is 100 wide and high, so its centre is (1220, 660). kOpen lies above
// the label, which ends at y = 410, and touches no widget but the look pad's zone.
const Vector2 kPause{1220, 660}, kWeapon2{1030, 70}, kFire{1170, 100}, kSound{60, 660}, kLabel{640, 360},
    kOpen{640, 600};

class Controls : public test::UiTest {
protected:
    // The load is asserted first because the lookups below dereference what Find returns. One
    // frame then runs before a test sends input.
    void SetUp() override {
        ASSERT_TRUE(h.LoadSceneText(kHud)) << h.lastError();
        manager = engine::GameObject::Find("GameManager")->GetComponent<test::UiProbe>();
        pad = engine::GameObject::Find("Touchpad")->GetComponent<engine::Touchpad>();
        h.Step();
    }
    // Finds a button by its path under the canvas. The result is dereferenced unchecked, so the
    // name must be one from kHud that has a Button.
    engine::Button* ButtonNamed(const char* name) {
        return engine::GameObject::Find(std::string("Canvas/") + name)->GetComponent<engine::Button>();
    }
    test::UiProbe* manager = nullptr;
    engine::Touchpad* pad = nullptr;
};

TEST_F(Controls, ATapCallsTheBoundMethodsWithTheirArgumentsOnRelease) {
    Touch(1, TouchPhase::Began, kPause);
    h.Step();
    EXPECT_EQ(manager->calls, Calls{}) << "a click needs the release";
    // Pause carries a UiProbe of its own, apart from the one on GameManager, so the two lists tell
    // a press sent to the button's object from a call made through a binding.
    EXPECT_EQ(engine::GameObject::Find("Canvas/Pause")->GetComponent<test::UiProbe>()->calls,
              Calls{"OnPointerDown()"})
        << "the press is sent to the button's own behaviours (its press sound)";
    EXPECT_TRUE(ButtonNamed("Pause")->IsPressed());
    EXPECT_EQ(ButtonNamed("Pause")->CurrentTint(), ButtonNamed("Pause")->pressedColor);
    Touch(1, TouchPhase::Ended, kPause);
    h.Step();
    Tap(kWeapon2, 2);
    // The whole list is compared, so a missing, repeated or misordered call fails as well as a
    // wrong argument.
    EXPECT_EQ(manager->calls, (Calls{"PauseGame(true)", "SelectWeapon(2)"}));
    EXPECT_FALSE(ButtonNamed("Pause")->IsPressed());
}

TEST_F(Controls, AClickWhosePressAndReleaseFallInOneFrameStillClicks) {
    // A trackpad tap: the freed pointer is the finger, down and up before the frame folds them.
    input.SetMouseActsAsTouch(true);
    input.MouseMotionEvent({kPause.x, 720 - kPause.y}, {0, 0});  // devices count y from the top
    input.MouseButtonEvent(0, true);
    // Both events arrive before the frame is stepped, so by the time the button looks, the pointer
    // is already up again. A control that compared just the held state between frames would see
    // nothing.
    input.MouseButtonEvent(0, false);
    h.Step(2);
    EXPECT_EQ(manager->calls, Calls{"PauseGame(true)"});
    EXPECT_FALSE(ButtonNamed("Pause")->IsPressed());
    // A finger's tap of one frame the same way; no click is lost and none is doubled.
    Touch(1, TouchPhase::Began, kWeapon2);
    Touch(1, TouchPhase::Ended, kWeapon2);
    // The extra frames give a doubled click time to show up, as a third entry in the list.
    h.Step(3);
    EXPECT_EQ(manager->calls, (Calls{"PauseGame(true)", "SelectWeapon(2)"}));
}

TEST_F(Controls, AFingerThatSlidesOffBeforeLiftingIsNoClick) {
    Touch(1, TouchPhase::Began, kPause);
    h.Step();
    // The press began on Pause, but the finger is over open screen when it lifts. A click needs
    // both ends on the same control.
    Touch(1, TouchPhase::Moved, kOpen);
    h.Step();
    Touch(1, TouchPhase::Ended, kOpen);
    h.Step();
    EXPECT_EQ(manager->calls, Calls{});
    Touch(2, TouchPhase::Began, kWeapon2);
    h.Step();
    // The finger is still over the button here, so the position alone would allow a click and the
    // phase is what rules it out.
    Touch(2, TouchPhase::Canceled, kWeapon2);
    h.Step();
    EXPECT_EQ(manager->calls, Calls{}) << "a cancelled touch is no click";
}

TEST_F(Controls, APressOnAControlClaimsTheFingerButOpenScreenAndPlainWidgetsDoNot) {
    // The look pad's zone is the whole screen, so whether it gets the finger depends on what lies
    // under the touch and not on the pad's own bounds.
    const struct {
        Vector2 at;
        bool lookPadTakesIt;
    } cases[] = {{kFire, false}, {kSound, false}, {kOpen, true}, {kLabel, true}};
    int finger = 10;
    for (const auto& c : cases) {
        Touch(finger, TouchPhase::Began, c.at);
        h.Step();
        EXPECT_EQ(pad->HasFinger(), c.lookPadTakesIt) << "a touch at " << c.at.x << ", " << c.at.y;
        // Checks the other side of the same rule: a finger the pad did not get must be held by a
        // claim, not merely lost.
        EXPECT_EQ(engine::TouchKit::IsClaimed(finger), !c.lookPadTakesIt);
        Touch(finger, TouchPhase::Ended, c.at);
        h.Step();
        EXPECT_FALSE(engine::TouchKit::IsClaimed(finger)) << "a claim lasts as long as its finger";
        // Claims are kept by finger id, so a fresh id for each case keeps one case from leaning on
        // the state of the one before.
        ++finger;
    }
}

TEST_F(Controls, HoldButtonsReportPressAndReleaseAndLetGoWhenHidden) {
    Touch(1, TouchPhase::Began, kFire);
    h.Step();
    Touch(1, TouchPhase::Stationary, kFire);
    // Three more frames with the finger resting must add no calls: onPointerDown reports the start
    // of the hold, not each frame of it.
    h.Step(3);
    EXPECT_EQ(manager->calls, Calls{"FireDown()"});
    // Hiding the button means it can no longer see the finger lift, so it has to send FireUp
    // itself. Without that the weapon would keep firing with no control left to stop it.
    engine::GameObject::Find("Canvas/Fire")->SetActive(false);  // the HUD goes away mid-burst
    h.Step();
    EXPECT_EQ(manager->calls, (Calls{"FireDown()", "FireUp()"})) << "no click, but the hold ends";
    Touch(1, TouchPhase::Ended, kFire);
    h.Step();
    // The finger lifts after the hold has already been ended, so a second FireUp would make the
    // count 3.
    EXPECT_EQ(manager->calls.size(), 2u) << "the late release changes nothing";
}

TEST_F(Controls, ShortcutsPressFromTheKeyboardAndFromTheMouseOverOpenScreen) {
    input.KeyEvent("2", true);
    h.Step();
    // While the key is down the button counts as pressed, just as under a finger, and the click
    // follows when the key goes up.
    EXPECT_TRUE(ButtonNamed("Weapon2")->IsPressed());
    input.KeyEvent("2", false);
    h.Step();
    EXPECT_EQ(manager->calls, Calls{"SelectWeapon(2)"});

    // Starts the mouse part from an empty list, so SelectWeapon from the key press is not counted
    // again.
    manager->calls.clear();
    input.MouseMotionEvent({kPause.x, 720 - kPause.y}, {0, 0});  // devices count y from the top
    input.MouseButtonEvent(0, true);
    h.Step();
    input.MouseButtonEvent(0, false);
    h.Step();
    // Mouse button 0 is Fire's shortcut, but the pointer is over Pause, so the shortcut must stay
    // quiet. The list is wholly empty: PauseGame is not called either, and unlike the trackpad
    // test this one never calls SetMouseActsAsTouch.
    EXPECT_EQ(manager->calls, Calls{}) << "a click on a widget is not the fire shortcut";
    input.MouseMotionEvent({kOpen.x, 720 - kOpen.y}, {0, 0});
    input.MouseButtonEvent(0, true);
    h.Step();
    input.MouseButtonEvent(0, false);
    h.Step();
    // Over open screen the same button press reaches Fire although the pointer is nowhere near it,
    // and both its down and up bindings run.
    EXPECT_EQ(manager->calls, (Calls{"FireDown()", "FireUp()"}));
}

TEST_F(Controls, ControlsThatAreNotInteractableTakeTheTouchButDoNothing) {
    // Two ways to switch a control off are tried together: the button's own flag on Pause, and a
    // CanvasGroup on Weapon2 whose button is left interactable.
    ButtonNamed("Pause")->interactable = false;
    // Read before any frame runs, so the tint must follow the flag directly.
    EXPECT_EQ(ButtonNamed("Pause")->CurrentTint(), ButtonNamed("Pause")->disabledColor);
    engine::GameObject::Find("Canvas/Weapon2")->AddComponent<engine::CanvasGroup>()->interactable = false;
    Touch(1, TouchPhase::Began, kPause);
    Touch(2, TouchPhase::Began, kWeapon2);
    h.Step();
    // The touches were taken even though nothing will come of them. If a disabled button let them
    // through, pressing it would turn the view.
    EXPECT_FALSE(pad->HasFinger());
    Touch(1, TouchPhase::Ended, kPause);
    Touch(2, TouchPhase::Ended, kWeapon2);
    // The shortcut has to respect the CanvasGroup too, or a disabled weapon could still be chosen
    // from the keyboard.
    input.KeyEvent("2", true);
    h.Step();
    input.KeyEvent("2", false);
    h.Step();
    EXPECT_EQ(manager->calls, Calls{});
    // The button's own behaviours are not told of the press either, so a disabled button makes no
    // press sound.
    EXPECT_TRUE(engine::GameObject::Find("Canvas/Pause")->GetComponent<test::UiProbe>()->calls.empty());
}

// The SetSound binding in kHud has no arg, so the value passed is the toggle's new state. The
// toggle starts on, which makes the first tap report false.
TEST_F(Controls, AToggleFlipsShowsItsMarkAndPassesItsValue) {
    auto* toggle = engine::GameObject::Find("Canvas/Sound")->GetComponent<engine::Toggle>();
    auto* check = engine::GameObject::Find("Canvas/Sound/Check")->GetComponent<engine::Image>();
    EXPECT_TRUE(check->enabled());
    Tap(kSound);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check->enabled());
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);  // no change, no call
    // Changes the state and hides the mark but calls nobody. The two recorded calls are therefore
    // the tap (false) and the first SetIsOn (true).
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(manager->calls, (Calls{"SetSound(false)", "SetSound(true)"}));
    EXPECT_FALSE(check->enabled());
    int heard = 0;
    // The weights make the sum tell which calls came: one true gives 1, two give 2, and a single
    // false gives 100.
    toggle->onValueChanged.AddListener(
        [&](const engine::MethodArg& v) { heard += std::get<bool>(v) ? 1 : 100; });
    // The toggle was left off by the silent change above, so this click turns it on and the
    // listener hears true.
    toggle->SimulateClick();
    EXPECT_EQ(heard, 1);
}

// Bad bindings are content errors: the scene is refused with a line naming the field and the fault.
TEST(ControlContent, BadBindingsAreRefusedAtLoad) {
    // Each row pairs a binding with a piece of the message it must cause. The rows cover a
    // misspelt method, a wrong, missing or unwanted argument, an unknown target or component, and
    // an unknown key.
    const struct {
        const char* binding;
        const char* reason;
    } cases[] = {
        {R"({"target": "GameManager", "method": "PauseGam", "arg": true})", "has a method \"PauseGam\""},
        {R"({"target": "GameManager", "method": "SelectWeapon", "arg": "two"})", "takes a whole number"},
        {R"({"target": "GameManager", "method": "SelectWeapon"})", "takes a whole number"},
        {R"({"target": "GameManager", "method": "FireDown", "arg": 1})", "takes no argument"},
        {R"({"target": "Nobody", "method": "FireDown"})", "Nobody"},
        {R"({"target": "GameManager", "component": "Joystick", "method": "FireDown"})", "no Joystick"},
        {R"({"target": "GameManager", "methd": "FireDown"})", "unknown key \"methd\""},
    };
    for (const auto& c : cases) {
        // A new harness for each row, so an error or object from one scene cannot make the next
        // row pass.
        test::Harness h({.registerTypes = test::RegisterUiTestTypes});
        // The smallest scene that can hold a binding: a GameManager with the probe and one button.
        // Every fault must therefore come from the binding pasted into onClick.
        const std::string scene =
            std::string(R"({"objects": [{"name": "GameManager", "components": [{"type": "UiProbe"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [)") +
            c.binding + "]}]}]}";
        EXPECT_FALSE(h.LoadSceneText(scene)) << c.binding;
        EXPECT_NE(h.lastError().find("onClick"), std::string::npos) << h.lastError();
        EXPECT_NE(h.lastError().find(c.reason), std::string::npos) << h.lastError();
    }
}

}  // namespace
