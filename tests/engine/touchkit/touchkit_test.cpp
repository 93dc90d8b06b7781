// Touch kit: fingers in a control's zone drive its axes; keyboard and mouse drive them on a desktop.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/touchkit/touchkit.h"
#include "tests/support/harness.h"

namespace {

using engine::TouchPhase;

// Drives a stick and a touchpad with made-up fingers, keys and mouse motion. Each test feeds the
// InputSystem, steps the harness so the modules take the input in, and reads the result through
// TouchKit::GetAxis or the control's own fields. This table supplies the key and mouse axes; 1000
// is high enough for a held key to reach full deflection within one step.
const char* kTable = R"({"axes": [
    {"name": "Horizontal", "positive": "D", "negative": "A", "gravity": 1000, "sensitivity": 1000},
    {"name": "Vertical", "positive": "W", "negative": "S", "gravity": 1000, "sensitivity": 1000},
    {"name": "Mouse X", "source": "mouse", "axis": "x", "sensitivity": 0.1},
    {"name": "Mouse Y", "source": "mouse", "axis": "y", "sensitivity": 0.1}]})";

class TouchKitTest : public ::testing::Test {
protected:
    TouchKitTest() : h({.registerTypes = engine::RegisterTouchkitTypes}), inputModule(input) {
        std::string error;
        EXPECT_TRUE(input.LoadTable(kTable, error)) << error;
        // On a 1000 by 1000 screen a touch fraction of 0.05 is 50 pixels.
        input.SetScreenSize(1000, 1000);
        h.engine().AddModule(&inputModule);
        h.engine().AddModule(&kit);
        stick = engine::GameObject::Create("Joystick")->AddComponent<engine::Joystick>();
        stick->radius = 0.1f;  // 100 pixels
        pad = engine::GameObject::Create("Touchpad")->AddComponent<engine::Touchpad>();
        pad->sensitivity = 0.01f;
    }
    // The capture is static state that outlives the fixture; left on, it would upset a later test
    // that expects a free pointer.
    ~TouchKitTest() override { engine::TouchKit::SetMouseCaptured(false); }
    // Touches in screen fractions with the origin at the top left, as devices send them.
    void Touch(int id, TouchPhase phase, float x, float yFromBottom) {
        input.TouchEvent(id, phase, x, 1.0f - yFromBottom);
    }

    test::Harness h;
    engine::InputSystem input;
    engine::InputModule inputModule;
    engine::TouchKitModule kit;
    engine::Joystick* stick;
    engine::Touchpad* pad;
};

TEST_F(TouchKitTest, AFingerInTheStickZoneDeflectsItUpToItsRadius) {
    Touch(1, TouchPhase::Began, 0.2f, 0.2f);
    h.Step();
    Touch(1, TouchPhase::Moved, 0.25f, 0.2f);  // 50 px right: half deflection
    h.Step();
    EXPECT_NEAR(engine::TouchKit::GetAxis("Joystick", "Horizontal"), 0.5f, 1e-4f);
    EXPECT_NEAR(engine::TouchKit::GetAxis("Joystick", "Vertical"), 0.0f, 1e-4f);
    // 300 pixels over a radius of 100 would be 3, so the limit of 1 shows. The finger is now
    // straight above its start.
    Touch(1, TouchPhase::Moved, 0.2f, 0.5f);  // 300 px up: clamped to full
    h.Step();
    EXPECT_NEAR(stick->vertical, 1.0f, 1e-4f);
    Touch(1, TouchPhase::Ended, 0.2f, 0.5f);
    h.Step();
    EXPECT_EQ(stick->vertical, 0.0f);
    EXPECT_FALSE(stick->HasFinger());
}

TEST_F(TouchKitTest, ATouchpadDragBecomesLookAxesAndTheStickIgnoresIt) {
    Touch(2, TouchPhase::Began, 0.8f, 0.5f);
    h.Step();
    Touch(2, TouchPhase::Moved, 0.85f, 0.5f);  // 50 px in one frame
    h.Step();
    // 50 pixels times the pad's sensitivity of 0.01 and a further factor of 0.72 gives 0.36.
    EXPECT_NEAR(engine::TouchKit::GetAxis("Touchpad", "Horizontal"), 50 * 0.01f * 0.72f, 1e-4f);
    EXPECT_EQ(stick->horizontal, 0.0f);
    // The finger is still down but sent nothing new. The pad reads movement per frame, whereas the
    // stick holds its deflection.
    h.Step();
    EXPECT_EQ(pad->horizontal, 0.0f) << "a finger that stops looks no further";
}

