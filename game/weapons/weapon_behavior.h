// WeaponBehavior: one weapon of the player's inventory. It turns the fire control into shots (gates,
// shots scheduled on the audio clock, semi-automatic, burst and automatic fire, pellets with spread,
// melee sweeps, pooled projectiles), resolves what each ray hits (characters, their body parts,
// breakable and explosive objects, pushed bodies), drives the feedback (fire animation, camera kick and
// view climb, muzzle flash and light, ejected shells, the weapon's shading) and owns the magazine and
// reserve counts with their two kinds of reload. It tells the rest of the game through the events of
// game/common/events.h: every shot or strike (the NPCs hear the loud ones), and every frame the weapon
// in hand's counts (the HUD shows them).
//
// Its groups are private. The inventory, the pickups and the mission change a weapon through the
// operations below; the player's rig and the HUD read the groups through the read-only views.
//
// Only the weapon in hand is active. It finds its companions (player, inventory, camera, look
// smoothing, aiming, effects) through the main camera's CameraControl when created and again each time
// it is drawn, and keeps them as handles. The hidden, ready and sprint poses that set `canShoot` and
// the model's roll after all other motion live in weapon_behavior_poses.cpp; the wind-up of thrown
// weapons joins it with the throwing work, and its fields live here already.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/common/player_view.h"

namespace engine {
class Animation;
class AudioSource;
class Text;
}  // namespace engine

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class PlayerWeapons;
class SmoothMouseLook;
class WeaponEffects;
class WeaponPivot;

class WeaponBehavior : public engine::Behaviour, public HeldWeapon {
    CS_TYPE(WeaponBehavior)
public:
    // ---- Identity (designer; weaponNumber is set by the inventory).
    struct Identity {
        bool haveWeapon = false;
        bool cycleSelect = true;
        bool droppable = true;
        bool addsToTotalWeaps = true;
        int weaponNumber = 0;
        // Template of the pickup thrown when the weapon is dropped ("prefabs/NAME.json").
        engine::AssetPath weaponDropObj;
        // The HUD's icon while this weapon is in hand; empty falls back to the HUD's icon for its slot.
        engine::AssetPath hudIcon;
        engine::Ref<engine::GameObject> weaponMesh;
        // The empty-hands weapon: no firing, no HUD figures.
        bool unarmed = false;
        // Dropping would leave a copy behind (a weapon that is also a world pickup).
        bool dropWillDupe = false;
    };

    // ---- Damage and reach.
    struct Reach {
        int damage = 10;
        float damageAmt = 0.0f;
        int force = 200;
        float range = 100.0f;
        float rangeAmt = 0.0f;
        int bulletMask = engine::Physics::kDefaultRaycastLayers;
        int liquidMask = 0;
    };

    // ---- Cadence and fire modes.
    struct Cadence {
        float fireRate = 0.097f;
        bool semiAuto = false;
        bool burstFire = false;
        bool burstAndAuto = false;
        int burstShots = 3;
        bool fireModeSelectable = false;
        bool silentShots = false;
        bool initialSilentShots = false;
        bool fireableUnderwater = true;
        float shootStartTime = -16.0f;
        double nextFireTime = 0.0;
        double lastFireTime = 0.0;
        double schedulingTime = 0.1;
        double firingPauseMinimumTime = 0.05;
        float recoveryTime = 0.0f;
        float recoveryTimeAmt = 0.4f;
        float readyTime = 0.6f;
        float readyTimeAmt = 0.6f;
        float offhandThrowReadyMod = 0.4f;
        float startTime = 0.0f;
        bool canShoot = true;
        // A shot was fired in the last 0.2 s.
        bool shooting = false;
        bool semiState = false;
        bool burstState = false;
        int burstShotsFired = 0;
        bool burstHold = false;
        bool fireModeState = false;
        bool cantFireState = false;
        bool waterFireState = false;
    };

