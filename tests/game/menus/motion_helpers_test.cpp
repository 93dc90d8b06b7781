// The UI motion helpers on small scenes: a slide in and out, a fade, the typed help messages with
// their timing, and the drag that looks around.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/menus/button_anims.h"
#include "game/menus/move_ui_base.h"
#include "game/menus/touch_drag_controll.h"
#include "game/menus/type_writer.h"
#include "game/player/input_control.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace {

// Builds small scenes from JSON text and drives the motion components through a harness that has
// the input and tween modules attached. Each test loads its objects, checks the state they start
// in, triggers a component, then advances simulated time and reads positions, colours or look
// values. Timings are in game seconds, so results don't depend on the speed of the machine.
class Motion : public ::testing::Test {
protected:
    // inputModule_ is built on input_, so input_ must stay declared before it: members are
    // initialised in declaration order, whatever the order written here.
    Motion() : h_(test::HarnessOptions{.registerTypes = game::RegisterGameTypes}), inputModule_(input_) {
        h_.engine().AddModule(&inputModule_);
        h_.engine().AddModule(&tweens_);
    }
    ~Motion() override {
        // Both modules are destroyed before h_, so they are taken out of the engine while they
        // still exist.
        h_.engine().RemoveModule(&tweens_);
        h_.engine().RemoveModule(&inputModule_);
    }
    // Takes only the array of objects and wraps it into a scene. A parse or load error fails here
    // with the harness's message.
    void Load(const std::string& objects) {
        ASSERT_TRUE(h_.LoadSceneText(R"({"objects": )" + objects + "}")) << h_.lastError();
    }
    engine::GameObject* Find(const char* path) { return h_.world().FindByPath(path, true); }

    test::Harness h_;
    engine::InputSystem input_;
    engine::InputModule inputModule_;
    engine::TweenModule tweens_;
};

TEST_F(Motion, ASlideStartsOffItsRestComesBackAndLeavesOnlyOneUnit) {
    // The panel rests at x = 100; left with addValue 300 puts it at 100 - 300 = -200 as soon as
    // the scene is loaded, before any frame.
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "transform": {"position": [100, 50, 0]},
         "components": [{"type": "RectTransform"}, {"type": "Image"},
                        {"type": "MoveUIBase", "xDir": true, "left": true, "addValue": 300, "time": 0.5}]}]}])");
    engine::GameObject* panel = Find("Canvas/Panel");
    auto* slide = panel->GetComponent<game::MoveUIBase>();
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, -200.0f) << "300 units left of its rest";
    slide->Call();
    // A little longer than the slide's 0.5 s, so the tween has certainly ended.
    h_.Simulate(0.6f);
    EXPECT_NEAR(panel->transform()->localPosition().x, 100.0f, 0.01f);
    // Reverse moves from the rest, not back to the start: 100 - 1 = 99, where undoing the slide
    // would give -200.
    slide->Reverse();
    h_.Simulate(0.6f);
    EXPECT_NEAR(panel->transform()->localPosition().x, 99.0f, 0.01f) << "one unit, not addValue";
}

TEST_F(Motion, AFadingTextStartsClearEndsAtItsOpacityAndFadesOutReversed) {
    // The tint #ff8000 is full red and about half green (128 / 255), which lets the test tell a
    // change of opacity from a change of colour.
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label",
         "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Hi"},
                        {"type": "MoveUIBase", "alphaFade": true, "IsText": true, "alphaVal": 0.8, "time": 0.5,
                         "_textColor": "#ff8000"}]}]}])");
    auto* text = Find("Canvas/Label")->GetComponent<engine::Text>();
    auto* fade = Find("Canvas/Label")->GetComponent<game::MoveUIBase>();
    EXPECT_EQ(text->color.a, 0.0f);
    EXPECT_NEAR(text->color.r, 1.0f, 1e-3f);
    fade->CallStart();
    // 0.3 s into a 0.5 s fade, so the opacity must lie strictly between its two ends. The next 0.5
    // s carry it past the finish.
    h_.Simulate(0.3f);
    EXPECT_GT(text->color.a, 0.0f);
    EXPECT_LT(text->color.a, 0.8f);
    h_.Simulate(0.5f);
    EXPECT_FLOAT_EQ(text->color.a, 0.8f);
    fade->Reverse();
    h_.Simulate(0.7f);
    EXPECT_FLOAT_EQ(text->color.a, 0.0f);
    EXPECT_NEAR(text->color.g, 0.5f, 0.01f) << "only the opacity changes";
}

