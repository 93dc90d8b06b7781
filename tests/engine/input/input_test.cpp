// Input: buttons and their edges, axes from keys, mouse and pad, touches and their phases.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "tests/support/harness.h"

namespace {

// Pushes device events into an InputSystem and reads the outcome through the static engine::Input
// calls that game code uses. Events go in between frames; the next h.Step() turns them into the
// held states, edges, axis values and touches that the checks then read, so the order of push,
// step and check matters. The fixture loads this table and adds the module that ties the system to
// the harness's engine. The two InputTable tests need no frames: they call LoadTable on a bare
// InputSystem and compare the whole error text.
const char* kTable = R"({
  "axes": [
    {"name": "Horizontal", "positive": "D", "negative": "A", "gravity": 3, "sensitivity": 3, "dead": 0.001, "snap": true},
    {"name": "Mouse X", "source": "mouse", "axis": "x", "sensitivity": 0.1},
    {"name": "Mouse Y", "source": "mouse", "axis": "y", "sensitivity": 0.1},
    {"name": "Joystick Move X", "source": "pad", "axis": "leftx", "dead": 0.1},
    {"name": "Xbox Dpad X", "source": "pad", "axis": "dpadx"}],
  "buttons": [
    {"name": "Fire", "keys": ["mouse 0", "Left Ctrl"], "pad": ["rightshoulder"]},
    {"name": "Jump", "keys": ["Space"]}]})";

// Members are built in the order they are declared, so input must stay above module, which is
// constructed from it.
class InputTest : public ::testing::Test {
protected:
    InputTest() : module(input) {
        std::string error;
        // EXPECT and not ASSERT: gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(input.LoadTable(kTable, error)) << error;
        h.engine().AddModule(&module);
        // Width and height differ so that a touch, given in fractions of the screen, shows which
        // of the two it was scaled by.
        input.SetScreenSize(1000, 500);
    }
    test::Harness h;
    engine::InputSystem input;
    engine::InputModule module;
};

// Fire is bound to both Left Ctrl and mouse 0 and counts as held while either is down. The down
// edge comes with the first source pressed and the up edge with the last one released, and one
// step later each edge is gone.
TEST_F(InputTest, ButtonsHoldAndReportEdgesForOneFrame) {
    input.KeyEvent("Left Ctrl", true);
    h.Step();
    EXPECT_TRUE(engine::Input::GetButtonDown("Fire"));
    EXPECT_TRUE(engine::Input::GetButton("Fire"));
    input.MouseButtonEvent(0, true);  // a second source of the same button: no second press
    h.Step();
    EXPECT_FALSE(engine::Input::GetButtonDown("Fire"));
    input.KeyEvent("Left Ctrl", false);
    h.Step();
    EXPECT_TRUE(engine::Input::GetButton("Fire")) << "the mouse still holds it";
    EXPECT_FALSE(engine::Input::GetButtonUp("Fire"));
    input.MouseButtonEvent(0, false);
    h.Step();
    EXPECT_TRUE(engine::Input::GetButtonUp("Fire"));
    h.Step();
    EXPECT_FALSE(engine::Input::GetButtonUp("Fire"));
}

// Both events arrive before the step, so the button is already up when the frame reads it.
// Comparing only the held state of one frame with the next would miss the tap; the two edges have
// to be kept from the events themselves.
TEST_F(InputTest, ATapInsideOneFrameIsStillAPress) {
    input.NamedButtonEvent("Jump", true);
    input.NamedButtonEvent("Jump", false);
    h.Step();
    EXPECT_TRUE(engine::Input::GetButtonDown("Jump"));
    EXPECT_TRUE(engine::Input::GetButtonUp("Jump"));
    EXPECT_FALSE(engine::Input::GetButton("Jump"));
}

