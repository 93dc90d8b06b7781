// PlayerWeapons: the player's weapon inventory. It sits on the weapon root under the player's camera;
// every weapon object below it carries one WeaponBehavior. An object's index in `weaponOrder` is its
// slot (0 empty hands, 1 primary, 2 secondary, 3 melee, 4 and above further weapons such as the
// grenade), and exactly one weapon object is switched on: the one in hand.
//
// At creation the shop's choices ("SelWeapon1".."SelWeapon3") put the chosen entries of
// `PrimaryWeapons`, `SecWeapons` and `MeleeWeapons` into slots 1 to 3. From then on the inventory owns
// the weapon in hand: the timed switch (lower the outgoing weapon, wait 0.2 s, raise the new one; new
// switches are held off for 0.87 s), next/previous/number-key selection, holstering, the quick grenade
// throw's bookkeeping, grenade type cycling, dropping (by command and on the final death) and the count
// of carried weapons. Other code changes weapons by starting the selection routine on the inventory:
//
//   inv->StartRoutine(inv->SelectWeapon(2, false, false));
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/common/player_view.h"

namespace engine {
class Animation;
class AudioSource;
}  // namespace engine

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class WeaponBehavior;

class PlayerWeapons : public engine::Behaviour, public Arsenal {
    CS_TYPE(PlayerWeapons)
public:
    static inline engine::Ref<PlayerWeapons> instance;
    // The first seconds of a level, while the weapons are handed out: the frame loop starts no
    // selection, a switch does not wait for the lowering, and a drawn weapon neither animates nor
    // reloads.
    static constexpr float kSettleTime = 2.0f;

    // ---- What the weapons, the HUD, the pickups and the world read of the inventory.
    int CurrentSlot() const { return currentWeapon; }
    int GrenadeSlot() const { return grenadeWeapon; }
    WeaponBehavior* BehaviorInHand() const;
    // The slot list (see weaponOrder) and the thrown weapons (entry 0 is the HUD's grenade).
    const std::vector<engine::Ref<engine::GameObject>>& Slots() const { return weaponOrder; }
    const std::vector<engine::Ref<engine::GameObject>>& Grenades() const { return grenadeOrder; }
    engine::GameObject* Player() const { return playerObj.Get(); }
    FPSRigidBodyWalker* Walker() const;
    float SwitchTime() const { return switchTime; }
    bool Switching() const override { return switching; }
    // A selection routine is between its start and the end of its activation loop.
    bool SelectionRunning() const { return SwitchExecuting; }
    bool OffhandThrowActive() const { return offhandThrowActive; }
    bool DisplayingGrenade() const { return displayingGrenade; }
    bool PullGrenadeState() const { return pullGrenadeState; }
    int MaxWeapons() const { return maxWeapons; }
    int TotalWeapons() const { return totalWeapons; }
    engine::GameObject* AmmoReadout() const { return ammoGuiObjInstance.Get(); }
    engine::Transform* SunLight() const { return sunLightObj.Get(); }
    engine::Color ShadeColor() const { return shadeColor; }
    engine::Color WaterMuzzleFlashColor() const { return waterMuzzleFlashColor; }
    // How long ejected shells stay with the weapon: normally, while free-aiming, in slow motion.
    struct ShellTimes {
        float normal = 0.0f;
        float freeAim = 0.0f;
        float slowMotion = 0.0f;
    };
    ShellTimes ShellParentTimes() const { return {shellParentTime, shellDzParentTime, shellBtParentTime}; }

    // ---- What the weapon in hand and the world tell the inventory.
    // The weapon in hand went to or from its lowered pose at `now`.
    void NoteSprintPoseChange(float now) { sprintSwitchTime = now; }
    // The grenade control was let go: the quick throw stops winding.
    void EndQuickThrowWindUp() { pullGrenadeState = false; }
    // The quick throw's grenade left the hand: the inventory returns to the weapon before it.
    void ReportGrenadeThrown() { grenadeThrownState = true; }
    void EndOffhandThrow() { offhandThrowActive = false; }
    // Shots fired under water flash in the water's colour (kept after surfacing).
    void TintUnderwaterFlash(engine::Color water) {
        waterMuzzleFlashColor.r = water.r;
        waterMuzzleFlashColor.g = water.g;
        waterMuzzleFlashColor.b = water.b;
    }

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // The selection of slot `index`, created but not running: start it on this inventory.
    // `isOffhandThrow` draws a thrown weapon for a quick throw or a grenade display; `endOffhandThrow`
    // returns from one.
    engine::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);

    // The inventory as the player's rig sees it.
    HeldWeapon* WeaponInHand() const override;
    InterfaceRef<HeldWeapon> WeaponInHandRef() const override;
    bool GrenadeThrownState() const override { return grenadeThrownState; }
    const HeldWeapon* FirstGrenade() const override;
    void CycleWeapon() override;
    // Throws the weapon of slot `weapon` away (a pickup copy when it has one).
    void DropWeapon(int weapon);
    void UpdateTotalWeapons();
    // Returns to prevWepToGrenIndex 1 s after a grenade type was shown.
    engine::Routine DisplayGrenadeSwitch();
    // Debug: every weapon owned and full.
    void GiveAllWeaponsAndAmmo();

    WeaponBehavior* BehaviorOfSlot(int slot) const;
    // Game seconds since this mission's level was loaded (the inventory's creation).
    float TimeSinceLevelLoad() const;

