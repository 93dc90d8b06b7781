// GameManager: the one controller of a mission scene. At creation it sets up the chosen mission
// (its level object, the player's start point, the kill target); during play it counts the kills
// the enemies report, decides the win, runs the death path to the continue offer or the failed page,
// pauses and resumes, and keeps the HUD's current weapon and grenade count in step with the
// inventory. Other code reaches it through the class-wide `instance`; on-screen controls, delayed
// calls and scripts call its handlers by name.
//
// The complete page needs the kill and headshot counts of the mission just played after the mission
// scene (and this manager with it) is gone. A Ref to the manager reads null by then, so the counts
// are copied into the class-wide `lastMission` record when the manager is destroyed with its scene
// (before the next scene wakes); creation clears the record. Taking the copy at the end catches every
// change, also the kills the enemies add to the fields directly.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/common/mission_status.h"

namespace engine {
class Text;
class Image;
class Joystick;
}  // namespace engine

namespace game {

class PlayerWeapons;
class WeaponBehavior;

// The outcome of the last mission played, readable after its scene has gone.
struct MissionTally {
    int SelectedLevel = 0;
    int enemiesKilled = 0;
    int headShots = 0;
};

class GameManager : public engine::Behaviour, public MissionStatus {
    CS_TYPE(GameManager)
public:
    // Fields in the order designers see them; the references are wired by the scene (see Validate).
    bool testLevel = false;
    engine::Ref<engine::Image> RefillCircle;
    static inline engine::Ref<GameManager> instance;
    // Set by `--mission N`: the stored "SelectedLevel" is played even when it is not unlocked yet.
    static inline bool missionFromCommandLine = false;
    engine::Ref<engine::Image> CellActivator;
    engine::Ref<engine::Image> CellCollector;
    engine::Ref<engine::GameObject> chargingHUD;
    engine::Ref<engine::Image> ChargeStatus;
    engine::Ref<engine::GameObject> CollectText;
    engine::Ref<engine::GameObject> EnemyIndicator;
    engine::Ref<engine::GameObject> CanvasMain;
    int SelectedLevel = 0;
    engine::Ref<engine::GameObject> Player;
    std::vector<engine::Ref<engine::Transform>> PlayerPos;
    std::vector<engine::Ref<engine::GameObject>> Levels;
    engine::Ref<engine::GameObject> Level1Help;
    engine::Ref<engine::GameObject> HUD;
    engine::Ref<engine::Text> PopUpTextRef;
    engine::Ref<engine::Joystick> JoyStick;

private:
    int curwep = 1;  // HUD weapon slot: 1 primary, 2 secondary, 3 melee, 4 grenade

public:
    int Health = 0;
    int maxHealth = 0;
    engine::Ref<engine::Text> HealthText;
    engine::Ref<engine::Image> HealthBarFill;
    engine::Ref<engine::Image> curwepIcon;
    std::vector<engine::AssetPath> wepSprites;
    engine::Ref<engine::Image> nextwepIcon;
    std::vector<engine::AssetPath> WepSrpites2;

private:
    // The HUD's weapon figures, kept in step by the weapon's ammunition events.
    int curBulletsLeft = 0;
    int curAmmo = 0;

public:
    engine::Ref<engine::Text> AmmoText;
    bool PlayerDead = false;
    engine::Ref<engine::Image> FadeImage;
    engine::Ref<engine::GameObject> SavePopUp;
    engine::Ref<engine::GameObject> PausePanel;
    engine::Ref<engine::GameObject> Help1, Help2, Help3, Help4;
    engine::Ref<engine::GameObject> MissionCompleteObj;

private:
    // Enemy deaths, kept for the log; not used for winning.
    int EnemiesKilled = 0;

public:
    engine::Ref<engine::Text> grenadeCountText;
    engine::Ref<engine::Text> targetText;
    engine::Ref<engine::GameObject> headShotAnimObj;
    engine::Ref<engine::GameObject> grenedeHelpTextAnim;
    engine::Ref<engine::GameObject> watchVideoForGrenadePopUp;

private:
    bool LifeGiven = false;  // the continue offer has been made in this mission

public:
    int levelTarget = 0;

private:
    // Counted from the kills and headshots the enemies report.
    int enemiesKilled = 0;
    int headShots = 0;

public:
    int Kills() const { return enemiesKilled; }
    int EnemyDeaths() const { return EnemiesKilled; }
    int HeadShots() const { return headShots; }
    int ShownBullets() const { return curBulletsLeft; }
    int ShownAmmo() const { return curAmmo; }

    static inline MissionTally lastMission;

    int hudWeaponSlot() const { return curwep; }
    bool continueOffered() const { return LifeGiven; }

    // Refuses a mission scene whose designer set-up is incomplete, naming what is missing.
    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Reported by the player, the enemies and the mission objects.
    bool PlayerDown() const override { return PlayerDead; }
    void UpdateHealth() override;
    void ShowSavePopup() override;
    void CheckTarget();
    void UpdateTargetText();
    void ShowHeadShot();
    void HideHeadShot();
    void Changeweapon(bool next);
    void UpdateGrenadeText();
    void ShowWatchVideoForGrenade() override;
    void ShowGrenedeHelpTxt() override;
    void HideGrenedeHelp();
    void LevelCompleted();
    void LoadLevelComplete();
    void PauseForAction(bool pause);
    void ammoFRefillStatus(float value);
    void saveAndResume();
    void LetHimDie() override;
    void LevelFail();
    void SwitchLevelTarget();

    // Bound to on-screen controls.
    void PauseGame(bool pause);
    void Replay();
    void Home();
    void ChangeweaponCyclic();
    void DefaultWeapon();
    void GranadeWeapon();
    void UpdateHUDweapons();
    void AddGrenades();
    void CloseWatchVideoForGrenade();
    void AddGrenadeAfterVideo();

    // The mission HUD's help and cell controls, and the tutorial of mission 1.
    void cellActions();
    void ShowLevelHelp(bool show);
    void DelayedLevelHelp();
    void HelpMove();
    void showShootHelp();
    void hideShootHelp();
    void showSwitchHelp();
    void hideSwitchHelp();
    // Shows `text` rising over the HUD for `time` seconds of game time.
    engine::Routine TextPop(std::string text, float time);

private:
    // The events the mission follows (game_manager_events.cpp): kills, the player's health, headshots,
    // the weapon's ammunition.
    void Listen();
    void StopListening();
    void TutorialInput();
    // The tutorial's steps advanced by their keyboard, mouse and pad equivalents.
    void DesktopTutorialInput();
    // What those steps wait for, resolved at creation.
    struct TutorialNames {
        engine::AxisId mouseX, mouseY, lookX, lookY, moveX, moveY, wheel;
        engine::ButtonId moves[4], switches[5];
    };
    TutorialNames tutorialNames_;
    // The icon and figures of the weapon in hand.
    void ShowWeaponInHand();
    // The mission to play: the stored or designer number, or mission 1 when that number has no
    // level object and start point in this scene.
    int ChooseMission();
    PlayerWeapons* Inventory(const char* forWhat) const;
    WeaponBehavior* GrenadeBehavior(const char* forWhat) const;
    void SelectOnInventory(int slot, bool isOffhandThrow);
};

}  // namespace game
