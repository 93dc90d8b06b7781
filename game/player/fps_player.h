// FPSPlayer: the player's hit points and everything that follows from them — hits (with blocking,
// pain sounds, the red flash and a kick of the view), healing and regeneration, the optional hunger
// and thirst meters, bullet time, the pause key and the player's death. A hit that leaves the player
// below 1 hit point does not kill: it hands over to the mission manager's continue offer, and only the
// mission manager calls Die. Every accepted change is reported to the HUD through
// GameManager.UpdateHealth. The aim state (`zoomed`, from the aim control in the aiming component's
// hold, toggle or mixed mode) runs in the same frame step, with the crosshair and the hit marker
// (fps_player_crosshair.cpp) and the use ray that picks up items, orders allies and spots a chance to
// stab an NPC in the back (fps_player_use.cpp).
//
// Designer fields sit in public sub-structures by concern (content keeps their flat keys); the
// runtime state is private behind the operations below.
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
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/common/interface_ref.h"
#include "game/common/player_view.h"
#include "game/common/use_targets.h"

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

    // ---- Designer fields, grouped by concern; content writes each under its own flat key.

    // Vitals. The player is down below 1 hit point (the current hit points are runtime state below).
    struct Vitals {
        float maximumHitPoints = 200.0f;
        // Off: a hit received while down forces the hit points to exactly 0.
        bool showHpUnderZero = true;
        // Hits run all their effects but take no hit points.
        bool invulnerable = false;
        bool regenerateHealth = false;
        float maxRegenHealth = 100.0f;
        float healthRegenDelay = 7.0f;  // seconds without damage before regeneration starts
        float healthRegenRate = 25.0f;  // hit points per second
    } vitals;

    // One of the hunger and thirst meters: it rises by 1 every interval; a full meter hurts every
    // damage interval by the signed amount given to HealPlayer.
    struct Meter {
        bool use = false;
        float maxPoints = 100.0f;
        float interval = 7.0f;
        float damageInterval = 3.0f;
        float damageAmount = -5.0f;
        engine::AssetPath readoutTemplate;

    private:
        friend class FPSPlayer;
        friend struct FPSPlayerProbe;
        float points = 0.0f;
        float lastStepTime = 0.0f;
        float lastDamageTime = 0.0f;
        // The readout copied at creation, its first text and the texts under it (readout and shadow),
        // and the first text's own colour, shown while the meter is low.
        engine::Ref<engine::GameObject> readout;
        engine::Ref<engine::Text> text;
        std::vector<engine::Ref<engine::Text>> texts;
        engine::Color normalColour;
    } hunger, thirst;

    // How a hit feels. Templates name prefabs ("prefabs/ui/PainFade.json"); a copy is made per use.
    struct DamageFeel {
        engine::AssetPath painFadeObj;
        engine::AssetPath painTexture;
        engine::Color PainColor{0.221f, 0.0f, 0.0f, 0.44f};
        float painScreenKickAmt = 0.016f;
        // Effect moved in front of the camera on a blocked hit, and its extra forward distance.
        engine::Ref<engine::GameObject> blockParticles;
        float blockParticlesPos = 0.0f;
    } damageFeel;

    // The player's voice and the bullet-time cues; gasp, catchBreath and jumpfx are played by
    // locomotion.
    struct Sounds {
        engine::AssetPath painLittle, painBig, painDrown, die, dieDrown;
        engine::AssetPath gasp, catchBreath, jumpfx;
        engine::AssetPath enterBulletTimeFx, exitBulletTimeFx;
    } sounds;

    // Bullet time: the time scale eases toward bulletTimeSpeed while it is active.
    struct BulletTime {
        bool allowBulletTime = true;
        float bulletTimeSpeed = 0.35f;
        float sloMoMoveSpeed = 2.0f;  // walk speed multiplier while the bullet-time control holds it
    } bulletTime;

    // Readouts and fades copied at creation (templates).
    struct Readouts {
        engine::AssetPath healthGuiObj, helpGuiObj, ammoGuiObj, levelLoadFadeObj;
        bool showHealth = true;
        bool showAmmo = true;
        bool showHelpText = true;
        // At creation the player's parent (the template root) lets its children go and is destroyed.
        bool removeTemplateRoot = true;
    } readouts;

    // The crosshair and the hit marker: screen textures copied from their templates at creation,
    // square, `crosshairSize` of the screen width across. The reticles are sprites; the colours'
    // alphas are rewritten as the crosshair fades.
    struct CrosshairLook {
        engine::AssetPath CrosshairGuiObj, hitmarkerGuiObj;
        float crosshairSize = 0.04f;
        bool crosshairEnabled = true;
        engine::AssetPath aimingReticle, hitmarkerReticle, pickupReticle, swapReticle, noPickupReticle;
        // Over a weapon that would replace a carried one, the swap reticle rather than its own.
        bool useSwapReticle = true;
        engine::Color reticleColor = engine::Color::White();
        engine::Color pickupReticleColor = engine::Color::White();
        engine::Color hitmarkerColor = engine::Color::Red();
        // The crosshair goes where the weapon points rather than the middle of the screen.
        bool raycastCrosshair = false;
        engine::AssetPath hitMarker;  // the hit marker's sound
    } crosshair;

    // The use ray: what it can hit, and its reach (plus the walker's height change).
    struct UseReach {
        int rayMask = engine::Physics::kDefaultRaycastLayers;
        float reachDistance = 2.1f;
    } useReach;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;
    // After every update: the crosshair goes where it points.
    void LateUpdate() override;

    // ---- What other components ask and tell.

    // One hit. `attacker` (may be null) is where it came from, for the block test.
    void ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack) override;
    // A hit with no attacker, as scripts and delayed calls give it.
    void ApplyDamage(float damage) { ApplyDamage(damage, nullptr, false); }
    // Heals (or, with a negative amount, hurts) by `healAmt`; the meters' ticks pass isHungryThirsty.
    void HealPlayer(float healAmt, bool isHungryThirsty);
    void HealPlayer(float healAmt) { HealPlayer(healAmt, false); }
    void UpdateHunger(float hungerAmt);
    void UpdateThirst(float thirstAmt);
    // The continue: a downed player stands again with `hitPoints`.
    void Revive(float hitPoints);
    // The final death: the death sound, and movement stops. It changes no hit points and loads
    // nothing: the mission manager fails the mission.
    void Die();
    // Fades out and reloads the scene.
    void RestartMap();
    // Bullet time for `duration` seconds of game time, as a routine the caller starts. A bullet time
    // already running is not extended.
    engine::Routine ActivateBulletTime(float duration);
    // A weapon or arrow hit an NPC: restarts the hit-marker timing.
    void UpdateHitTime();
    // Shows the hit marker for a while after a hit (every frame).
    void UpdateHitmarker();
    // True: the aiming reticle in the reticle colour; false: the use ray's pickup reticle.
    void UpdateReticle(bool reticleType);
    // A panel over play hides the crosshair and the hit marker, whatever their own state.
    void CoverCrosshair(bool covered);
    // The crosshair element and the hit marker (null before creation or without templates).
    engine::GameObject* CrosshairObject() const { return view.CrosshairGuiObjInstance.Get(); }
    engine::GameObject* HitmarkerObject() const { return view.hitmarkerGuiObjInstance.Get(); }
    // The NPC the use ray last rested on, when there is one.
    NpcUnderRay* NpcInView() const { return use.AIComponent.Get(); }

    float HitPoints() const { return health.hitPoints; }
    float MaximumHitPoints() const { return vitals.maximumHitPoints; }
    float HungerPoints() const { return hunger.points; }
    float ThirstPoints() const { return thirst.points; }
    // Set by Die: the player has died for good in this mission.
    bool Dead() const { return health.dead; }
    // A restart is running; input is ignored.
    bool Restarting() const { return pace.restarting; }
    bool Paused() const { return pace.paused; }
    // The pause panel opened or closed over play.
    void SetPaused(bool paused) { pace.paused = paused; }

    // The player aims down the sights, or holds a block with a block weapon.
    bool Zoomed() const { return aim.zoomed; }
    // Sprinting, reloading and a weapon change lower the sights.
    void CancelZoom() { aim.zoomed = false; }
    // A backstab is possible: the next melee swing is a right swing.
    bool CanBackstab() const { return aim.canBackstab; }

    // The weapon in hand, or null.
    HeldWeapon* CurrentWeapon() const;
    InterfaceRef<HeldWeapon> CurrentWeaponRef() const;
    // The inventory points the player at the weapon now in hand.
    void SetWeaponInHand(InterfaceRef<HeldWeapon> weapon) { links.WeaponBehaviorComponent = weapon; }
    engine::GameObject* Body() const override { return gameObject(); }

    // Companions found at creation (null when the scene lacks them).
    InputControl* Input() const;
    FPSRigidBodyWalker* Walker() const;
    CameraControl* CameraRig() const;
    SmoothMouseLook* MouseLook() const;
    WeaponPivot* Pivot() const;
    engine::Transform* MainCamera() const;
    // The weapons' root under the camera.
    engine::GameObject* WeaponRoot() const;