TEST_F(Motion, ButtonAnimsPlaysEveryWidgetBelowItAndItsOverlay) {
    // A lacks "up" and so starts 40 below its rest, while B has it and starts 40 above. Row
    // carries no component of its own, so B is found only if the search goes deeper than direct
    // children.
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Group",
         "components": [{"type": "ButtonAnims", "blackScreen": true, "_blackTexture": "Canvas/Dark"}],
         "children": [
           {"name": "A", "components": [{"type": "RectTransform"}, {"type": "MoveUIBase", "yDir": true, "addValue": 40}]},
           {"name": "Row", "children": [
             {"name": "B", "components": [{"type": "RectTransform"},
                                          {"type": "MoveUIBase", "yDir": true, "up": true, "addValue": 40}]}]}]},
        {"name": "Dark", "components": [{"type": "RectTransform"}, {"type": "Image", "enabled": false}]}]}])");
    // The group's list of widgets is read only after one frame has run.
    h_.Step(1);
    auto* anims = Find("Canvas/Group")->GetComponent<game::ButtonAnims>();
    ASSERT_EQ(anims->_buttons.size(), 2u) << "nested widgets count too";
    EXPECT_FLOAT_EQ(Find("Canvas/Group/A")->transform()->localPosition().y, -40.0f);
    EXPECT_FLOAT_EQ(Find("Canvas/Group/Row/B")->transform()->localPosition().y, 40.0f);
    anims->CallAllAnims();
    EXPECT_TRUE(h_.log().Contains("showanims"));
    EXPECT_TRUE(Find("Canvas/Dark")->GetComponent<engine::Image>()->enabled());
    // Neither widget sets a time, so this wait has to cover the component's default duration.
    h_.Simulate(1.1f);
    EXPECT_NEAR(Find("Canvas/Group/A")->transform()->localPosition().y, 0.0f, 0.01f);
    EXPECT_NEAR(Find("Canvas/Group/Row/B")->transform()->localPosition().y, 0.0f, 0.01f);
    anims->ReverseAll();
    // Checked without a step: the overlay goes at the call, not when the reversed motion ends.
    EXPECT_FALSE(Find("Canvas/Dark")->GetComponent<engine::Image>()->enabled());
}