    // ---- Pellets and projectiles.
    struct Projectiles {
        int projectileCount = 1;
        int hitCount = 0;
        int projectilePoolIndex = 0;
        float projSpawnForward = 0.5f;
        engine::Ref<engine::GameObject> projectile;
        engine::Ref<engine::Rigidbody> projBody;
        float projectileForce = 0.0f;
        bool pullProjectileForce = false;
        float minimumProjForce = 1.5f;
        float projectileForceAmt = 0.0f;
        float projRotUp = 0.0f;
        float projRotSide = 0.0f;
        float fuseTime = 2.0f;
    };

    // ---- Spread and recoil.
    struct Recoil {
        float shotSpread = 0.0f;
        float shotSpreadAmt = 0.0f;
        engine::Quaternion kickRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float kickUp = 7.0f, kickSide = 2.0f, kickRoll = 15.0f;
        float kickUpAmt = 0.0f, kickSideAmt = 0.0f, kickRollAmt = 20.0f;
        float randZkick = 0.0f;
        float kickBackAmtUnzoom = -0.025f;
        float kickBackAmtZoom = -0.0175f;
        bool useWeaponKick = true;
        bool useViewClimb = false;
        float viewClimbUp = 1.0f, viewClimbSide = 1.0f, viewClimbRight = 0.75f;
        bool useRecoilIncrease = false;
        int shotsBeforeRecoil = 4;
        float viewKickIncrease = 1.75f;
        float aimDirRecoilIncrease = 2.0f;
        int bulletsJustFired = 0;
    };

    // ---- Melee. A non-zero meleeSwingDelay makes this a melee weapon.
    struct Melee {
        float meleeSwingDelay = 0.0f;
        bool offhandMeleeAttack = false;
        float meleeAttackTime = 0.3f;
        float offhandMeleeDelay = 0.15f;
        float offhandMeleeRange = 1.5f;
        float offhandMeleeDamage = 100.0f;
        bool allowDownwardMelee = true;
        bool meleeIfNoAmmo = false;
        float lastMeleeTime = -16.0f;
        bool meleeBlendState = false;
        // An off-hand strike is running.
        bool meleeActive = false;
        bool swingSide = false;  // true after a right swing: the next one swings left
    };

    // ---- Aim and muzzle.
    struct Muzzle {
        engine::Ref<engine::Transform> shotOrigin;
        engine::Vector3 origin{0.0f};
        engine::Vector3 direction{0.0f, 0.0f, 1.0f};
        float shotOriginDist = 0.5f;
        engine::Ray weaponRay;
        engine::Vector3 weaponLookDirection{0.0f, 0.0f, 1.0f};
        engine::Vector3 lookDirection{0.0f, 0.0f, 1.0f};
        engine::Ref<engine::Transform> muzzleFlash;
        float muzzleFlashReduction = 6.5f;
        engine::Color muzzleFlashColor{1.0f, 1.0f, 1.0f, 0.0f};
        engine::Ref<engine::GameObject> muzzleLightObj;
        float muzzleLightDelay = 0.1f;
        float muzzleLightReduction = 100.0f;
    };

    // ---- Shells.
    struct Shells {
        bool spawnShell = false;
        int shellRBPoolIndex = 0;
        engine::Ref<engine::GameObject> shell;
        engine::Vector3 shellEjectDirection{0.0f};
        engine::Ref<engine::Transform> shellEjectPosition, shellEjectPositionZoom, shellEjectPos;
        engine::Vector3 shellScale{1.0f, 1.0f, 1.0f};
        float shellEjectDelay = 0.0f;
        float shellForce = 0.2f;
        float shellUp = 0.75f, shellSide = 1.0f, shellForward = 0.1f;
        float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
        int shellDuration = 5;
    };

    // ---- Audio.
    struct Sounds {
        engine::AssetPath fireSnd, meleeSnd, noammoSnd, readySnd, pullSnd, reloadSnd, reloadLastSnd;
        float fireVol = 0.9f;
        float firePitch = 1.0f;
        bool curAutofireAsource = false;
    };

    // ---- Attached light (a flashlight on the weapon).
    struct Flashlight {
        bool useLight = false;
        engine::Ref<engine::Transform> lightBaseObj;
        bool flipLightFacing = false;
        bool useZoomSwitch = false;
        bool lightOn = false;
        engine::Ref<engine::MeshRenderer> lightConeMesh;
        engine::Ref<engine::Light> spot;
        engine::Ref<engine::Light> point;
    };

