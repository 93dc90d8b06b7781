// LevelSelection: see level_selection.h.
#include "game/menus/level_selection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/mission_table.h"
#include "game/menus/level_preview.h"
#include "game/menus/loading.h"
#include "game/shell/audio_manager.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace {

// Positions in lvlButtonSprites: a locked mission, an unlocked one, and the newest unlocked one.
constexpr size_t kLockedSprite = 0;
constexpr size_t kUnlockedSprite = 1;
constexpr size_t kHighestSprite = 2;

// The index of the mission to preview from the stored "SelectedLevel": the stored number is used as
// a 0-based index, so the page shows the mission after the one chosen last. Past the last mission
// it shows the last one; a value the game never writes shows the first, with one log line.
int PreviewIndexFromStore(int missionCount) {
    const int stored = Keys::SelectedLevel.Get();
    if (stored == 0) return 0;  // a fresh store
    if (stored < 0 || stored > missionCount) {
        engine::Log::Warning("stored SelectedLevel ", stored, " is not a mission; previewing mission 1");
        return 0;
    }
    // With 20 missions, a stored 3 gives index 3, which is mission 4; a stored 20 is held to index
    // 19, the last mission.
    return std::min(stored, missionCount - 1);
}

// The stored "LevelsUnlocked" within 1 to one past the last mission.
int UnlockedFromStore(int missionCount) {
    const int stored = Keys::LevelsUnlocked.Get();
    // One past the last mission is a valid value, meaning that all of them are finished. The
    // clamped number is used for this page and not written back to the store.
    const int valid = std::clamp(stored, 1, missionCount + 1);
    if (valid != stored)
        engine::Log::Warning("stored LevelsUnlocked ", stored, " is out of range; using ", valid);
    return valid;
}

}  // namespace

CS_DEFINE_TYPE(LevelSelection, engine::Behaviour)
void LevelSelection::Reflect(engine::TypeBuilder<LevelSelection>& t) {
    t.Field("LevelButtons", &LevelSelection::LevelButtons)
        .Field("levelTexts", &LevelSelection::levelTexts)
        .Field("LevelsUnlocked", &LevelSelection::LevelsUnlocked)
        .Field("lvlButtonSprites", &LevelSelection::lvlButtonSprites)
        .Field("locks", &LevelSelection::locks)
        .Field("levelImages", &LevelSelection::levelImages)
        .Field("levelsTexts", &LevelSelection::levelsTexts)
        .Field("levelImage", &LevelSelection::levelImage)
        .Field("levelsText", &LevelSelection::levelsText)
        .Field("levelInfoText", &LevelSelection::levelInfoText)
        .Field("preview", &LevelSelection::preview)
        .Field("levelToLoad", &LevelSelection::levelToLoad)
        .Method("DisplayLevel", &LevelSelection::DisplayLevel)
        .Method("LoadLevel", &LevelSelection::LoadLevel)
        .Method("Back", &LevelSelection::Back);
}

