// GameManager: the mission controller (see game_manager.h).
#include "game/mission/game_manager.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "engine/content/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "game/common/mission_table.h"
#include "game/mission/cell.h"
#include "game/player/fps_player.h"
#include "game/shell/audio_manager.h"
#include "game/shell/prefs_keys.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Log = engine::Log;

// Runs one mission from scene load to scene exit. Awake settles which mission to play, puts the
// player at its start, wakes only that mission's level and sets the kill target. After that, calls
// from the HUD, the player and the energy cell drive it: kills or the cell lead to LevelCompleted,
// a fall leads to the single continue or to LevelFail, and both ends load a page scene after a
// delay. The time scale is shared by the pauses, the pop-ups and the continue. Validate vouches
// for the designer references, which is why later code uses them without checks.
CS_DEFINE_TYPE(GameManager, engine::Behaviour)
void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Field("testLevel", &GameManager::testLevel)
        .Field("RefillCircle", &GameManager::RefillCircle)
        .Field("CellActivator", &GameManager::CellActivator)
        .Field("CellCollector", &GameManager::CellCollector)
        .Field("chargingHUD", &GameManager::chargingHUD)
        .Field("ChargeStatus", &GameManager::ChargeStatus)
        .Field("CollectText", &GameManager::CollectText)
        .Field("EnemyIndicator", &GameManager::EnemyIndicator)
        .Field("CanvasMain", &GameManager::CanvasMain)
        .Field("SelectedLevel", &GameManager::SelectedLevel)
        .Field("Player", &GameManager::Player)
        .Field("PlayerPos", &GameManager::PlayerPos)
        .Field("Levels", &GameManager::Levels)
        .Field("Level1Help", &GameManager::Level1Help)
        .Field("HUD", &GameManager::HUD)
        .Field("PopUpTextRef", &GameManager::PopUpTextRef)
        .Field("JoyStick", &GameManager::JoyStick)
        .Field("curwep", &GameManager::curwep)
        .Field("Health", &GameManager::Health)
        .Field("maxHealth", &GameManager::maxHealth)
        .Field("HealthText", &GameManager::HealthText)
        .Field("HealthBarFill", &GameManager::HealthBarFill)
        .Field("curwepIcon", &GameManager::curwepIcon)
        .Field("wepSprites", &GameManager::wepSprites)
        .Field("nextwepIcon", &GameManager::nextwepIcon)
        .Field("WepSrpites2", &GameManager::WepSrpites2)
        .Field("curBulletsLeft", &GameManager::curBulletsLeft)
        .Field("curAmmo", &GameManager::curAmmo)
        .Field("AmmoText", &GameManager::AmmoText)
        .Field("PlayerDead", &GameManager::PlayerDead)
        .Field("FadeImage", &GameManager::FadeImage)
        .Field("SavePopUp", &GameManager::SavePopUp)
        .Field("PausePanel", &GameManager::PausePanel)
        .Field("Help1", &GameManager::Help1)
        .Field("Help2", &GameManager::Help2)
        .Field("Help3", &GameManager::Help3)
        .Field("Help4", &GameManager::Help4)
        .Field("MissionCompleteObj", &GameManager::MissionCompleteObj)
        .Field("EnemiesKilled", &GameManager::EnemiesKilled)
        .Field("grenadeCountText", &GameManager::grenadeCountText)
        .Field("targetText", &GameManager::targetText)
        .Field("headShotAnimObj", &GameManager::headShotAnimObj)
        .Field("grenedeHelpTextAnim", &GameManager::grenedeHelpTextAnim)
        .Field("watchVideoForGrenadePopUp", &GameManager::watchVideoForGrenadePopUp)
        .Field("LifeGiven", &GameManager::LifeGiven)
        .Field("levelTarget", &GameManager::levelTarget)
        .Field("enemiesKilled", &GameManager::enemiesKilled)
        .Field("headShots", &GameManager::headShots);

    // The method names handed to Invoke in this code are all registered here, so a renamed method
    // has to change in both places.
    t.Method("UpdateHealth", &GameManager::UpdateHealth)
        .Method("ShowSavePopup", &GameManager::ShowSavePopup)
        .Method("CheckTarget", &GameManager::CheckTarget)
        .Method("UpdateTargetText", &GameManager::UpdateTargetText)
        .Method("ShowHeadShot", &GameManager::ShowHeadShot)
        .Method("HideHeadShot", &GameManager::HideHeadShot)
        .Method("Changeweapon", &GameManager::Changeweapon)
        .Method("UpdateGrenadeText", &GameManager::UpdateGrenadeText)
        .Method("ShowWatchVideoForGrenade", &GameManager::ShowWatchVideoForGrenade)
        .Method("ShowGrenedeHelpTxt", &GameManager::ShowGrenedeHelpTxt)
        .Method("HideGrenedeHelp", &GameManager::HideGrenedeHelp)
        .Method("LevelCompleted", &GameManager::LevelCompleted)
        .Method("LoadLevelComplete", &GameManager::LoadLevelComplete)
        .Method("PauseForAction", &GameManager::PauseForAction)
        .Method("ammoFRefillStatus", &GameManager::ammoFRefillStatus)
        .Method("saveAndResume", &GameManager::saveAndResume)
        .Method("LetHimDie", &GameManager::LetHimDie)
        .Method("LevelFail", &GameManager::LevelFail)
        .Method("SwitchLevelTarget", &GameManager::SwitchLevelTarget)
        .Method("PauseGame", &GameManager::PauseGame)
        .Method("Replay", &GameManager::Replay)
        .Method("Home", &GameManager::Home)
        .Method("ChangeweaponCyclic", &GameManager::ChangeweaponCyclic)
        .Method("DefaultWeapon", &GameManager::DefaultWeapon)
        .Method("GranadeWeapon", &GameManager::GranadeWeapon)
        .Method("UpdateHUDweapons", &GameManager::UpdateHUDweapons)
        .Method("AddGrenades", &GameManager::AddGrenades)
        .Method("CloseWatchVideoForGrenade", &GameManager::CloseWatchVideoForGrenade)
        .Method("AddGrenadeAfterVideo", &GameManager::AddGrenadeAfterVideo)
        .Method("cellActions", &GameManager::cellActions)
        .Method("ShowLevelHelp", &GameManager::ShowLevelHelp)
        .Method("DelayedLevelHelp", &GameManager::DelayedLevelHelp)
        .Method("HelpMove", &GameManager::HelpMove)
        .Method("showShootHelp", &GameManager::showShootHelp)
        .Method("hideShootHelp", &GameManager::hideShootHelp)
        .Method("showSwitchHelp", &GameManager::showSwitchHelp)
        .Method("hideSwitchHelp", &GameManager::hideSwitchHelp);
}

