// The exit confirmation: the back key opens and closes it, "yes" leaves through the activity calls
// and ends the run, and every scene of the build has one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/activity.h"
#include "game/register_types.h"
#include "game/shell/exit_page_handler.h"
#include "tests/support/harness.h"

namespace {

using game::ExitPageHandler;

// The handler finds its panel through the path "ExitPage/Panel", so the child's name and its place
// under the root must match that string. The doubled braces matter: nlohmann reads a list of
// string-first pairs as an object, and the extra pair around it makes an array of one object,
// which is the shape "objects", "components" and "children" have here.
const std::string kDialogScene = nlohmann::json{
    {"objects",
     {{{"name", "ExitPage"},
       {"components", {{{"type", "ExitPageHandler"}, {"ExitPage_NoAd", "ExitPage/Panel"}}}},
       {"children",
        {{{"name", "Panel"}}}}}}}}.dump();

// The activity as a phone would see it: the calls, in order.
class RecordingActivity : public engine::platform::ActivityBackend {
public:
    // Copies the name into a string of its own, because a string_view may point at text that is
    // gone once the call returns. Nothing else happens, so "finish" leaves the test process
    // running.
    void Call(std::string_view method) override { calls.emplace_back(method); }
    std::vector<std::string> calls;
};

// A headless game with the input module, so the back key reaches the frame as the window sends it.
class ExitPage : public ::testing::Test {
protected:
    // Both registrations hand over plain addresses of members, so the destructor has to undo them.
    // The activity backend is set through a free function rather than on this engine, which means
    // it would otherwise stay in place for the tests that follow.
    ExitPage()
        : harness_(test::HarnessOptions{.registerTypes = game::RegisterGameTypes}), inputModule_(input_) {
        harness_.engine().AddModule(&inputModule_);
        engine::platform::SetActivityBackend(&activity_);
    }
    // Runs before any member is destroyed, so the module and the activity are still alive while
    // they are being unhooked.
    ~ExitPage() override {
        engine::platform::SetActivityBackend(nullptr);
        harness_.engine().RemoveModule(&inputModule_);
    }

    // The event goes in before the step, so the frame that runs next is the one that sees the key.
    // Each call is one complete press.
    void PressBack() {
        input_.BackKeyEvent();
        harness_.Step(1);
    }
    // Reads the panel's own flag, not whether its parents are active. The lookup has to find a
    // hidden panel too, and its result is used unchecked, so this only works with a scene that has
    // that path.
    bool PanelShown() { return harness_.world().FindByPath("ExitPage/Panel")->activeSelf(); }

