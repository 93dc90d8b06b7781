// The mission as the player, the weapons and the NPCs see it: whether the player is down, and the
// HUD prompts they ask for. Implemented by the mission manager, found through Current<MissionStatus>.
#pragma once

namespace game {

class MissionStatus {
public:
    // The player has gone down in this mission (the death path is running).
    virtual bool PlayerDown() const = 0;
    // The health readouts follow the player's hit points.
    virtual void UpdateHealth() = 0;
    // The player fell below 1: the continue offer (or the failed page).
    virtual void ShowSavePopup() = 0;
    // The player dies now, without the offer.
    virtual void LetHimDie() = 0;
    // Grenades are not available yet in this mission.
    virtual void ShowGrenedeHelpTxt() = 0;
    // No grenades left: offer a video for more.
    virtual void ShowWatchVideoForGrenade() = 0;

protected:
    ~MissionStatus() = default;
};

}  // namespace game