private:
    // The tests' window on the inventory's state.
    friend struct InventoryProbe;

    // The player object (designer) and the camera (designer; the main camera when unset).
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> cameraObj;
    engine::Ref<InputControl> InputComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    // Behaviour of the weapon in hand.
    engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<CameraControl> CameraControlComponent;
    // Animation players cached by the selection routine: the outgoing weapon's mesh and object, the
    // weapon object being processed by the activation loop, and the main camera.
    engine::Ref<engine::Animation> WeaponMeshAnimationComponent;
    engine::Ref<engine::Animation> WeaponObjAnimationComponent;
    engine::Ref<engine::Animation> CurWeaponObjAnimationComponent;
    engine::Ref<engine::Animation> CameraAnimationComponent;

    // Slot selected at creation if its weapon is owned (designer).
    int firstWeapon = 0;
    // Most counted weapons the player may carry; read by the world weapon pickups (designer).
    int maxWeapons = 10;
    // Slot kept when everything else is dropped: never droppable, never counted (designer).
    int backupWeapon = 1;
    // Slot of the selected thrown weapon.
    int grenadeWeapon = 0;
    // Owned counted weapons in slots 1 and above.
    int totalWeapons = 0;
    // Slot in hand.
    int currentWeapon = 0;
    // Index into grenadeOrder of the selected thrown weapon.
    int currentGrenade = 0;

    // The shop's weapons of each category, in the shop's order (designer).
    std::vector<engine::Ref<engine::GameObject>> PrimaryWeapons;
    std::vector<engine::Ref<engine::GameObject>> SecWeapons;
    std::vector<engine::Ref<engine::GameObject>> MeleeWeapons;
    // The slot list (designer; slots 1 to 3 are replaced by the shop's choices at creation).
    std::vector<engine::Ref<engine::GameObject>> weaponOrder;
    // Every weapon behaviour under the weapon root, inactive ones included.
    std::vector<engine::Ref<WeaponBehavior>> weaponBehaviors;
    // Thrown weapons (designer); entry 0 is the grenade whose count the HUD shows.
    std::vector<engine::Ref<engine::GameObject>> grenadeOrder;
    // Copy of the player's ammunition readout template, shared by all weapons.
    engine::Ref<engine::GameObject> ammoGuiObjInstance;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::Transform> mainCamTransform;
    // Muzzle flash tint under water (written by water zones).
    engine::Color waterMuzzleFlashColor{0.5f, 0.7f, 1.0f, 1.0f};

    // Game time of the last weapon change; new frame-loop selections wait 0.87 s after it.
    float switchTime = -16.0f;
    // Game time of the last sprint pose change (written by the weapon-motion work).
    float sprintSwitchTime = -16.0f;
    bool switching = false;
    // A newly cycled grenade type is being shown, since grenDisplayTime.
    bool displayingGrenade = false;
    float grenDisplayTime = -16.0f;
    bool sprintSwitching = false;
    bool proneMove = false;
    // A weapon was just dropped: the frame loop's next-weapon search picks the replacement.
    bool dropWeapon = false;
    // The weapon in hand has been thrown away because the player died.
    bool deadDropped = false;
    // Weapon change sound (designer).
    engine::AssetPath changesnd;
    // The weapon loop audio (aSources entry 1) is paused while the game is.
    bool audioPaused = false;
    std::vector<engine::Ref<engine::AudioSource>> aSources;
    // Flat source added to the player for changesnd.
    engine::Ref<engine::AudioSource> aSource;
    // The sun light for the weapon shading (designer; else the first active directional light).
    engine::Ref<engine::Transform> sunLightObj;
    // Colour a shaded weapon tends to (designer).
    engine::Color shadeColor{0.55f, 0.55f, 0.6f, 1.0f};
    // Slot to return to after a quick throw or a grenade display.
    int prevWepToGrenIndex = 0;

    // The slot in hand when the holster key put it away; the key again draws it.
    int holsteredFrom_ = 0;

    // The quick throw is being wound up; the throwing work clears it on release.
    bool pullGrenadeState = false;
    // The quick throw's grenade has been released; return to prevWepToGrenIndex.
    bool grenadeThrownState = false;
    bool offhandThrowActive = false;
    engine::Ref<WeaponBehavior> GrenadeWeaponBehaviorComponent;
    // How long ejected shells stay with the weapon: normally, while free-aiming, in slow motion.
    float shellParentTime = 0.5f;
    float shellDzParentTime = 0.1f;
    float shellBtParentTime = 0.2f;
    // A selection routine is between its start and the end of its activation loop.
    bool SwitchExecuting = false;

    void FillShopSlots();
    void FindSunLight();
    void GrenadeCycleStep();
    void QuickThrowStep();
    void DropStep();
    void CycleStep();
    void NumberKeyStep();
    void TimersStep();
    void PauseAudioStep();
    void SelectNext();
    void SelectPrevious();
    void StartSelection(int index, bool isOffhandThrow = false, bool endOffhandThrow = false);

    float levelLoadTime_ = 0.0f;
};

}  // namespace game