TEST_F(TouchKitTest, ClaimedFingersAndResetsLeaveTheStickAlone) {
    // The claim comes before the finger lands, so the stick never takes it. It goes by id: finger
    // 4 lands on the same spot and is accepted.
    engine::TouchKit::ClaimTouch(3);  // a button took it
    Touch(3, TouchPhase::Began, 0.2f, 0.2f);
    h.Step();
    EXPECT_FALSE(stick->HasFinger());
    Touch(4, TouchPhase::Began, 0.2f, 0.2f);
    h.Step();
    Touch(4, TouchPhase::Moved, 0.3f, 0.2f);
    h.Step();
    EXPECT_NEAR(stick->horizontal, 1.0f, 1e-4f);
    stick->ResetJoystick();
    // The reset shows at once, without a step, though finger 4 is still down.
    EXPECT_EQ(stick->horizontal, 0.0f);
}

TEST_F(TouchKitTest, KeysAndTheCapturedMouseDriveTheControlsOnADesktop) {
    input.KeyEvent("W", true);
    input.KeyEvent("D", true);
    h.Step();
    // Two full keys make the vector (1, 1), of length 1.414; scaled to length 1, each axis is
    // 0.7071.
    EXPECT_NEAR(stick->vertical, 0.70710678f, 1e-4f) << "a diagonal is no faster";
    EXPECT_NEAR(stick->horizontal, 0.70710678f, 1e-4f);
    input.MouseMotionEvent({500, 500}, {30, 0});
    h.Step();
    EXPECT_EQ(pad->horizontal, 0.0f) << "an uncaptured pointer does not look";
    engine::TouchKit::SetMouseCaptured(true);
    input.MouseMotionEvent({500, 500}, {30, 0});
    h.Step();
    // 30 pixels times the table's 0.1 gives 3; the pad's own sensitivity plays no part. The motion
    // sent before the capture adds nothing.
    EXPECT_NEAR(pad->horizontal, 3.0f, 1e-4f);
}

TEST_F(TouchKitTest, AControlSwitchedOffWithItsHudReadsZeroWithoutAComplaint) {
    // The id is looked up while the pad is live and must still read quietly once it is off.
    const engine::TouchControlId touchpad = engine::TouchKit::FindControlId("Touchpad");
    engine::TouchKit::SetMouseCaptured(true);
    input.MouseMotionEvent({500, 500}, {30, 0});
    h.Step();
    EXPECT_NEAR(engine::TouchKit::GetAxis(touchpad, engine::TouchAxis::Horizontal), 3.0f, 1e-4f);
    pad->gameObject()->SetActive(false);  // a pause hides the HUD
    // No step runs in between, so the read itself must notice that the control is off.
    EXPECT_EQ(engine::TouchKit::GetAxis(touchpad, engine::TouchAxis::Horizontal), 0.0f);
    EXPECT_EQ(engine::TouchKit::GetAxis("Joystick", "Vertical"), 0.0f) << "the stick is still live";
    stick->gameObject()->SetActive(false);
    EXPECT_EQ(engine::TouchKit::GetAxis("Joystick", "Vertical"), 0.0f);
    EXPECT_EQ(h.log().CountContaining("no live control"), 0);
}

TEST_F(TouchKitTest, AMissingControlReadsZeroAndIsReportedOnce) {
    EXPECT_EQ(engine::TouchKit::GetAxis("GunSwipe", "Horizontal"), 0.0f);
    EXPECT_EQ(engine::TouchKit::GetAxis("GunSwipe", "Vertical"), 0.0f);
    // Two reads on different axes leave one line, so the report is made once per name and a read
    // in every frame does not flood the log.
    EXPECT_EQ(h.log().CountContaining("no live control named \"GunSwipe\""), 1);
}

}  // namespace