    // ---- Shading: the weapon darkens while the sun is blocked.
    struct Shading {
        bool shadeWeapon = true;
        bool manualShadingMode = false;
        bool shaded = false;
        engine::Ref<engine::Transform> sunLightObj;
        engine::Vector3 litPos{0.0f};
        std::vector<engine::Ref<engine::MeshRenderer>> ignoreMeshShading;
        std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
        // The renderers whose material colour the shading sets.
        std::vector<engine::Ref<engine::MeshRenderer>> materialList;
        float updateInterval = 0.25f;
        float lastUpdate = -16.0f;
        engine::Color shadeColor{0.5f, 0.5f, 0.5f, 1.0f};
        engine::Color smoothedColor = engine::Color::White();
    };

    // ---- Animation speeds.
    struct AnimSpeeds {
        float fireAnimSpeed = 1.0f;
        float fireAnimFadeSpeed = 0.35f;
        float meleeAnimSpeed = 1.0f;
    };

    // ---- Ammunition and reloading.
    struct Magazine {
        int ammo = 150;
        int bulletsLeft = 0;
        int bulletsPerClip = 30;
        int bulletsToReload = 50;
        int maxAmmo = 999;
        bool doReload = true;
        bool nonReloadWeapon = false;
        int bulletsNeeded = 0;
        int bulletsReloaded = 0;
        float reloadTime = 1.75f;
        float reloadLastTime = 1.2f;
        float reloadAnimSpeed = 1.15f;
        float shellRldAnimSpeed = 0.7f;
        float readyAnimSpeed = 1.0f;
        float reloadStartTime = -16.0f;
        float reloadEndTime = -16.0f;
        float reloadLastStartTime = -16.0f;
        bool sprintReloadState = false;
        // Movement input, copied each frame from locomotion.
        float horizontal = 0.0f;
        float vertical = 0.0f;
    };

    // ---- Poses and aiming. The aiming component places the weapon from these designer values; the
    // pose step below decides whether the weapon is up (`canShoot`) or lowered for sprinting.
    struct Feel {
        bool canZoom = true;
        bool canJumpZoom = false;
        // A block weapon right after a swing keeps its block pose.
        bool shootFromBlock = false;
        float zoomFOV = 55.0f;
        // The crosshair shows with this weapon, and also while aiming down its sights.
        bool showAimingCrosshair = true;
        bool showZoomedCrosshair = false;
        float zoomFOVDz = 53.0f;
        // Free aim's window: how far the weapon may turn from the view sideways, up and down, degrees.
        float horizontalDZ = 48.0f, verticalDZUpper = 31.0f, verticalDZLower = 12.0f;
        bool PistolSprintAnim = false;
        bool verticalWeapon = false;
        // Local positions of the weapon object: at the hip, aiming, ready to backstab, and the sprint
        // pose's offsets.
        float weaponUnzoomXPosition = -0.02f, weaponUnzoomYPosition = 0.0127f, weaponUnzoomZPosition = 0.0f;
        float weaponZoomXPosition = -0.07f, weaponZoomYPosition = 0.032f, weaponZoomZPosition = 0.0f;
        float weaponBackstabXPosition = -0.07f, weaponBackstabYPosition = 0.032f,
              weaponBackstabZPosition = 0.0f;
        float weaponSprintXPosition = 0.075f, weaponSprintYPosition = 0.0075f, weaponSprintZPosition = 0.0f;
        // Strength of the lag behind the view's turning and of the idle sway.
        float swayAmountUnzoomed = 1.0f, swayAmountZoomed = 1.0f;
        float idleSwayAmt = 1.0f, swimIdleSwayAmt = 1.0f, zoomIdleSwayAmt = 1.0f;
        // Divisors of the bob offsets (larger bobs less), sprinting and walking.
        float sprintBobAmountX = 1.0f, sprintBobAmountY = 1.0f, walkBobAmountX = 1.0f, walkBobAmountY = 1.0f;
        float zBobWalk = 0.5f, zBobSprint = 0.5f;
        float pivotBob = 2.0f;
        // Sideways lean of the weapon while strafing: at the hip, aiming, sprinting.
        float strafeSideUnzoom = 0.5f, strafeSideZoom = 0.2f, strafeSideSprint = 0.2f;
        // How far a throw's wind-up draws the weapon back at full strength.
        float pullBackAmt = 0.0f;
        // The model's roll, applied after all other motion: it leans with the side sway, strafing and the
        // step, tilts for a block or a backstab, and returns toward its neutral angle.
        bool doWeaponRoll = true;
        float rollSmoothSpeed = 0.15f;
        float rollSwayAmt = 30.0f;
        float zoomRollBob = 6.0f, walkRollBob = 1.5f, sprintRollBob = 3.5f;
        float strafeRoll = 0.5f;
        float blockRoll = 30.0f, backstabRoll = 30.0f;
        float initialRollAngle = 0.0f;
        float rollRot = 0.0f, rollNeutralAngle = 0.0f, rollBobAmt = 0.0f, rollSmoothSpeedAmt = 0.15f;
        float weapRollAmt = 0.0f, strafeSmoothed = 0.0f;
        // The weapon was up (ready) the last frame; a weapon that was never lowered is up, so only a
        // return from the lowered pose starts the recovery wait.
        bool sprintState = true;
        bool sprintAnimState = false;
        bool hideAnimState = false;
        engine::Vector3 gunAngles{0.0f};
        engine::Vector3 gunAnglesTarget{0.0f};
        float zoomSensitivity = 0.3f;
    };

