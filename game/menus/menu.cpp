// Menu: see menu.h.
#include "game/menus/menu.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/audio_manager.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace {

constexpr int kSoundPanelOpen = 2;
constexpr int kSoundPanelClose = 3;

// The boards grow in from nothing; slow enough to read as a panel opening.
constexpr float kBoardGrowTime = 1.5f;

// Entrance of each button list: how far off it starts (up is positive), how long it takes, and the
// delay of entry i as a fixed part plus a step per entry.
struct Entrance {
    float offsetY;
    float time;
    float fixedDelay;
    float delayStep;
};
constexpr Entrance kRight{-800.0f, 0.5f, 0.1f, 0.0f};
constexpr Entrance kTop{500.0f, 0.5f, 0.0f, 0.1f};
constexpr Entrance kBottom{-500.0f, 0.2f, 0.0f, 0.1f};

void PlaySound(int sound) {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySound(sound);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void Enter(const std::vector<engine::Ref<engine::GameObject>>& buttons, const Entrance& e) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        engine::GameObject* b = buttons[i].Get();
        if (!b) continue;
        const float y = b->transform()->localPosition().y;
        engine::Tween::MoveFrom(b, {.y = y + e.offsetY},
                                {.time = e.time,
                                 .delay = e.fixedDelay + static_cast<float>(i) * e.delayStep,
                                 .ease = engine::Ease::OutExpo});
    }
}

}  // namespace

CS_DEFINE_TYPE(Menu, engine::Behaviour)
void Menu::Reflect(engine::TypeBuilder<Menu>& t) {
    t.Field("SettingsPannel", &Menu::SettingsPannel)
        .Field("StoryPannel", &Menu::StoryPannel)
        .Field("StoryBoard", &Menu::StoryBoard)
        .Field("SettingsBoard", &Menu::SettingsBoard)
        .Field("StoryTextMessge", &Menu::StoryTextMessge)
        .Field("StoryTexts", &Menu::StoryTexts)
        .Field("ButtonsRight", &Menu::ButtonsRight)
        .Field("ButttonsTop", &Menu::ButttonsTop)
        .Field("ButtonsBottom", &Menu::ButtonsBottom)
        .Method("GotoWeaponSel", &Menu::GotoWeaponSel)
        .Method("ShowSettings", &Menu::ShowSettings)
        .Method("ShowStory", &Menu::ShowStory)
        .Method("HideStory", &Menu::HideStory)
        .Method("StoryNext", &Menu::StoryNext)
        .Method("ShowRateUs", &Menu::ShowRateUs)
        .Method("ShowAchievements", &Menu::ShowAchievements)
        .Method("ShowLeadeBoard", &Menu::ShowLeadeBoard)
        .Method("mGames", &Menu::mGames)
        .Method("ButtonEntrance", &Menu::ButtonEntrance);
}

void Menu::Start() {
    engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
    // Leaving a mission through its pause panel arrives here with time stopped.
    engine::Time::SetTimeScale(1.0f);
    if (!Keys::StoryShown.Exists()) Keys::StoryShown.Set(Keys::kStoryShownValue);
    SetShown(SettingsPannel, false);
    FillStoryText();
    // With no delay the entrance runs once the scene's start-up has finished, when every button
    // stands at its designed place.
    Invoke("ButtonEntrance", 0.0f);
}

// The first page shows the story message unless the scene wrote its own text there.
void Menu::FillStoryText() {
    if (StoryTexts.empty() || !StoryTexts[0].Get()) return;
    std::vector<engine::Text*> texts;
    StoryTexts[0].Get()->GetComponentsInChildren(texts, true);
    if (!texts.empty() && texts.front()->text.empty()) texts.front()->text = StoryTextMessge;
}

void Menu::ButtonEntrance() {
    Enter(ButtonsRight, kRight);
    Enter(ButttonsTop, kTop);
    Enter(ButtonsBottom, kBottom);
}

void Menu::GotoWeaponSel() {
    engine::SceneManager::LoadScene("WeaponSelection");
}

void Menu::ShowSettings() {
    engine::Log::Info("Settings");
    SetShown(SettingsPannel, true);
    if (engine::GameObject* board = SettingsBoard.Get()) {
        board->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
        engine::Tween::ScaleFrom(board, {0.0f, 0.0f, 0.0f},
                                 {.time = kBoardGrowTime, .ease = engine::Ease::InCubic});
    }
    PlaySound(kSoundPanelOpen);
}

void Menu::ShowStory() {
    PlaySound(kSoundPanelOpen);
    SetShown(StoryPannel, true);
    if (engine::GameObject* board = StoryBoard.Get())
        engine::Tween::ScaleFrom(board, {0.0f, 0.0f, 0.0f},
                                 {.time = kBoardGrowTime, .ease = engine::Ease::InCubic});
}

void Menu::StoryNext() {
    engine::GameObject* first = StoryTexts.empty() ? nullptr : StoryTexts[0].Get();
    if (!first || !first->activeSelf()) {
        HideStory();
        return;
    }
    first->SetActive(false);
    if (StoryTexts.size() > 1) SetShown(StoryTexts[1], true);
    PlaySound(kSoundPanelOpen);
}

void Menu::HideStory() {
    SetShown(StoryPannel, false);
    PlaySound(kSoundPanelClose);
}

void Menu::ShowRateUs(bool) {}
void Menu::ShowAchievements() {}
void Menu::ShowLeadeBoard() {}
void Menu::mGames() {}

}  // namespace game
