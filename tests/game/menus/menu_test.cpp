// The main menu on its real scene: what it does when it starts, the story pages with their sounds,
// the buttons' entrance and the sound setting that lasts across scenes but not across launches.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/menus/menu.h"
#include "game/menus/settings.h"
#include "game/register_types.h"
#include "game/shell/audio_manager.h"
#include "tests/support/harness.h"

namespace {

// Runs the real menu scene with tweens attached and calls the menu's methods directly instead of
// pressing its buttons. Tests usually go through Open, which loads the scene, lets two frames pass
// and finds the menu; the entrance test loads by itself because it needs positions from before the
// first frame. Sound state is static and shared by the whole process, so the fixture sets it to on
// both before and after each test.
class MenuPage : public ::testing::Test {
protected:
    MenuPage() : h_(test::HarnessOptions{.registerTypes = game::RegisterGameTypes}) {
        game::Settings::SoundOn = true;
        engine::AudioSystem::SetMasterVolume(1.0f);
        h_.engine().AddModule(&tweens_);
    }
    ~MenuPage() override {
        // Members are destroyed in reverse order, so tweens_ goes before h_. Removing the module
        // here keeps the engine from holding a pointer to a destroyed module.
        h_.engine().RemoveModule(&tweens_);
        game::Settings::SoundOn = true;
        engine::AudioSystem::SetMasterVolume(1.0f);
    }