    // Order matters: members are built top down and destroyed bottom up. The input system exists
    // before the module that is built on it, and the harness with its engine goes last.
    test::Harness harness_;
    engine::InputSystem input_;
    engine::InputModule inputModule_;
    RecordingActivity activity_;
};

TEST_F(ExitPage, TheBackKeyOpensTheDialogAndThenClosesIt) {
    ASSERT_TRUE(harness_.LoadSceneText(kDialogScene)) << harness_.lastError();
    ExitPageHandler& dialog = *ExitPageHandler::Instance;
    harness_.Step(2);
    EXPECT_FALSE(PanelShown());

    PressBack();
    EXPECT_TRUE(dialog.IsExitPageOpened);
    EXPECT_TRUE(PanelShown());
    // Three more frames with no new event: a handler that reacted to the same press again would
    // toggle the panel here.
    harness_.Step(3);
    EXPECT_TRUE(PanelShown()) << "the key counts once, in the frame it went down";

    PressBack();
    EXPECT_FALSE(dialog.IsExitPageOpened);
    EXPECT_FALSE(PanelShown());
    // Opening and closing with the key must not reach the activity; only the "yes" path does.
    EXPECT_TRUE(activity_.calls.empty());
}

TEST_F(ExitPage, NoClosesItAndOpeningSwitchesTheHandlerBackOn) {
    ASSERT_TRUE(harness_.LoadSceneText(kDialogScene)) << harness_.lastError();
    ExitPageHandler& dialog = *ExitPageHandler::Instance;
    PressBack();
    dialog.NoClick();
    EXPECT_FALSE(dialog.IsExitPageOpened);
    EXPECT_FALSE(PanelShown());

    // Switched off, the handler cannot hear the key; opening it from elsewhere brings it back.
    dialog.gameObject()->SetActive(false);
    // The call goes through the reference taken earlier, which still works because an inactive
    // object is not destroyed.
    dialog.Open();
    EXPECT_TRUE(dialog.gameObject()->activeSelf());
    EXPECT_TRUE(PanelShown());
    // This press proves that the handler hears the key again: were it still deaf, the flag would
    // stay true from Open().
    PressBack();
    EXPECT_FALSE(dialog.IsExitPageOpened);
}

TEST_F(ExitPage, ReloadingTheSceneStartsWithTheDialogClosed) {
    ASSERT_TRUE(harness_.LoadSceneText(kDialogScene)) << harness_.lastError();
    PressBack();
    // Without an open dialog here, the closed one after the reload would prove nothing.
    ASSERT_TRUE(ExitPageHandler::Instance->IsExitPageOpened);
    ASSERT_TRUE(harness_.LoadSceneText(kDialogScene)) << harness_.lastError();
    // Instance is read afresh after the load, since it must now lead to the second scene's
    // handler.
    EXPECT_FALSE(ExitPageHandler::Instance->IsExitPageOpened);
    EXPECT_FALSE(PanelShown());
}

TEST_F(ExitPage, YesSendsTheAppToTheBackgroundEndsTheActivityAndTheRun) {
    ASSERT_TRUE(harness_.LoadSceneText(kDialogScene)) << harness_.lastError();
    PressBack();
    harness_.world().FindByPath("ExitPage")->SendMessage("YesClick");  // as the panel's button calls it
    // Compares the order as well as the names: the app goes to the background first, then the
    // activity finishes. No frame is stepped in between, so the calls and the quit request must
    // come from the click itself.
    EXPECT_EQ(activity_.calls, (std::vector<std::string>{"moveTaskToBack", "finish"}));
    EXPECT_TRUE(harness_.engine().QuitRequested());
    EXPECT_EQ(harness_.engine().ExitCode(), 0);
}

TEST_F(ExitPage, AHandlerWithoutItsPanelIsRefused) {
    const std::string scene =
        nlohmann::json{{"objects", {{{"name", "ExitPage"}, {"components", {{{"type", "ExitPageHandler"}}}}}}}}
            .dump();
    EXPECT_FALSE(harness_.LoadSceneText(scene));
    // The message has to name the unset field, so that whoever edits the scene can find it.
    EXPECT_NE(harness_.lastError().find("ExitPage_NoAd"), std::string::npos) << harness_.lastError();
}

TEST_F(ExitPage, EveryBuildSceneAnswersTheBackKey) {
    harness_.prefs().SetInt("SelectedLevel", 1);
    for (const char* scene : {"Start", "Menu", "WeaponSelection", "LevelSelection", "Loading", "Theme1",
                              "Theme2", "Theme3", "LevelComplete", "LevelFailed"}) {
        SCOPED_TRACE(scene);
        // All scenes load into one harness, and each pass leaves its dialog open, so the closed
        // check below also shows that nothing carries over from the scene before. A failed
        // assertion ends the whole test, leaving the later scenes untried.
        ASSERT_TRUE(harness_.LoadScene(scene)) << harness_.lastError();
        ASSERT_TRUE(ExitPageHandler::Instance);
        EXPECT_FALSE(ExitPageHandler::Instance->ExitPage_NoAd->activeSelf());
        PressBack();
        EXPECT_TRUE(ExitPageHandler::Instance->ExitPage_NoAd->activeSelf());
    }
}

}  // namespace