private:
    // The tests' window on the runtime state.
    friend struct FPSPlayerProbe;

    // Companions, found when the player is created (WeaponPivotComponent is set by the designer; the
    // inventory re-points WeaponBehaviorComponent on every weapon change).
    struct Links {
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
    } links;

    // The player's audio sources: the first plays pain, death, block and bullet-time sounds, the
    // second the hit marker; both flat (2D).
    struct Audio {
        std::vector<engine::Ref<engine::AudioSource>> aSources;
        engine::Ref<engine::AudioSource> otherfx;
        engine::Ref<engine::AudioSource> hitmarkfx;
    } audio;

    // Hit points and the state of the last hits.
    struct Health {
        float hitPoints = 100.0f;
        float timeLastDamaged = 0.0f;
        float gotHitTimer = -1.0f;  // earliest game time of the next pain sound
        engine::Color painFadeColor;
        bool blockState = false;  // the last hit was blocked
        float blockAngle = 0.0f;  // attacker direction · player forward of the last block test
        bool dead = false;
        engine::Ref<engine::GameObject> healthGuiObjInstance, helpGuiObjInstance;
    } health;

    // Game speed: bullet time, the pause key and the restart.
    struct Pace {
        bool bulletTimeActive = false;
        bool bullettimefxstate = false;  // the enter sound has played and the exit sound is due
        float initialFixedTime = 0.02f;
        float backstabBtTime = 0.0f;
        bool backstabBtState = false;
        bool restarting = false;
        bool menuDisplayed = false;
        float menuTime = 0.0f;
        float pauseTime = 0.0f;  // the time scale the pause key froze
        bool paused = false;
    } pace;

    // Aim state. The times and edge flags of the last press and release of the aim control, the press
    // length that tells a tap from a hold (from the aiming component's mode, every frame), and when
    // the aim last ended; the hit marker's timing and the backstab chance ride with the aim.
    struct Aim {
        bool zoomed = false;
        float zoomStart = -2.0f, zoomEnd = 0.0f;
        bool zoomStartState = false, zoomEndState = false;
        float zoomDelay = 0.4f;
        bool zoomBtnState = true;
        float zoomStopTime = 0.0f;
        // Game time of the last confirmed weapon hit on an NPC, and whether its marker has been shown.
        float hitTime = -10.0f;
        bool hitMarkerState = false;
        bool canBackstab = false;
    } aim;

    // The use control's last press and release.
    struct UseRay {
        float usePressTime = 0.0f;
        float useReleaseTime = -8.0f;
    } useRay;

    // The crosshair's runtime state.
    struct CrosshairView {
        engine::Ref<engine::GameObject> CrosshairGuiObjInstance, hitmarkerGuiObjInstance;
        engine::Ref<engine::ScreenTexture> CrosshairGuiTexture, hitmarkerGuiTexture;
        engine::UiRect crossRect;
        float oldWidth = 0.0f;
        bool crosshairVisibleState = true;
        bool crosshairTextureState = false;
        engine::AssetPath pickupTex;
        engine::Vector3 camCrosshairPos{0.0f}, crosshairPos{0.5f, 0.5f, 0.0f};
        // What the crosshair ray hit. Kept apart from the use ray's hit, which the next frame's
        // press takes as the object to pick up.
        engine::RaycastHit crosshairHit;
    } view;

    // The use ray's runtime state: the last hits, the use control's edges and the NPC under the ray.
    struct UseState {
        engine::RaycastHit hit, hit2;
        bool useState = false, pressButtonUpState = false;
        engine::Ref<engine::Collider> objToPickup;
        bool pickUpBtnState = true;
        float moveCommandedTime = 0.0f;
        InterfaceRef<NpcUnderRay> AIComponent;
        InterfaceRef<FollowerOrders> NPCRegistryComponent;
    } use;

    void LinkCompanions();
    void RemoveTemplateRoot();
    void MakeMeterReadout(Meter& m);
    void UpdateMeter(Meter& m, float amount);
    void RunMeter(Meter& m);
    void PauseStep();
    // The aim state from the aim control.
    void ZoomStep();
    void BulletTimeStep();
    void RegenerationStep();
    void PainFlash(engine::Color color);
    void PlayOnce(engine::AudioSource* source, const engine::AssetPath& clip) const;
    void KickView(float damage, const HeldWeapon* weapon);
    // Whether this hit from `attacker` meets a raised block; plays the block's sound and effect.
    bool BlockHit(engine::Transform* attacker, bool isMeleeAttack, const HeldWeapon* weapon,
                  const HeldWeapon::Guard& guard, float now);
    void PainSound(float damage, float now);
    // A copy of the level fade template, fading in from black (mission start) or out to it (restart).
    void StartLevelFade(bool fadeIn);
    // The body stops: no input carries on and a sprint ends.
    void StopBody();

    void MakeCrosshair();
    void CrosshairSizeStep();
    void CrosshairVisibilityStep();
    void CrosshairTintStep();
    void UseControlStep();
    void UseRayStep();
    // The use ray rests on `hit`: back-stab chance, pickups and ally orders.
    void UseRayHit(const engine::RaycastHit& hit, const HeldWeapon* weapon);
    // The use ray hits nothing: the long ray that sends following allies to a point.
    void UseRayMiss(const HeldWeapon* weapon);
    engine::AssetPath ChooseReticle(engine::GameObject& usable);
    // Where the use ray starts and goes, by the camera mode.
    bool UseRayStart(const HeldWeapon* weapon, engine::Vector3& from, engine::Vector3& direction) const;
};

}  // namespace game
