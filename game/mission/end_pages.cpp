// The mission end pages.
#include "game/mission/end_pages.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/open_url.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/common/mission_table.h"
#include "game/menus/loading.h"
#include "game/mission/game_manager.h"
#include "game/shell/audio_manager.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace Log = engine::Log;

namespace {

// Runs the two result scenes after a mission. In both, Start plays the entrance and the page's
// sound, fills in what the page shows and asks for an ad; after that only the button methods act.
// The win page also settles the mission: it reads the chosen mission from the stored keys and the
// counts GameManager left behind, opens the next mission if that is still due, and adds the coins
// to the stored total. Playing a mission again goes through the Loading scene, which is told its
// target beforehand.
constexpr float kBoardGrowTime = 1.0f;
constexpr float kTitleGrowTime = 0.8f;
constexpr float kButtonsRiseTime = 0.5f;
constexpr float kButtonsRiseFrom = 1500.0f;
constexpr int kCompleteSound = 4;
constexpr int kFailedSound = 5;

// The board grows from nothing, the button row rises from below the screen.
void Entrance(engine::GameObject* board, engine::GameObject* buttons) {
    // The tweens run from the given value to the pose set in the scene, so the scene's layout is
    // where the entrance ends.
    if (board) engine::Tween::ScaleFrom(board, {0, 0, 0}, {.time = kBoardGrowTime, .ease = engine::Ease::InCubic});
    if (buttons) {
        const float y = buttons->transform()->localPosition().y;
        // The start height is relative to the row's own place: a row laid out at y -200 starts at
        // -1700.
        engine::Tween::MoveFrom(buttons, {.y = y - kButtonsRiseFrom},
                                {.time = kButtonsRiseTime, .ease = engine::Ease::OutExpo});
    }
}

void PageSound(int sound) {
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->StopMusic(true);
        audio->PlaySound(sound);
    }
}

void SetText(engine::Text* text, int value) {
    if (text) text->text = std::to_string(value);
}

// Entry `mission` - 1 of a designer list; 0 (and a log line) for a mission the list does not cover.
int EntryFor(const std::vector<int>& list, int mission, const char* listName) {
    // Missions count from 1 and the list from 0, so mission 3 reads entry 2. The range is checked
    // before the cast because 0 or a negative number would turn into a huge index.
    if (mission >= 1 && mission <= static_cast<int>(list.size())) return list[static_cast<size_t>(mission - 1)];
    Log::Warning("LevelComplete: ", listName, " has no entry for mission ", mission, "; it pays 0");
    return 0;
}

void PlayMission(int mission) {
    // The target scene must be set before the Loading scene is opened, since the load call itself
    // carries only the name "Loading".
    Loading::LevelToLoad = Missions::SceneFor(mission);
    engine::SceneManager::LoadScene("Loading");
}