TEST_F(InputTest, KeyAxesRampWithSensitivityAndSnapOnReversal) {
    input.KeyEvent("D", true);
    h.Step(10);  // 3 per second for 1/6 s
    EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_EQ(engine::Input::GetAxisRaw("Horizontal"), 1.0f);
    // Both keys change before one step. With snap the value drops from 0.5 to 0 and then gains one
    // frame of sensitivity the other way, 3 / 60 = 0.05. Without it the axis would still be
    // positive, near 0.45.
    input.KeyEvent("D", false);
    input.KeyEvent("A", true);
    h.Step();
    EXPECT_NEAR(engine::Input::GetAxis("Horizontal"), -0.05f, 1e-4f) << "snaps through zero";
    // With no key held the value returns at gravity, 3 per second, which covers the remaining 0.05
    // in about one frame. The exact 0 after 60 frames shows that it settles there and does not
    // swing around it.
    input.KeyEvent("A", false);
    h.Step(60);
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, MouseAndPadAxes) {
    input.MouseMotionEvent({500, 250}, {20, 10});  // devices report down as positive
    input.PadAxisEvent("leftx", 0.05f);
    input.PadButtonEvent("dpleft", true);
    h.Step();
    // Motion is scaled by the axis's sensitivity: 20 * 0.1 = 2 across, and 10 down becomes -1
    // because the axis counts up as positive.
    EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw("Mouse Y"), -1.0f);
    EXPECT_EQ(engine::Input::GetAxis("Joystick Move X"), 0.0f) << "inside the dead zone";
    // The two dpad buttons of a direction act as one axis here: dpleft alone reads as a full -1.
    EXPECT_EQ(engine::Input::GetAxis("Xbox Dpad X"), -1.0f);
    h.Step();
    EXPECT_EQ(engine::Input::GetAxisRaw("Mouse X"), 0.0f) << "motion lasts one frame";
}

TEST_F(InputTest, TouchesMoveThroughTheirPhases) {
    input.TouchEvent(3, engine::TouchPhase::Began, 0.25f, 0.5f);
    h.Step();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
    // Touches are pushed as fractions from the top left and read in pixels from the bottom left:
    // 0.25 * 1000 = 250 across and (1 - 0.5) * 500 = 250 up.
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(250, 250));
    // No event comes in for this frame; a finger that is still down turns Stationary by itself.
    h.Step();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Stationary);
    // The new place is (500, 500), since a fraction of 0 down is the top of the screen, so the
    // delta from (250, 250) is positive on both axes.
    input.TouchEvent(3, engine::TouchPhase::Moved, 0.5f, 0.0f);
    h.Step();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, engine::Vector2(250, 250)) << "origin bottom left";
    input.TouchEvent(3, engine::TouchPhase::Ended, 0.5f, 0.0f);
    h.Step();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    // An ended touch stays readable for one frame so that game code can see the Ended phase, and
    // leaves the list in the next.
    h.Step();
    EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(InputTest, TheMouseCanActAsOneTouch) {
    input.SetMouseActsAsTouch(true);
    input.MouseMotionEvent({100, 100}, {0, 0});
    input.MouseButtonEvent(0, true);
    h.Step();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    // Mouse positions are pushed in pixels from the top, so 100 down on a screen 500 high reads as
    // 400 up.
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(100, 400));
    input.MouseMotionEvent({200, 100}, {100, 0});
    h.Step();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    input.MouseButtonEvent(0, false);
    h.Step();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
}

