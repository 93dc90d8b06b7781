// FPSPlayer: the player's hit points and everything that follows from them — hits (with blocking,
// pain sounds, the red flash and a kick of the view), healing and regeneration, the optional hunger
// and thirst meters, bullet time, the pause key and the player's death. A hit that leaves the player
// below 1 hit point does not kill: it hands over to the mission manager's continue offer, and only the
// mission manager calls Die. Every accepted change is reported to the HUD through
// GameManager.UpdateHealth. The aim state (`zoomed`, from the aim control in the aiming component's
// hold, toggle or mixed mode) runs in the same frame step; the crosshair and use ray join it later.
//
// One FPSPlayer per mission scene, published in `instance` when it is created. It sits on the player
// body next to its input mapping and locomotion; the camera rig and the main camera are separate
// objects, found by the main camera's tag.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/common/interface_ref.h"
#include "game/common/player_view.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine

namespace game {

class CameraControl;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;
class WeaponPivot;

class FPSPlayer : public engine::Behaviour, public PlayerBody {
    CS_TYPE(FPSPlayer)
public:
    static inline engine::Ref<FPSPlayer> instance;

    // Companions, found when the player is created (WeaponPivotComponent is set by the designer; the
    // inventory re-points WeaponBehaviorComponent on every weapon change).
    InterfaceRef<AimFeel> IronsightsComponent;
    engine::Ref<InputControl> InputComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    InterfaceRef<Arsenal> PlayerWeaponsComponent;
    InterfaceRef<HeldWeapon> WeaponBehaviorComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<WeaponPivot> WeaponPivotComponent;
    engine::Ref<CameraControl> CameraControlComponent;
    // The scene object named "NPC Manager", when there is one.
    engine::Ref<engine::GameObject> NPCMgrObj;
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<engine::Transform> mainCamTransform;
    // The player's audio sources: the first plays pain, death, block and bullet-time sounds, the
    // second the hit marker; both flat (2D).
    std::vector<engine::Ref<engine::AudioSource>> aSources;
    engine::Ref<engine::AudioSource> otherfx;
    engine::Ref<engine::AudioSource> hitmarkfx;

    // Vitals. The player is down below 1 hit point.
    float hitPoints = 100.0f;
    float maximumHitPoints = 200.0f;
    // Off: a hit received while down forces the hit points to exactly 0.
    bool showHpUnderZero = true;
    // Hits run all their effects but take no hit points.
    bool invulnerable = false;
    bool regenerateHealth = false;
    float maxRegenHealth = 100.0f;
    float healthRegenDelay = 7.0f;  // seconds without damage before regeneration starts
    float healthRegenRate = 25.0f;  // hit points per second
    float timeLastDamaged = 0.0f;

    // Hunger and thirst: each meter rises by 1 every interval; a full meter hurts every damage interval.
    bool usePlayerHunger = false;
    bool usePlayerThirst = false;
    float maxHungerPoints = 100.0f;
    float maxThirstPoints = 100.0f;
    float hungerPoints = 0.0f;
    float thirstPoints = 0.0f;
    float hungerInterval = 7.0f;
    float thirstInterval = 7.0f;
    float starveInterval = 3.0f;
    float thirstDmgInterval = 3.0f;
    float starveDmgAmt = -5.0f;  // signed amount given to HealPlayer per tick
    float thirstDmgAmt = -5.0f;
    float lastHungerTime = 0.0f;
    float lastStarveTime = 0.0f;
    float lastThirstTime = 0.0f;
    float lastThirstDmgTime = 0.0f;

    // Pain and death. Templates name prefabs ("prefabs/ui/PainFade.json"); a copy is made per use.
    engine::AssetPath painFadeObj;
    engine::AssetPath painTexture;
    engine::Color PainColor{0.221f, 0.0f, 0.0f, 0.44f};
    engine::Color painFadeColor;
    float painScreenKickAmt = 0.016f;
    float gotHitTimer = -1.0f;  // earliest game time of the next pain sound
    engine::AssetPath painLittle, painBig, painDrown, die, dieDrown;
    // Played by locomotion.
    engine::AssetPath gasp, catchBreath, jumpfx;
    // Effect moved in front of the camera on a blocked hit, and its extra forward distance.
    engine::Ref<engine::GameObject> blockParticles;
    float blockParticlesPos = 0.0f;
    bool blockState = false;  // the last hit was blocked
    float blockAngle = 0.0f;  // attacker direction · player forward of the last block test