namespace {

// There is no null check: the callers pass references that Validate has required. A new field
// shown through here belongs in that list too.
void SetShown(engine::GameObject* object, bool shown) {
    object->SetActive(shown);
}
void SetShown(engine::Component* widget, bool shown) {
    widget->gameObject()->SetActive(shown);
}

}  // namespace

bool GameManager::Validate(std::string& error) const {
    // Every designer field is required; refusing the scene here names the gap at load instead of
    // failing somewhere in the middle of a mission.
    const std::pair<const char*, bool> required[] = {
        {"RefillCircle", bool(RefillCircle)},
        {"CellActivator", bool(CellActivator)},
        {"CellCollector", bool(CellCollector)},
        {"chargingHUD", bool(chargingHUD)},
        {"ChargeStatus", bool(ChargeStatus)},
        {"CollectText", bool(CollectText)},
        {"EnemyIndicator", bool(EnemyIndicator)},
        {"CanvasMain", bool(CanvasMain)},
        {"Player", bool(Player)},
        {"Level1Help", bool(Level1Help)},
        {"HUD", bool(HUD)},
        {"PopUpTextRef", bool(PopUpTextRef)},
        {"JoyStick", bool(JoyStick)},
        {"HealthText", bool(HealthText)},
        {"HealthBarFill", bool(HealthBarFill)},
        {"curwepIcon", bool(curwepIcon)},
        {"nextwepIcon", bool(nextwepIcon)},
        {"AmmoText", bool(AmmoText)},
        {"FadeImage", bool(FadeImage)},
        {"SavePopUp", bool(SavePopUp)},
        {"PausePanel", bool(PausePanel)},
        {"Help1", bool(Help1)},
        {"Help2", bool(Help2)},
        {"Help3", bool(Help3)},
        {"Help4", bool(Help4)},
        {"MissionCompleteObj", bool(MissionCompleteObj)},
        {"grenadeCountText", bool(grenadeCountText)},
        {"targetText", bool(targetText)},
        {"headShotAnimObj", bool(headShotAnimObj)},
        {"grenedeHelpTextAnim", bool(grenedeHelpTextAnim)},
        {"watchVideoForGrenadePopUp", bool(watchVideoForGrenadePopUp)},
    };
    std::string missing;
    // All the gaps are gathered into one message, such as "HUD, JoyStick", so a designer can fix a
    // scene in a single pass.
    for (const auto& [field, set] : required)
        if (!set) missing += (missing.empty() ? "" : ", ") + std::string(field);
    if (!missing.empty()) {
        error = "GameManager needs these fields set: " + missing;
        return false;
    }
    // Works for both lists, whatever their element type. It rejects an empty list and stops at the
    // first unset entry; the reported index counts from 0, so "entry 2" belongs to mission 3.
    auto checkList = [&error](const char* field, const auto& list) {
        if (list.empty()) {
            error = std::string("GameManager needs ") + field + ": one entry per mission";
            return false;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) {
                error = std::string("GameManager ") + field + " entry " + std::to_string(i) + " is not set";
                return false;
            }
        }
        return true;
    };
    if (!checkList("PlayerPos", PlayerPos) || !checkList("Levels", Levels)) return false;
    for (const auto& [field, list] :
         {std::pair{"wepSprites", &wepSprites}, std::pair{"WepSrpites2", &WepSrpites2}}) {
        // HUD slot n reads entry n - 1, so slots 1 to 3 need three icons in each list. Only the
        // length is checked here, not whether the entries are set.
        if (list->size() < 3) {
            error = std::string("GameManager ") + field +
                    " needs an entry for each of the slots 1 to 3, got " + std::to_string(list->size());
            return false;
        }
    }
    return true;
}