    // ---- Blocking with a melee weapon (read by the player's vitals).
    struct Block {
        bool zoomIsBlock = false;
        float blockDefenseAmt = 0.0f;
        float blockCoverage = 0.5f;
        bool onlyBlockMelee = false;
        bool hitCancelsBlock = false;
        engine::AssetPath blockSound;
    };

    // ---- Thrown weapons: the wind-up before a release shot.
    struct Throw {
        bool isOffhandThrow = false;
        bool fireOnRelease = false;
        bool fireOnReleaseState = false;
        bool doReleaseFire = false;
        bool pullAnimState = false;
        bool releaseAnimState = false;
        float fireHoldTimer = 0.0f;
        float fireHoldMult = 0.0f;
        // The shortest wind-up before a release is carried out, and the time from the release to
        // the throw (also the least gap before the next wind-up); when each last happened.
        float pullTime = 0.5f, pullTimer = 0.5f;
        float releaseTime = 0.5f, releaseTimer = 0.5f;
        // Wind-up time that gives full strength.
        float maxHoldTime = 3.0f;
        float PullAnimSpeed = 1.0f;
        // Camera clips played on the wind-up and on the release, and their speeds.
        bool doCamPullAnim1 = false, doCamPullAnim2 = false;
        float CamPullAnim1speed = 1.0f, CamPullAnim2speed = 1.0f;
        bool doCamReleaseAnim1 = false, doCamReleaseAnim2 = false;
        float CamReleaseAnim1speed = 1.0f, CamReleaseAnim2speed = 1.0f;
    };

    // Read-only views of the groups, for the player's rig, the HUD and the pickups; what they change
    // goes through the operations below.
    const Identity& IdentityFields() const { return identity; }
    const Reach& ReachFields() const { return impact; }
    const Cadence& CadenceFields() const { return cadence; }
    const Projectiles& ProjectileFields() const { return projectiles; }
    const Recoil& RecoilFields() const { return recoil; }
    const Melee& MeleeFields() const { return swing; }
    const Muzzle& MuzzleFields() const { return muzzle; }
    const Shells& ShellFields() const { return shells; }
    const Flashlight& FlashlightFields() const { return flashlight; }
    const Magazine& MagazineFields() const { return magazine; }
    const Feel& FeelFields() const { return feel; }
    const Block& BlockFields() const { return block; }
    const Throw& ThrowFields() const { return throwing; }