void LevelSelection::Start() {
    const int missions = Missions::Count();
    // Chooses the preview and sets levelToLoad, so LoadLevel has a mission to start even if the
    // player presses no level button first.
    DisplayLevel(PreviewIndexFromStore(missions));
    if (AudioManager* audio = AudioManager::instance.Get()) audio->StopMusic(false);
    // Has to come before UnlockedFromStore, so a fresh store reads 1 and opens the first mission.
    if (!Keys::LevelsUnlocked.Exists()) Keys::LevelsUnlocked.Set(1);
    const int unlocked = UnlockedFromStore(missions);
    engine::Log::Info("LevelsUnlocked", Keys::LevelsUnlocked.Get());
    // After the last mission the count is one past the buttons: there is no 21st lock to hide.
    const int unlockedButtons = std::min<int>(unlocked, static_cast<int>(locks.size()));
    // Hides the locks of the unlocked missions and leaves the rest as the page set them. The limit
    // on the lock count keeps the index in range for a list shorter than the unlocked number.
    for (int i = 0; i < unlockedButtons; ++i)
        if (engine::GameObject* lock = locks[static_cast<size_t>(i)].Get()) lock->SetActive(false);

    LevelsUnlocked = unlocked;
    // Sized to match LevelButtons so both share an index; a button that is missing or has no text
    // keeps an empty entry.
    levelTexts.assign(LevelButtons.size(), {});
    engine::Log::Info("Unlocked", LevelsUnlocked);
    for (size_t i = 0; i < LevelButtons.size(); ++i) {
        engine::Image* button = LevelButtons[i].Get();
        if (!button) continue;
        std::vector<engine::Text*> texts;
        button->gameObject()->GetComponentsInChildren(texts, true);
        if (!texts.empty()) {
            levelTexts[i] = texts.front();
            texts.front()->text = std::to_string(i + 1);
        }
        const int n = static_cast<int>(i);
        // `n` counts from 0 and LevelsUnlocked from 1. With LevelsUnlocked at 3, buttons 0 and 1
        // get the unlocked sprite, button 2 the highest one, and button 3 onward the locked one.
        // With 20 buttons and a count of 21, none is marked highest.
        size_t sprite = n > LevelsUnlocked - 1 ? kLockedSprite : kUnlockedSprite;
        if (sprite == kUnlockedSprite && n + 1 == LevelsUnlocked) sprite = kHighestSprite;
        // A sprite list that is too short leaves the button with the sprite it already has.
        if (sprite < lvlButtonSprites.size()) button->sprite = lvlButtonSprites[sprite];
    }
}

// Takes an index from 0, while the title, the preview and the scene lookup use mission numbers
// from 1. A locked mission can be previewed too; the lock is tested in LoadLevel.
void LevelSelection::DisplayLevel(int levelNum) {
    const int missions = Missions::Count();
    if (levelNum < 0 || levelNum >= missions) {
        engine::Log::Warning("DisplayLevel ", levelNum, " is not a mission index; previewing mission 1");
        levelNum = 0;
    }
    const size_t i = static_cast<size_t>(levelNum);
    if (engine::Image* image = levelImage.Get()) {
        // The sprite is set and the old runtime texture dropped before the preview is asked for.
        // If Show returns false, the image therefore falls back to this mission's sprite instead
        // of keeping the previous mission's picture.
        if (i < levelImages.size()) image->sprite = levelImages[i];
        image->runtimeTexture.reset();
        if (LevelPreview* p = preview.Get()) p->Show(levelNum + 1);
    }
    if (engine::Text* text = levelsText.Get(); text && i < levelsTexts.size()) text->text = levelsTexts[i];
    if (engine::Text* title = levelInfoText.Get()) title->text = "MISSION " + std::to_string(levelNum + 1);
    // Remembered for LoadLevel, which starts the mission on show. An index that was out of range
    // has become 0 by now.
    levelToLoad = levelNum;
    engine::Log::Info("levelNum", levelNum);
}

// The argument is ignored; the mission comes from the last DisplayLevel call.
void LevelSelection::LoadLevel(int) {
    const int mission = levelToLoad + 1;
    // With LevelsUnlocked at 3, missions 1 to 3 pass and mission 4 stays on this page.
    if (LevelsUnlocked >= mission) {
        // Stored as a mission number from 1. PreviewIndexFromStore reads it as an index from 0,
        // which is why the page next opens on the following mission.
        Keys::SelectedLevel.Set(mission);
        // Set before the scene change, so the target scene is in place when the "Loading" scene
        // starts.
        Loading::LevelToLoad = Missions::SceneFor(mission);
        engine::SceneManager::LoadScene("Loading");
    }
    engine::Log::Info("loading level ", mission);
}

void LevelSelection::Back() {
    engine::SceneManager::LoadScene("WeaponSelection");
}

}  // namespace game