// Judges the number Awake has put in SelectedLevel and returns the mission to play without
// changing the field. Whatever the store holds, the result has an entry in both lists, as mission
// 1 is the fallback and Validate refuses empty lists.
int GameManager::ChooseMission() {
    // A mission needs both a start position and a level, so the shorter list sets the limit: 10
    // positions and 8 levels make 8 missions.
    const int available = static_cast<int>(std::min(PlayerPos.size(), Levels.size()));
    if (!testLevel && !Keys::SelectedLevel.Exists()) {
        // A fresh store (a mission scene started directly): nothing is wrong, mission 1 is the start.
        Log::Info("GameManager: no mission chosen yet; playing mission 1");
        return 1;
    }
    if (SelectedLevel >= 1 && SelectedLevel <= available) {
        // A store edited by hand (or by another build) must not open missions the player has not won
        // their way to; `--mission` asks for one on purpose. Mission 1 is always open.
        const int unlocked = std::max(1, Keys::LevelsUnlocked.Get());
        // With 3 unlocked, a stored 3 is played and a stored 5 falls through to mission 1, unless
        // a test or the command line asked for it.
        if (testLevel || missionFromCommandLine || SelectedLevel <= unlocked) return SelectedLevel;
        Log::Warning("GameManager: the stored \"SelectedLevel\" ", SelectedLevel,
                     " is not unlocked yet (\"LevelsUnlocked\" ", unlocked, "); playing mission 1 instead");
        return 1;
    }
    // Only a damaged store or a test set-up gets here; mission 1 keeps the game playable.
    Log::Error("GameManager: ", testLevel ? "the test level " : "the stored \"SelectedLevel\" ",
               SelectedLevel, " is not a mission of this scene (1 to ", available,
               "); playing mission 1 instead");
    return 1;
}