    // Bullet time: the time scale eases toward bulletTimeSpeed while it is active.
    bool allowBulletTime = true;
    float bulletTimeSpeed = 0.35f;
    float sloMoMoveSpeed = 2.0f;  // walk speed multiplier while the bullet-time control holds it
    bool bulletTimeActive = false;
    bool bullettimefxstate = false;  // the enter sound has played and the exit sound is due
    float initialFixedTime = 0.02f;
    engine::AssetPath enterBulletTimeFx, exitBulletTimeFx;
    float backstabBtTime = 0.0f;
    bool backstabBtState = false;

    // Readouts copied at creation (templates), and their texts.
    engine::AssetPath healthGuiObj, hungerGuiObj, thirstGuiObj, helpGuiObj, ammoGuiObj;
    bool showHealth = true;
    bool showAmmo = true;
    bool showHelpText = true;
    engine::Ref<engine::GameObject> healthGuiObjInstance, helpGuiObjInstance, hungerGuiObjInstance,
        thirstGuiObjInstance;
    engine::Ref<engine::Text> HungerText, ThirstText, HungerGUIText, ThirstGUIText;
    std::vector<engine::Ref<engine::Text>> HungerText2, ThirstText2;
    engine::AssetPath levelLoadFadeObj;
    bool restarting = false;  // a restart is running; input is ignored
    bool menuDisplayed = false;
    float menuTime = 0.0f;
    float pauseTime = 0.0f;  // the time scale the pause key froze
    bool paused = false;
    // At creation the player's parent (the template root) lets its children go and is destroyed.
    bool removeTemplateRoot = true;

    // Aim state: the player aims down the sights, or holds a block with a block weapon. The times
    // and edge flags of the last press and release of the aim control, the press length that tells a
    // tap from a hold (from the aiming component's mode, every frame), and when the aim last ended.
    bool zoomed = false;
    float zoomStart = -2.0f, zoomEnd = 0.0f;
    bool zoomStartState = false, zoomEndState = false;
    float zoomDelay = 0.4f;
    bool zoomBtnState = true;
    float zoomStopTime = 0.0f;
    float usePressTime = 0.0f;
    float useReleaseTime = -8.0f;

    // Set by Die: the player has died for good in this mission.
    bool dead = false;

    // Hit marker: game time of the last confirmed weapon hit on an NPC, and whether its marker has
    // been shown.
    float hitTime = -10.0f;
    bool hitMarkerState = false;
    // A backstab is possible: the next melee swing is a right swing.
    bool canBackstab = false;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;

    // One hit. `attacker` (may be null) is where it came from, for the block test.
    void ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack);
    // A hit with no attacker, as scripts and delayed calls give it.
    void ApplyDamage(float damage) { ApplyDamage(damage, nullptr, false); }
    // Heals (or, with a negative amount, hurts) by `healAmt`; the meters' ticks pass isHungryThirsty.
    void HealPlayer(float healAmt, bool isHungryThirsty);
    void HealPlayer(float healAmt) { HealPlayer(healAmt, false); }
    void UpdateHunger(float hungerAmt);
    void UpdateThirst(float thirstAmt);
    // The final death: the death sound, and movement stops. It changes no hit points and loads
    // nothing: the mission manager fails the mission.
    void Die();
    // Fades out and reloads the scene.
    void RestartMap();
    // Bullet time for `duration` seconds of game time, as a routine the caller starts. A bullet time
    // already running is not extended.
    engine::Routine ActivateBulletTime(float duration);

    // The weapon in hand, or null.
    HeldWeapon* CurrentWeapon() const;
    engine::GameObject* Body() const override { return gameObject(); }
    InterfaceRef<HeldWeapon> CurrentWeaponRef() const;

    // A weapon or arrow hit an NPC: restarts the hit-marker timing.
    void UpdateHitTime();

private:
    struct Meter;
    static const Meter kHunger;
    static const Meter kThirst;

    void LinkCompanions();
    void RemoveTemplateRoot();
    void MakeMeterReadout(const Meter& m);
    void UpdateMeter(const Meter& m, float amount);
    void RunMeter(const Meter& m);
    void PauseStep();
    // The aim state from the aim control.
    void ZoomStep();
    void BulletTimeStep();
    void RegenerationStep();
    void PainFlash(engine::Color color);
    void PlayOnce(engine::AudioSource* source, const engine::AssetPath& clip) const;
    void KickView(float damage, const HeldWeapon* weapon);

    // The meter readouts' own text colours (hunger, thirst), shown while a meter is low.
    engine::Color meterColours_[2];
};

}  // namespace game