    // A failed ASSERT leaves only this method, not the test that called it. Each call loads the
    // scene afresh and replaces menu_, so pointers taken from the previous scene must not be used
    // afterwards.
    void Open() {
        ASSERT_TRUE(h_.LoadScene("Menu")) << h_.lastError();
        h_.Step(2);
        menu_ = h_.world().FindObjectOfType<game::Menu>();
        ASSERT_NE(menu_, nullptr);
    }
    // Asks about the whole parent chain: a page that is itself active still counts as hidden while
    // its panel is closed. A path that isn't found fails the test and reads as hidden.
    bool Shown(const char* path) {
        engine::GameObject* o = h_.world().FindByPath(path, true);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
    float Y(const char* path) { return h_.world().FindByPath(path, true)->transform()->localPosition().y; }
    // Needs a live AudioManager, so a test must create one before calling this.
    int LastSound() { return game::AudioManager::instance.Get()->lastSound; }

    test::Harness h_;
    engine::TweenModule tweens_;
    game::Menu* menu_ = nullptr;
};

TEST_F(MenuPage, StartsTimeAgainKeepsTheScreenAwakeMarksTheStoryAndHidesSettings) {
    engine::Time::SetTimeScale(0.0f);  // as the pause panel leaves it
    engine::Screen::SetSleepTimeout(engine::Screen::kSystemSetting);
    Open();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
    EXPECT_EQ(h_.prefs().GetString("StoryShown"), "true");
    EXPECT_FALSE(Shown("MenuCanvas/SettingsPannel"));
    EXPECT_FALSE(Shown("MenuCanvas/StoryPannel"));
}

TEST_F(MenuPage, StoryTurnsOnePageThenClosesAndReopensOnItsSecondPage) {
    Open();
    ASSERT_NE(h_.content().InstantiatePrefab("shell/AudioManager"), nullptr);
    h_.Step(1);
    const char* first = "MenuCanvas/StoryPannel/StoryBoard/Page1";
    const char* second = "MenuCanvas/StoryPannel/StoryBoard/Page2";
    menu_->ShowStory();
    EXPECT_TRUE(Shown(first));
    EXPECT_EQ(LastSound(), 2);
    menu_->StoryNext();
    EXPECT_FALSE(Shown(first));
    EXPECT_TRUE(Shown(second));
    EXPECT_EQ(LastSound(), 2);
    menu_->StoryNext();
    EXPECT_FALSE(Shown("MenuCanvas/StoryPannel"));
    EXPECT_EQ(LastSound(), 3);

    // The first page was turned away before closing, so this opening starts on the second page and
    // a single StoryNext closes the panel.
    menu_->ShowStory();
    EXPECT_TRUE(Shown(second)) << "pages are not reset";
    menu_->StoryNext();
    EXPECT_FALSE(Shown("MenuCanvas/StoryPannel"));
    // The first page carries the story message.
    const auto* text = h_.world().FindByPath(first, true)->GetComponent<engine::Text>();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the rest of the message is free to change.
    EXPECT_EQ(text->text.rfind("Welcome Commando...\nAliens have invaded some lands \n", 0), 0u);
}

TEST_F(MenuPage, ButtonsComeIntoPlaceFromTheirSidesOneAfterAnother) {
    ASSERT_TRUE(h_.LoadScene("Menu")) << h_.lastError();
    // The resting heights are read before any frame runs, while the buttons still stand where the
    // scene places them.
    const float playRest = Y("MenuCanvas/PlayButton");
    const float storyRest = Y("MenuCanvas/StoryButton");
    const float settingsRest = Y("MenuCanvas/SettingsButton");
    h_.Step(3);  // the entrance starts once the scene's start-up is over
    const float story = Y("MenuCanvas/StoryButton");
    // The button starts 500 above its rest. Leaving out one unit at each end proves it has left
    // the start and not yet arrived.
    EXPECT_TRUE(story > storyRest + 1.0f && story < storyRest + 499.0f)
        << "the first top button is on its way: " << story;
    EXPECT_NEAR(Y("MenuCanvas/SettingsButton"), settingsRest + 500.0f, 0.5f) << "the second waits 0.1 s";
    EXPECT_LT(Y("MenuCanvas/PlayButton"), playRest - 700.0f) << "play rises from far below";
    // Long enough for the delayed buttons as well as the first one to finish.
    h_.Simulate(1.0f);
    EXPECT_NEAR(Y("MenuCanvas/PlayButton"), playRest, 0.5f);
    EXPECT_NEAR(Y("MenuCanvas/StoryButton"), storyRest, 0.5f);
    EXPECT_NEAR(Y("MenuCanvas/SettingsButton"), settingsRest, 0.5f);
}

TEST_F(MenuPage, SoundOffSilencesEverythingAndStaysOffWhenTheMenuOpensAgain) {
    Open();
    menu_->ShowSettings();
    EXPECT_TRUE(h_.log().Contains("Settings"));
    auto* settings = h_.world().FindObjectOfType<game::Settings>();
    ASSERT_NE(settings, nullptr);
    settings->ToggleSound();
    EXPECT_TRUE(h_.log().Contains("Toggle"));
    EXPECT_EQ(engine::AudioSystem::masterVolume(), 0.0f);
    EXPECT_FALSE(Shown("MenuCanvas/SettingsPannel/SettingsBoard/SoundOnButton"));
    EXPECT_TRUE(Shown("MenuCanvas/SettingsPannel/SettingsBoard/SoundOffButton"));

    // The second load builds new settings objects, so the choice can only have come through state
    // that outlives the scene.
    Open();  // leave and come back
    menu_->ShowSettings();
    EXPECT_TRUE(Shown("MenuCanvas/SettingsPannel/SettingsBoard/SoundOffButton"));
    EXPECT_FALSE(Shown("MenuCanvas/SettingsPannel/SettingsBoard/SoundOnButton"));
    EXPECT_EQ(engine::AudioSystem::masterVolume(), 0.0f);

    // Looked up again because the earlier pointer belongs to the scene that was replaced.
    h_.world().FindObjectOfType<game::Settings>()->ToggleSound();
    EXPECT_EQ(engine::AudioSystem::masterVolume(), 1.0f);
    EXPECT_TRUE(Shown("MenuCanvas/SettingsPannel/SettingsBoard/SoundOnButton"));
}

}  // namespace