void GameManager::Awake() {
    {
        namespace Input = engine::Input;
        // The input names are turned into ids once, here. The order of the two name lists fixes
        // which index of moves and switches stands for which button, so code reading those arrays
        // depends on it.
        TutorialNames& n = tutorialNames_;
        n.mouseX = Input::FindAxisId("Mouse X");
        n.mouseY = Input::FindAxisId("Mouse Y");
        n.lookX = Input::FindAxisId("Joystick Look X");
        n.lookY = Input::FindAxisId("Joystick Look Y");
        n.moveX = Input::FindAxisId("Joystick Move X");
        n.moveY = Input::FindAxisId("Joystick Move Y");
        n.wheel = Input::FindAxisId("Mouse Scroll Wheel");
        const char* const moves[] = {"Forward", "Back", "Left", "Right"};
        for (size_t i = 0; i < std::size(moves); ++i) n.moves[i] = Input::FindButtonId(moves[i]);
        const char* const switches[] = {"Select Next Weapon", "Select Previous Weapon", "Select Weapon 1",
                                        "Select Weapon 2", "Select Weapon 3"};
        for (size_t i = 0; i < std::size(switches); ++i) n.switches[i] = Input::FindButtonId(switches[i]);
    }
    // Read once and kept: below it still tells what the store held after SelectedLevel has been
    // replaced.
    const int stored = Keys::SelectedLevel.Get();
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->StopMusic(true);
        audio->PlaySound(Missions::StartSoundFor(testLevel ? SelectedLevel : stored));
        Log::Info("stop music play music");
        audio->StopMusic(false);
    }
    curwep = 1;
    instance = this;
    // Paired with StopListening in OnDestroy.
    Listen();
    // No stale counts of an earlier mission while this one runs.
    lastMission = {};

    // In a test the designer's own SelectedLevel stays; otherwise the stored choice overwrites it.
    // This has to come before ChooseMission, which judges the field.
    if (!testLevel) SelectedLevel = stored;
    const int chosen = ChooseMission();
    // Compared before the field is overwritten. A stored mission 9 in a scene of 8 gives 1 here
    // and sets this flag, so the tutorial below runs although 9 is past its limit of 4.
    const bool replaced = chosen != SelectedLevel;
    SelectedLevel = chosen;

    SetShown(RefillCircle.Get(), false);
    SetShown(CellActivator.Get(), false);
    SetShown(CellCollector.Get(), false);
    Log::Info("SelLevl", SelectedLevel);

    // ChooseMission has kept the number between 1 and the length of the shorter list, so this
    // index fits both PlayerPos and Levels.
    const size_t entry = static_cast<size_t>(SelectedLevel - 1);
    engine::Transform* start = PlayerPos[entry].Get();
    // The player is moved before being switched on below, so it is not first shown where the scene
    // file left it.
    Player->transform()->SetPositionAndRotation(start->position(), start->rotation());
    for (const auto& level : Levels) SetShown(level.Get(), false);
    // All levels go off first, then the chosen one comes on, so exactly one is active however the
    // scene was saved. Switching it on also makes its energy cell active, which DirectionManager
    // requires before it takes the cell as the arrow's target.
    SetShown(Levels[entry].Get(), true);
    SetShown(Player.Get(), true);
    SetShown(FadeImage.Get(), false);

    // The tutorial runs on every real play of mission 1; a designer testing mission 1 with a later
    // mission stored skips it. A replaced mission number is a real play of mission 1.
    if (SelectedLevel == 1 && (replaced || stored <= 4)) {
        SetShown(Help1.Get(), true);
        // The tutorial starts with its first help panel and without the next-weapon icon.
        SetShown(nextwepIcon.Get(), false);
    }
    // Late enough for the inventory to have woken.
    Invoke("UpdateGrenadeText", 0.1f);
    SwitchLevelTarget();
    headShots = 0;
}

void GameManager::OnDestroy() {
    StopListening();
    // The scene is going: keep what the complete page shows, however the counts were reached.
    lastMission = {SelectedLevel, enemiesKilled, headShots};
}