TEST_F(Motion, TheTypewriterTypesTwoMessagesWithItsPausesAndShowsOk) {
    Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Help",
         "components": [{"type": "RectTransform"},
                        {"type": "TypeWriter", "TextMsg": "Canvas/Help/Text", "AllMessages": ["Hello", "World"],
                         "OkBtn": "Canvas/Help/Ok", "Tint": "Canvas/Tint"}],
         "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                      {"name": "Ok", "active": false}]},
        {"name": "Tint", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}])");
    auto* text = Find("Canvas/Help/Text")->GetComponent<engine::Text>();
    auto* writer = Find("Canvas/Help")->GetComponent<game::TypeWriter>();
    // Tint is inactive in the scene text, so the component itself has switched it on, before any
    // frame.
    EXPECT_TRUE(Find("Canvas/Tint")->activeSelf());
    // Typing starts 0.6 s in; five letters take about five pauses of 0.2 s and five frames.
    const float frame = 1.0f / 60.0f;
    float t = 0.0f;
    // Steps one frame at a time and returns the moment the condition first holds. The clock t runs
    // on between calls, so differences between results are durations, and the 10 s limit covers
    // the whole test, not each wait. A condition that never comes true ends the wait at the limit,
    // and the checks that follow then fail.
    auto runUntil = [&](const std::function<bool()>& done) {
        while (!done() && t < 10.0f) {
            h_.Step(1);
            t += frame;
        }
        return t;
    };
    const float firstLetter = runUntil([&] { return !text->text.empty(); });
    EXPECT_NEAR(firstLetter, 0.6f, 2 * frame);
    const float firstDone = runUntil([&] { return writer->msgCount == 1; });
    // Five pauses of 0.2 s plus five frames make about 1.08 s; the three frames of tolerance
    // absorb rounding to whole frames.
    EXPECT_NEAR(firstDone - firstLetter, 1.0f + 5 * frame, 3 * frame);
    EXPECT_EQ(text->text, "Hello");
    // An exact match on one letter also shows that the first message was cleared, since appending
    // would give "HelloW".
    const float secondLetter = runUntil([&] { return text->text == "W"; });
    EXPECT_NEAR(secondLetter - firstDone, 1.1f, 3 * frame) << "0.1 s, then 1 s between messages";
    runUntil([&] { return writer->msgCount == 2; });
    // Leaves time for the button, which need not appear in the frame that counts the second
    // message.
    h_.Simulate(0.2f);
    EXPECT_EQ(text->text, "World");
    EXPECT_TRUE(Find("Canvas/Help/Ok")->activeSelf());
    writer->CloseHelp();
    EXPECT_FALSE(Find("Canvas/Help")->activeSelf());
    EXPECT_FALSE(Find("Canvas/Tint")->activeSelf());
}

TEST_F(Motion, ADragOnTheRightHalfLooksARestingFingerKeepsItAndTheLeftHalfIsIgnored) {
    Load(R"([{"name": "Player", "components": [{"type": "InputControl"}, {"type": "TouchDragControll"}]}])");
    h_.Step(1);
    auto* input = Find("Player")->GetComponent<game::InputControl>();
    auto* drag = Find("Player")->GetComponent<game::TouchDragControll>();
    // Set by hand so the touch path is in use wherever the test runs.
    input->mobileControls = true;
    // Positions are fractions of the screen, so 0.2 lies left of the middle and 0.7 right of it.
    // Each event gets its own frame, so that a press and a move are never handled together.
    input_.TouchEvent(0, engine::TouchPhase::Began, 0.2f, 0.5f);  // left half
    h_.Step(1);
    input_.TouchEvent(0, engine::TouchPhase::Moved, 0.3f, 0.5f);
    h_.Step(1);
    EXPECT_FALSE(drag->Dragging);
    EXPECT_EQ(input->lookX, 0.0f);
    input_.TouchEvent(0, engine::TouchPhase::Ended, 0.3f, 0.5f);
    h_.Step(1);

    // A different finger number, so nothing remembered about the ignored touch can help this one.
    input_.TouchEvent(1, engine::TouchPhase::Began, 0.7f, 0.5f);
    h_.Step(1);
    input_.TouchEvent(1, engine::TouchPhase::Moved, 0.75f, 0.5f);
    h_.Step(1);
    EXPECT_TRUE(drag->Dragging);
    // The finger moves 0.75 - 0.7 = 0.05 of the width, and ten times that is 0.5.
    EXPECT_NEAR(input->lookX, 0.5f, 0.05f) << "a twentieth of the screen is half a unit of look";
    const float look = input->lookX;
    h_.Step(10);  // the finger rests
    // Look holds its value while the finger stays down, even with no new movement; only lifting
    // the finger brings it back to zero.
    EXPECT_FLOAT_EQ(input->lookX, look);
    input_.TouchEvent(1, engine::TouchPhase::Ended, 0.75f, 0.5f);
    h_.Step(1);
    EXPECT_FALSE(drag->Dragging);
    EXPECT_EQ(input->lookX, 0.0f);
}

}  // namespace