// The device in use follows the player's hands: a finger makes it touch, any key, click, wheel,
// pad button, pushed stick or moved mouse makes it the desktop's; a resting stick, the back key
// (both kinds have one) or a named button (a script's or a widget's press) changes nothing.
TEST_F(InputTest, TheDeviceInUseIsTheKindOfTheLastInput) {
    using engine::InputDevice;
    // The text in what names the case in a failure, push sends its event when the loop reaches it,
    // and after is the device expected once a frame has run.
    struct Case {
        const char* what;
        std::function<void()> push;
        InputDevice after;
    };
    // The cases share one InputSystem and run in this order, each starting from the device the one
    // before it left. Those that must change nothing come while Touch is in use, where a wrong
    // switch to Desktop would show. Moving or reordering a case can change what it proves.
    const Case cases[] = {
        {"a key", [&] { input.KeyEvent("W", true); }, InputDevice::Desktop},
        {"a touch", [&] { input.TouchEvent(1, engine::TouchPhase::Began, 0.5f, 0.5f); }, InputDevice::Touch},
        {"a mouse motion", [&] { input.MouseMotionEvent({10, 10}, {3, 0}); }, InputDevice::Desktop},
        {"a touch moving", [&] { input.TouchEvent(1, engine::TouchPhase::Moved, 0.6f, 0.5f); }, InputDevice::Touch},
        {"a stick at rest", [&] { input.PadAxisEvent("leftx", 0.1f); }, InputDevice::Touch},
        {"the back key", [&] { input.BackKeyEvent(); }, InputDevice::Touch},
        {"a pushed stick", [&] { input.PadAxisEvent("leftx", -0.9f); }, InputDevice::Desktop},
        {"a touch ending", [&] { input.TouchEvent(1, engine::TouchPhase::Ended, 0.6f, 0.5f); }, InputDevice::Touch},
        {"a pad button", [&] { input.PadButtonEvent("a", true); }, InputDevice::Desktop},
        {"a second touch", [&] { input.TouchEvent(2, engine::TouchPhase::Began, 0.2f, 0.5f); }, InputDevice::Touch},
        {"a named button", [&] { input.NamedButtonEvent("Fire", true); }, InputDevice::Touch},
    };
    EXPECT_EQ(engine::Input::DeviceInUse(), InputDevice::Touch) << "a phone's start";
    for (const Case& c : cases) {
        c.push();
        h.Step();
        EXPECT_EQ(engine::Input::DeviceInUse(), c.after) << "after " << c.what;
    }
}

// A missing button reads as not pressed and a missing axis as 0. The three reads give one report
// between them, although they ask for buttons and for an axis, so a script that polls a wrong name
// every frame does not fill the log.
TEST_F(InputTest, AMissingNameIsReportedOnceByName) {
    EXPECT_FALSE(engine::Input::GetButton("Teleport"));
    EXPECT_FALSE(engine::Input::GetButtonDown("Teleport"));
    EXPECT_EQ(engine::Input::GetAxis("Teleport"), 0.0f);
    EXPECT_EQ(
        h.log().Count("Input: \"Teleport\" is not in the input table (content/input.json); add it there"), 1);
}

TEST_F(InputTest, HandlesResolvedOnceReadWhatTheNamesRead) {
    const engine::ButtonId fire = input.FindButtonId("Fire");
    const engine::AxisId mouseX = input.FindAxisId("Mouse X");
    const engine::KeyId space = input.KeyIdOf("Space");
    const engine::KeyId unused = input.KeyIdOf("F12");  // a key no button uses is tracked too
    ASSERT_TRUE(fire.valid() && mouseX.valid() && space.valid() && unused.valid());
    input.PadButtonEvent("rightshoulder", true);
    input.KeyEvent("F12", true);
    input.MouseMotionEvent({0, 0}, {10, 0});
    h.Step();
    EXPECT_TRUE(engine::Input::GetButtonDown(fire));
    EXPECT_EQ(engine::Input::GetAxisRaw(mouseX), engine::Input::GetAxisRaw("Mouse X"));
    // 10 pixels times the sensitivity of 0.1. The comparison above would also pass if both reads
    // gave 0, so the value is checked too.
    EXPECT_FLOAT_EQ(engine::Input::GetAxisRaw(mouseX), 1.0f);
    EXPECT_TRUE(engine::Input::GetKeyDown(unused));
    EXPECT_FALSE(engine::Input::GetKey(space));
    // A name the table lacks is reported when it is resolved, and its handle reads nothing.
    const engine::ButtonId teleport = input.FindButtonId("Teleport");
    EXPECT_FALSE(teleport.valid());
    // An event sent through an invalid handle is dropped: it neither presses a button nor adds a
    // report, as the count of 1 at the end shows.
    input.NamedButtonEvent(teleport, true);
    h.Step();
    EXPECT_FALSE(engine::Input::GetButton(teleport));
    EXPECT_EQ(h.log().CountContaining("\"Teleport\" is not in the input table"), 1);
}