// Needs the final SelectedLevel, which is why Awake calls it only after the choice has been made.
void GameManager::SwitchLevelTarget() {
    levelTarget = Missions::TargetFor(SelectedLevel);
    UpdateTargetText();
}

// ---------------------------------------------------------------------------------------------
// Kills and the win

void GameManager::UpdateTargetText() {
    targetText->text = Log::Concat(enemiesKilled, "/", levelTarget);
}

void GameManager::CheckTarget() {
    // Every kill at or past the target schedules its own completion; the unlock below guards itself.
    if (enemiesKilled >= levelTarget) Invoke("LevelCompleted", 1.5f);
}

// Reached in two ways: 1.5 seconds after a kill that meets the target, or at once from
// Cell::Collect, where the kill count may still be short. It shows the banner, and the page scene
// follows 2 seconds later.
void GameManager::LevelCompleted() {
    SetShown(MissionCompleteObj.Get(), true);
    Invoke("LoadLevelComplete", 2.0f);
    // Winning mission 4 with 4 unlocked opens 5; a second call then finds 4 below 5 and does
    // nothing. Winning mission 2 again changes nothing either. The test is "at least" because a
    // mission asked for on the command line can lie beyond the unlocked ones.
    if (SelectedLevel >= Keys::LevelsUnlocked.Get()) {
        const int unlocked = SelectedLevel + 1;
        Keys::LevelsUnlocked.Raise(unlocked);  // another instance may have unlocked more meanwhile
        Log::Info("UnlockLevel", unlocked);
    }
}

void GameManager::LoadLevelComplete() {
    engine::SceneManager::LoadScene("LevelComplete");
}

void GameManager::ShowHeadShot() {
    // Hiding first restarts the banner's animation when it is already up.
    SetShown(headShotAnimObj.Get(), false);
    SetShown(headShotAnimObj.Get(), true);
    Invoke("HideHeadShot", 2.0f);
    // The banner call is also what counts the headshot; OnDestroy hands the sum to the complete
    // page.
    ++headShots;
}

void GameManager::HideHeadShot() {
    SetShown(headShotAnimObj.Get(), false);
}

// ---------------------------------------------------------------------------------------------
// Health, death and the continue

void GameManager::UpdateHealth() {
    FPSPlayer* player = FPSPlayer::instance.Get();
    if (!player) {
        Log::Error("GameManager: no FPSPlayer in the scene; the health display is not updated");
        return;
    }
    // The casts drop the fraction, so 45.9 hit points show as 45.
    Health = static_cast<int>(player->HitPoints());
    maxHealth = static_cast<int>(player->MaximumHitPoints());
    HealthText->text = Log::Concat(Health, "/", maxHealth);
    // The division is done in floats because whole numbers would give 0 for any health below the
    // maximum: 45 of 100 fills 0.45 of the bar. A maximum of 0 leaves the bar empty instead of
    // dividing by it.
    HealthBarFill->fillAmount =
        maxHealth > 0 ? static_cast<float>(Health) / static_cast<float>(maxHealth) : 0.0f;
}

void GameManager::ShowSavePopup() {
    // One continue per mission: any later fall, also one while the offer is still open, is final.
    if (LifeGiven) {
        LetHimDie();
        return;
    }
    SetShown(FadeImage.Get(), true);
    SetShown(SavePopUp.Get(), true);
    engine::Time::SetTimeScale(1.0f);
    // The continue is used up when the offer appears, not when it is accepted, so saveAndResume
    // has nothing to mark.
    LifeGiven = true;
}

// The final death, whether the offer is refused or the player falls again. It clears the offer and
// the fade and sets the clock to normal speed before the death and the wait for the failed page. A
// missing player is only logged, so the mission still ends.
void GameManager::LetHimDie() {
    SetShown(SavePopUp.Get(), false);
    engine::Time::SetTimeScale(1.0f);
    PlayerDead = true;
    SetShown(FadeImage.Get(), false);
    if (FPSPlayer* player = FPSPlayer::instance.Get())
        player->Die();
    else
        Log::Error("GameManager: no FPSPlayer in the scene to die; the mission fails all the same");
    Invoke("LevelFail", 1.5f);
}