    // ---- What the inventory, the pickups and the mission tell the weapon.
    // The inventory numbers its slots.
    void AssignSlot(int number) { identity.weaponNumber = number; }
    // The backup weapon is never thrown away and does not count among the carried weapons.
    void KeepAsBackup() {
        identity.droppable = false;
        identity.addsToTotalWeaps = false;
    }
    void SetOwned(bool owned) { identity.haveWeapon = owned; }
    void SetDroppable(bool droppable) { identity.droppable = droppable; }
    // Taken from a rack that stays: dropping it must not leave a copy behind.
    void SetDropWillDupe(bool dupe) { identity.dropWillDupe = dupe; }
    // Drawn by its own camera, the weapon takes its shade from a ray toward the sun.
    void SetShadedByRaycast(bool on) { shading.shadeWeapon = on; }
    void SetAmmo(int ammo) { magazine.ammo = ammo; }
    // Adds to the reserve, up to `maxAmmo`.
    void AddAmmo(int amount);
    // Put away while raised: drawing it again starts no recovery wait.
    void MarkHolstered() { feel.sprintState = true; }
    // A shell-by-shell reload cut short by a switch forgets the shells it counted.
    void ForgetReloadedShells() { magazine.bulletsReloaded = 0; }
    // Drawn again at the end of an off-hand throw.
    void MarkOffhandThrowReturn() { throwing.isOffhandThrow = true; }

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Called by the inventory each time the weapon is drawn.
    void InitializeWeapon();
    // Requests one shot now; every gate applies.
    void Fire();
    // The shot itself, started by name "FireOneShot".
    engine::Routine FireOneShot();
    // Applies one ray or sweep hit. `isSecondCast` marks the ray continued under water.
    void HitObject(const engine::RaycastHit& hit, engine::Vector3 directionArg, bool isSecondCast);
    // The spread direction of one pellet in world space (not normalised).
    engine::Vector3 SprayDirection();
    void WeaponKick();
    void MuzzFlash();
    // Ejects one shell from the pool; started by name "SpawnShell".
    engine::Routine SpawnShell();
    // Schedules the shot sound on the audio clock, alternating the two auto-fire sources.
    void PlayerAltAutoFireSources(double playTime);
    void CancelWeaponPull();

    // Asked by locomotion when the reload control is pressed while sprinting: true when a reload
    // starts.
    bool CheckForReload() override;

    // The weapon as the player's rig and the NPCs see it.
    float ShootStartTime() const override { return cadence.shootStartTime; }
    float FireRate() const override { return cadence.fireRate; }
    bool SilentShots() const override { return cadence.silentShots; }
    bool MeleeActive() const override { return swing.meleeActive; }
    float MeleeSwingDelay() const override { return swing.meleeSwingDelay; }
    bool CanZoom() const override { return feel.canZoom; }
    bool CanJumpZoom() const override { return feel.canJumpZoom; }
    void StopShooting() override { cadence.shooting = false; }
    Guard BlockGuard() const override {
        return Guard{block.zoomIsBlock,    block.blockDefenseAmt, block.blockCoverage,
                     block.onlyBlockMelee, block.hitCancelsBlock, block.blockSound};
    }
    int Ammo() const override { return magazine.ammo; }
    Sights CrosshairSights() const override;
    // One step of a reload, started by name "Reload" so that it can be stopped by name.
    engine::Routine Reload();

    // A shell-by-shell weapon inserts fewer bullets per step than its magazine holds.
    bool IsShellByShell() const { return magazine.bulletsToReload != magazine.bulletsPerClip; }
    bool IsMelee() const { return swing.meleeSwingDelay != 0.0f; }
    // The sprint pose clip of this weapon's object, and how far it is through (0 up, 1 lowered). The
    // weapon fires, changes fire mode and comes up to the sights only while it is less than
    // kRaisedPose through.
    static constexpr float kRaisedPose = 0.35f;
    const char* SprintPoseClip() const {
        return feel.PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
    }
    float SprintPoseTime() const;
    // Switches the attached light's cone and lamps on or off.
    void ShowAttachedLight(bool on);
    // The next shell step of a shell-by-shell reload is due (firing may interrupt the reload then).
    bool ShellStepDue(float now) const;

private:
    // The tests' window on the runtime state.
    friend struct WeaponProbe;

