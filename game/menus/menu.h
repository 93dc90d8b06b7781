// Menu: the main menu, the hub the player comes back to from the shop, the mission pages and the
// pause panel. It brings its buttons into place, leads on to the weapon shop, and opens the
// two-page story panel and the settings panel. Arriving from a paused mission it sets time going
// again; while it runs the display never sleeps.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class Menu : public engine::Behaviour {
    CS_TYPE(Menu)
public:
    // Designer-set objects.
    engine::Ref<engine::GameObject> SettingsPannel;
    engine::Ref<engine::GameObject> StoryPannel;
    engine::Ref<engine::GameObject> StoryBoard;
    engine::Ref<engine::GameObject> SettingsBoard;
    std::string StoryTextMessge =
        "Welcome Commando...\nAliens have invaded some lands \nand working on some Nuclear Technologies "
        "which "
        "can destroy whole earth.\nYour job is to clear all those alien bases and bring those nuclear cells "
        "which can power up whole world.";
    // The story pages; entries 0 and 1 are used.
    std::vector<engine::Ref<engine::GameObject>> StoryTexts;
    std::vector<engine::Ref<engine::GameObject>> ButtonsRight;   // rise into place
    std::vector<engine::Ref<engine::GameObject>> ButttonsTop;    // drop into place
    std::vector<engine::Ref<engine::GameObject>> ButtonsBottom;  // rise quickly

    void Start() override;

    void GotoWeaponSel();
    void ShowSettings();
    void ShowStory();
    void HideStory();
    void StoryNext();
    // Buttons the menu carries without an effect of their own.
    void ShowRateUs(bool show);
    void ShowAchievements();
    void ShowLeadeBoard();
    void mGames();

    // The entrance of the three button lists; scheduled when the menu starts.
    void ButtonEntrance();

private:
    void FillStoryText();
};

}  // namespace game