void GameManager::LevelFail() {
    engine::SceneManager::LoadScene("LevelFailed");
}

void GameManager::saveAndResume() {
    // The player comes back with half the maximum, 50 of 100. The health display is refreshed at
    // the end of this method, so it reads the revived value.
    if (FPSPlayer* player = FPSPlayer::instance.Get()) player->Revive(player->MaximumHitPoints() / 2.0f);
    SetShown(SavePopUp.Get(), false);
    engine::Time::SetTimeScale(1.0f);
    SetShown(FadeImage.Get(), false);
    UpdateHealth();
}

// ---------------------------------------------------------------------------------------------
// Pausing and leaving

void GameManager::PauseForAction(bool pause) {
    // The stick is let go on both edges so no movement carries over the pause.
    JoyStick->ResetJoystick();
    // Pauses do not stack: one call with false sets the scale to 1, however many pauses came
    // before it and whatever the scale was then.
    engine::Time::SetTimeScale(pause ? 0.0f : 1.0f);
    SetShown(HUD.Get(), !pause);
    // On resuming, the stick is reset once more now that the HUD is active again.
    if (!pause) JoyStick->ResetJoystick();
}

void GameManager::PauseGame(bool pause) {
    PauseForAction(pause);
    // The action prompts use PauseForAction alone; only the pause menu adds its panel on top.
    SetShown(PausePanel.Get(), pause);
}

void GameManager::Replay() {
    // Reloading the scene runs Awake afresh, so the mission is read from the store again and the
    // level starts over.
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex);
}

void GameManager::Home() {
    engine::SceneManager::LoadScene("Menu");
}

// ---------------------------------------------------------------------------------------------
// Weapon slot bookkeeping

PlayerWeapons* GameManager::Inventory(const char* forWhat) const {
    PlayerWeapons* inventory = PlayerWeapons::instance.Get();
    // Each caller tests the result and passes the name of the action, so the log tells what was
    // left out.
    if (!inventory) Log::Error("GameManager: no PlayerWeapons in the scene; ", forWhat, " is skipped");
    return inventory;
}

// SelectWeapon is a routine, started here on the inventory itself and not waited for, so the
// caller goes on without knowing whether the change has finished.
void GameManager::SelectOnInventory(int slot, bool isOffhandThrow) {
    if (PlayerWeapons* inventory = Inventory("the weapon selection"))
        inventory->StartRoutine(inventory->SelectWeapon(slot, isOffhandThrow, false));
}

void GameManager::Changeweapon(bool next) {
    Log::Info("Cur1", curwep);
    if (next) {
        // Going forward starts from the slot the inventory really holds, as the HUD's number may
        // lag behind it; without an inventory the HUD's own number is used.
        if (PlayerWeapons* inventory = Inventory("the weapon change")) curwep = inventory->CurrentSlot();
        // From melee (or beyond) the next weapon is the primary.
        curwep = curwep >= 2 ? 1 : curwep + 1;
    } else {
        // Going back starts from the HUD's number: 1 wraps to 2, 2 goes to 1, 3 to 2, and the
        // grenade's 4 to 3.
        curwep = curwep <= 1 ? 2 : curwep - 1;
    }
    Log::Info("Cur2", curwep);
    UpdateHUDweapons();
}

void GameManager::ChangeweaponCyclic() {
    if (PlayerWeapons* inventory = Inventory("the weapon switch")) curwep = inventory->CurrentSlot();
    // While paused the switch button only resynchronises the HUD slot.
    if (engine::Time::timeScale() <= 0.0f) return;
    // The button toggles between the first two slots: 1 goes to 2, and 2 or anything higher goes
    // to 1, so it does not stop at melee or grenades.
    curwep = curwep >= 2 ? 1 : curwep + 1;
    Log::Info("curwep ", curwep);
    UpdateHUDweapons();
}

void GameManager::DefaultWeapon() {
    // Takes over the slot the inventory reports, then UpdateHUDweapons selects it again as a
    // normal weapon and brings the icons into line.
    if (PlayerWeapons* inventory = Inventory("the weapon reset")) curwep = inventory->CurrentSlot();
    UpdateHUDweapons();
}