    // ---- Links, found at creation and when drawn (no designer value).
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> weaponObj;  // the weapon root
    engine::Ref<engine::GameObject> ammoGuiObj;
    engine::Ref<engine::Text> AmmoText1, AmmoText2;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::Transform> mainCamTransform;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<Ironsights> IronsightsComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControl> InputComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<WeaponEffects> WeaponEffectsComponent;
    engine::Ref<CameraControl> CameraControlComponent;
    engine::Ref<WeaponPivot> WeaponPivotComponent;
    engine::Ref<engine::GameObject> VisibleBodyComponent;
    engine::Ref<engine::CapsuleCollider> capsule;
    engine::Ref<engine::Animation> AnimationComponent;        // this object: sprint poses
    engine::Ref<engine::Animation> WeaponAnimationComponent;  // weaponMesh: fire, ready, reload...
    engine::Ref<engine::Animation> CameraAnimationComponent;  // the main camera
    std::vector<engine::Ref<engine::AudioSource>> aSources;
    engine::Ref<engine::AudioSource> firefx, otherfx, autoFireAsource1, autoFireAsource2;

    // ---- The groups above, as content and play fill them.
    Identity identity;
    Reach impact;
    Cadence cadence;
    Projectiles projectiles;
    Recoil recoil;
    Melee swing;
    Muzzle muzzle;
    Shells shells;
    Sounds sounds;
    Flashlight flashlight;
    Shading shading;
    AnimSpeeds animSpeeds;
    Magazine magazine;
    Feel feel;
    Block block;
    Throw throwing;

    void CacheLinks();
    void FrameReloadHandling();
    // The hidden, ready and lowered poses: `canShoot`, `recoveryTime` and the sprint pose clip.
    void PoseStep();
    void EnterLoweredPose(bool lowered);
    void WeaponRoll();
    void ReloadCommand();
    void CancelReload();
    // A shell-by-shell weapon forgets the steps of its reload (fired, or the reload was cut short).
    void ResetShellSteps();
    void FillMagazine();
    void TriggerStep();
    // The wind-up and release of a weapon that fires on release (grenades, bows).
    void WindUpStep();
    void StartWindUp(bool quickThrow);
    void Release();
    void OffhandStrikeStep();
    void FireModeStep();
    void DryTriggerStep();
    void ShadingStep(float dt);
    void MuzzleFadeStep(float dt);
    void AttachedLightStep();
    // Where a point on the weapon appears to the eye. With the weapon camera the weapon is a copy
    // scaled up about the eye, far out in front; what belongs to the world (shells, lights) goes
    // where the point is seen, not where the copy holds it.
    engine::Vector3 SeenFromEye(const engine::Vector3& onCopy) const;
    // A lit light of the weapon, kept each frame where its place on the copy appears to the eye.
    struct SeenLight {
        engine::Ref<engine::Transform> at;
        engine::Vector3 restLocal{0.0f};  // its place on the copy, as the content set it
    };
    void PlaceAsSeen(engine::Light* light, SeenLight& seen);
    void PlaceLightsAsSeen();
    void RefreshOrigin();
    void UpdateWeaponLookDirection();
    void PlayOtherfx(const engine::AssetPath& clip);
    bool ThirdPerson() const;
    bool Zoomed() const;
    bool Reloading() const;
    void SetReloading(bool value);
    bool Switching() const;
    float HitPoints() const;
    // One pellet (or sweep) of the current shot; false ends the pellet loop.
    bool CastPellet(bool strike);
    void LaunchProjectile();
    engine::Routine EndStrike();

    // Seconds since the mission scene loaded (the inventory's count when there is one).
    float LevelTime() const;

    engine::Vector3 meshLocalPos_{0.0f};
    engine::Vector3 gunAngleVel_{0.0f};
    float rollVel_ = 0.0f;
    // The colours the shading multiplies, one per entry of materialList, as the content gave them.
    std::vector<engine::Color> materialBaseColors_;
    float awakeTime_ = 0.0f;
    engine::Vector3 meshLocalScale_{1.0f, 1.0f, 1.0f};
    bool shrunkForThirdPerson_ = false;
    float muzzleLightTime_ = -16.0f;
    SeenLight muzzleLightSeen_, spotSeen_, pointSeen_;
    bool strikePending_ = false;  // Fire() is being called for an off-hand strike
};

}  // namespace game