TEST_F(InputTest, AFreedPointersPressIsTheWidgetsButItsReleaseLetsAHeldButtonGo) {
    input.MouseButtonEvent(0, true);  // captured for looking: the left button fires
    h.Step();
    ASSERT_TRUE(engine::Input::GetButton("Fire"));
    input.SetMouseActsAsTouch(true);  // a panel frees the pointer with the button still down
    // This release comes while the mouse acts as a touch, but its press was made before that. If
    // it went only to the touches, Fire would stay held with nothing left to let it go.
    input.MouseButtonEvent(0, false);
    h.Step();
    EXPECT_TRUE(engine::Input::GetButtonUp("Fire"));
    input.MouseButtonEvent(0, true);  // a click on the panel
    h.Step();
    EXPECT_FALSE(engine::Input::GetButton("Fire")) << "a click on a page fires nothing";
    EXPECT_EQ(engine::Input::touchCount(), 1) << "it is finger 0";
}

// A touch has one phase per frame, so it cannot show its start and end together as a tapped button
// shows both edges. The end is held back one frame, which makes the touch last two frames and
// keeps code that waits for either phase from missing it.
TEST_F(InputTest, ATouchThatEndsInTheFrameItBeganEndsInTheNext) {
    input.TouchEvent(5, engine::TouchPhase::Began, 0.5f, 0.5f);
    input.TouchEvent(5, engine::TouchPhase::Ended, 0.5f, 0.5f);
    h.Step();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
    h.Step();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    h.Step();
    EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST(InputTable, BadEntriesAreRefusedByPlace) {
    engine::InputSystem input;
    std::string error;
    EXPECT_FALSE(input.LoadTable(R"({"axes": [{"name": "X", "source": "wheel"}]})", error));
    EXPECT_EQ(error, "input.json: axis 0 (\"X\"): source must be keys, mouse or pad");
    // The same error string is used again; comparing all of it shows that the second refusal
    // replaces the first one's text and is not added to it.
    EXPECT_FALSE(input.LoadTable(R"({"buttons": [{"name": "Fire", "keys": "Space"}]})", error));
    EXPECT_EQ(error, "input.json: button 0 (\"Fire\"): \"keys\" must be a list");
}

// A misspelt or misplaced field would otherwise be read as absent; each refusal names the entry and field.
TEST(InputTable, RefusesUnknownFieldsAndWrongTypesNamingEntryAndField) {
    struct Case {
        const char* table;
        const char* error;
    };
    // Entries are counted from 0, so the second button is reported as button 1. Types are strict:
    // a 3 in quotes is text and not a number. 1e300 is valid JSON but far beyond what a float can
    // hold, hence the check on size.
    const Case cases[] = {
        {R"({"axes": [], "buton": []})", "input.json: unknown field \"buton\" (expected \"axes\" and \"buttons\")"},
        {R"({"axes": [{"name": "Mouse X", "source": "mouse", "axis": "x", "sensitivty": 2}]})",
         "input.json: axis 0 (\"Mouse X\"): unknown field \"sensitivty\""},
        {R"({"buttons": [{"name": "Jump", "keys": ["Space"]}, {"name": "Fire", "key": ["Space"]}]})",
         "input.json: button 1 (\"Fire\"): unknown field \"key\""},
        {R"({"axes": [{"name": "H", "positive": 4}]})", "input.json: axis 0 (\"H\"): field \"positive\" must be text"},
        {R"({"axes": [{"name": "H", "gravity": "3"}]})",
         "input.json: axis 0 (\"H\"): field \"gravity\" must be a number of sane size"},
        {R"({"axes": [{"name": "H", "dead": 1e300}]})",
         "input.json: axis 0 (\"H\"): field \"dead\" must be a number of sane size"},
        {R"({"buttons": [{"name": "Fire", "pad": [3]}]})",
         "input.json: button 0 (\"Fire\"): field \"pad\" holds names, got a non-string"},
    };
    for (const Case& c : cases) {
        // A new system for each case, so that nothing from an earlier table can affect the next
        // refusal.
        engine::InputSystem input;
        std::string error;
        EXPECT_FALSE(input.LoadTable(c.table, error)) << c.table;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