void GameManager::GranadeWeapon() {
    // The HUD's 4 only marks that grenades are in hand; the inventory is asked for its own grenade
    // slot. UpdateHUDweapons is not called, so the icons and the ammunition figure stay as they
    // were.
    curwep = 4;
    if (PlayerWeapons* inventory = Inventory("the grenade selection"))
        inventory->StartRoutine(inventory->SelectWeapon(inventory->GrenadeSlot(), true, false));
}

void GameManager::UpdateHUDweapons() {
    // Melee has no ammunition figure.
    SetShown(AmmoText.Get(), curwep != 3);
    // Despite the name this also changes the weapon. It comes before the icon check, so a slot
    // without icons is still selected.
    SelectOnInventory(curwep, false);
    // Slot 0 would wrap round to a huge index here, so the test below looks at curwep itself as
    // well as at the two list sizes.
    const size_t entry = static_cast<size_t>(curwep - 1);
    if (curwep < 1 || entry >= wepSprites.size() || entry >= WepSrpites2.size()) {
        Log::Warning("GameManager: no weapon icons for HUD slot ", curwep, "; the icons stay as they are");
        return;
    }
    curwepIcon->sprite = wepSprites[entry];
    nextwepIcon->sprite = WepSrpites2[entry];
}

// ---------------------------------------------------------------------------------------------
// Grenades

WeaponBehavior* GameManager::GrenadeBehavior(const char* forWhat) const {
    // A missing inventory is logged by Inventory, so returning here keeps a second message out of
    // the log.
    PlayerWeapons* inventory = Inventory(forWhat);
    if (!inventory) return nullptr;
    // The first grenade in the inventory stands for all: its ammunition is the count shown and the
    // one refilled. The list is tested for being empty before entry 0 is read.
    engine::GameObject* grenade = inventory->Grenades().empty() ? nullptr : inventory->Grenades()[0].Get();
    WeaponBehavior* behavior = grenade ? grenade->GetComponent<WeaponBehavior>() : nullptr;
    if (!behavior) Log::Error("GameManager: the inventory has no grenade weapon; ", forWhat, " is skipped");
    return behavior;
}

void GameManager::UpdateGrenadeText() {
    if (WeaponBehavior* grenade = GrenadeBehavior("the grenade count"))
        grenadeCountText->text = std::to_string(grenade->MagazineFields().ammo);
}

void GameManager::ShowWatchVideoForGrenade() {
    // The clock is stopped directly and not through PauseForAction, so the HUD stays visible with
    // the pop-up.
    engine::Time::SetTimeScale(0.0f);
    SetShown(watchVideoForGrenadePopUp.Get(), true);
}

void GameManager::CloseWatchVideoForGrenade() {
    engine::Time::SetTimeScale(1.0f);
    SetShown(watchVideoForGrenadePopUp.Get(), false);
}

void GameManager::AddGrenades() {
    // Closing comes first, so play resumes even when no grenade weapon is found to refill.
    CloseWatchVideoForGrenade();
    if (WeaponBehavior* grenade = GrenadeBehavior("adding grenades")) {
        grenade->SetAmmo(3);
        // The text does not follow the weapon by itself; it is read again after each change made
        // here.
        UpdateGrenadeText();
    }
}

void GameManager::AddGrenadeAfterVideo() {}

void GameManager::ShowGrenedeHelpTxt() {
    // A call while the hint is up is ignored: one made a second after the first neither restarts
    // the hint nor schedules another hide, and it still goes after its 2 seconds.
    if (grenedeHelpTextAnim->activeSelf()) return;
    SetShown(grenedeHelpTextAnim.Get(), true);
    Invoke("HideGrenedeHelp", 2.0f);
}

void GameManager::HideGrenedeHelp() {
    SetShown(grenedeHelpTextAnim.Get(), false);
}

void GameManager::ammoFRefillStatus(float value) {
    // The value is passed on as it comes, with no scaling or limits, so the caller must give it in
    // the fill's own units.
    RefillCircle->fillAmount = value;
}

}  // namespace game

namespace game {}  // namespace game