void ShowInterstitial() {
    // Without an ad manager the page simply goes on without an ad.
    if (AdManager* ads = AdManager::Instance.Get()) ads->ShowAd();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The complete page

CS_DEFINE_TYPE(LevelComplete, engine::Behaviour)
void LevelComplete::Reflect(engine::TypeBuilder<LevelComplete>& t) {
    t.Field("selLevel", &LevelComplete::selLevel)
        .Field("LevelReward", &LevelComplete::LevelReward)
        .Field("LevelBonus", &LevelComplete::LevelBonus)
        .Field("LevelText", &LevelComplete::LevelText)
        .Field("AlienCountText", &LevelComplete::AlienCountText)
        .Field("headShotsText", &LevelComplete::headShotsText)
        .Field("RewardText", &LevelComplete::RewardText)
        .Field("BonusText", &LevelComplete::BonusText)
        .Field("TotalRewardText", &LevelComplete::TotalRewardText)
        .Field("ScoreBoard", &LevelComplete::ScoreBoard)
        .Field("buttonsObj", &LevelComplete::buttonsObj)
        .Method("Next", &LevelComplete::Next)
        .Method("Home", &LevelComplete::Home)
        .Method("Replay", &LevelComplete::Replay)
        .Method("mGames", &LevelComplete::mGames)
        .Method("LoadLevel", &LevelComplete::LoadLevel);
}

void LevelComplete::Start() {
    Entrance(ScoreBoard.Get(), buttonsObj.Get());
    PageSound(kCompleteSound);
    selLevel = Keys::SelectedLevel.Get();
    // GameManager::LevelCompleted has normally raised the unlock already: winning mission 3 with 3
    // unlocked arrives here with 4 stored, so nothing more is added. Only a store still at the
    // mission just won is moved on, and replaying an old mission leaves later unlocks alone.
    if (Keys::LevelsUnlocked.Get() == selLevel) {
        Keys::LevelsUnlocked.Set(selLevel + 1);
        Log::Info("UnlockLevel", selLevel + 1);
    }
    SetText(LevelText.Get(), Keys::SelectedLevel.Get());
    // The mission's GameManager is gone with its scene; its OnDestroy left the counts in this
    // static record.
    SetText(AlienCountText.Get(), GameManager::lastMission.enemiesKilled);
    SetText(headShotsText.Get(), GameManager::lastMission.headShots);
    paidReward = EntryFor(LevelReward, selLevel, "LevelReward");
    paidBonus = EntryFor(LevelBonus, selLevel, "LevelBonus");
    SetText(RewardText.Get(), paidReward);
    SetText(BonusText.Get(), paidBonus);
    SetText(TotalRewardText.Get(), paidReward + paidBonus);
    // The same two amounts that are shown are paid, so board and store agree: 500 coins with a
    // reward of 200 and a bonus of 50 become 750. The payment belongs to Start, so it happens once
    // per loading of the page and not on a button.
    Keys::TotalMoney.Set(Keys::TotalMoney.Get() + paidReward + paidBonus);
    ShowInterstitial();
}

void LevelComplete::Next() { engine::SceneManager::LoadScene("WeaponSelection"); }
void LevelComplete::Home() { engine::SceneManager::LoadScene("Menu"); }
void LevelComplete::Replay() { LoadLevel(Keys::SelectedLevel.Get()); }

void LevelComplete::LoadLevel(int level) {
    // The choice is stored before the scene loads because GameManager::Awake reads the mission
    // from this key.
    Keys::SelectedLevel.Set(level);
    PlayMission(level);
}

void LevelComplete::mGames() { engine::platform::OpenURL(kMoreGamesLink); }

// ---------------------------------------------------------------------------------------------
// The failed page

CS_DEFINE_TYPE(LevelFailed, engine::Behaviour)
void LevelFailed::Reflect(engine::TypeBuilder<LevelFailed>& t) {
    t.Field("ScoreBoard", &LevelFailed::ScoreBoard)
        .Field("buttonsObj", &LevelFailed::buttonsObj)
        .Field("Title", &LevelFailed::Title)
        .Field("level", &LevelFailed::level)
        .Method("Retry", &LevelFailed::Retry)
        .Method("Home", &LevelFailed::Home)
        .Method("mGames", &LevelFailed::mGames);
}

void LevelFailed::Start() {
    Entrance(ScoreBoard.Get(), buttonsObj.Get());
    // Kept for Retry, which replays this number without reading or writing the store again.
    level = Keys::SelectedLevel.Get();
    PageSound(kFailedSound);
    // The title is optional; without one the board and buttons still make their entrance.
    if (engine::GameObject* title = Title.Get())
        engine::Tween::ScaleFrom(title, {0, 0, 0}, {.time = kTitleGrowTime, .ease = engine::Ease::InCubic});
    ShowInterstitial();
}

void LevelFailed::Retry() { PlayMission(level); }
void LevelFailed::Home() { engine::SceneManager::LoadScene("Menu"); }
void LevelFailed::mGames() { engine::platform::OpenURL(kMoreGamesLink); }

}  // namespace game
