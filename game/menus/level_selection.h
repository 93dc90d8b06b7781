// LevelSelection: the mission selection page. It shows the missions as numbered buttons marked
// locked, playable or highest unlocked, previews one mission at a time (its picture, description and
// title), and launches the previewed mission through the loading page when it is unlocked. Locked
// missions can be previewed but not launched.
//
// Stored values are checked before they are used: a "SelectedLevel" or "LevelsUnlocked" outside
// what the game ever writes logs one line naming the key and the value, and the page goes on with
// the nearest value that makes sense, so it never reads past its lists or unlocks what was not won.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class LevelPreview;

class LevelSelection : public engine::Behaviour {
    CS_TYPE(LevelSelection)
public:
    std::vector<engine::Ref<engine::Image>> LevelButtons;  // one per mission, in mission order
    std::vector<engine::Ref<engine::Text>> levelTexts;     // their number labels (start-up)
    int LevelsUnlocked = 0;                                // copy of the stored value (start-up)
    // 0 locked, 1 unlocked, 2 the highest unlocked mission.
    std::vector<engine::AssetPath> lvlButtonSprites;
    std::vector<engine::Ref<engine::GameObject>> locks;  // lock mark per mission button
    std::vector<engine::AssetPath> levelImages;          // preview picture per mission
    std::vector<std::string> levelsTexts;                // preview description per mission
    engine::Ref<engine::Image> levelImage;
    engine::Ref<engine::Text> levelsText;
    engine::Ref<engine::Text> levelInfoText;
    // Draws the preview picture from the mission's level (optional).
    engine::Ref<LevelPreview> preview;

    void Start() override;

    // Previews the mission with 0-based index `levelNum`; the mission buttons call it.
    void DisplayLevel(int levelNum);
    // The play button: launches the previewed mission if it is unlocked. `level` is not used.
    void LoadLevel(int level);
    void Back();

    int levelToLoadIndex() const { return levelToLoad; }

private:
    int levelToLoad = 0;  // previewed mission, 0-based
};

}  // namespace game
