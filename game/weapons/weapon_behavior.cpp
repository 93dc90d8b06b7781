// WeaponBehavior: its links, its creation and drawing, and the frame step of the weapon in hand. Its
// fields and load checks live in weapon_behavior_fields.cpp, firing in weapon_behavior_fire.cpp,
// reloading in weapon_behavior_reload.cpp, the poses and the roll in weapon_behavior_poses.cpp.
#include "game/weapons/weapon_behavior.h"

#include <cmath>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/events.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/weapon_pivot.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior_anim.h"
#include "game/weapons/weapon_effects.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Vector3;
namespace anim = weapon_anim;

namespace {
// Layers a ray continued under a water surface ignores: ignore-raycast, water and its volumes.
constexpr int kLiquidExcluded = (1 << engine::Physics::kIgnoreRaycastLayer) | (1 << 18) | (1 << 22);
}  // namespace

// ---------------------------------------------------------------------------------------------
// Links

float WeaponBehavior::LevelTime() const {
    // The fallback counts from this weapon's own Awake(), so without an inventory the figure
    // starts near zero when the weapon is created.
    if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) return inv->TimeSinceLevelLoad();
    return Time::time() - awakeTime_;
}

// The links form a chain: the tagged camera gives CameraControl, that gives the player and the
// weapon root, and those give their components. Each block reads what an earlier one found, so the
// order matters. It runs again on each draw, so it must stay repeatable.
void WeaponBehavior::CacheLinks() {
    myTransform = transform();
    engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
    if (camera) {
        mainCamTransform = camera->transform();
        CameraControlComponent = camera->GetComponent<CameraControl>();
        CameraAnimationComponent = camera->GetComponent<engine::Animation>();
    }
    CameraControl* cam = CameraControlComponent.Get();
    // The object links are overwritten only when the camera control names one, so a link found by
    // an earlier call survives a camera that has none.
    if (cam && cam->playerObj) playerObj = cam->playerObj;
    if (cam && cam->weaponObj) weaponObj = cam->weaponObj;
    // Without a root named by the camera control, the parent is taken as the root, since the
    // weapons hang directly under it.
    if (!weaponObj && transform()->parent()) weaponObj = transform()->parent()->gameObject();
    if (engine::GameObject* player = playerObj.Get()) {
        FPSWalkerComponent = player->GetComponent<FPSRigidBodyWalker>();
        FPSPlayerComponent = player->GetComponent<FPSPlayer>();
        InputComponent = player->GetComponent<InputControl>();
        IronsightsComponent = player->GetComponent<Ironsights>();
    }
    if (FPSPlayer* vitals = FPSPlayerComponent.Get()) {
        MouseLookComponent = vitals->MouseLook();
        WeaponPivotComponent = vitals->Pivot();
    }
    // Second way to the look smoothing when the player's vitals gave none: the object directly
    // above the camera.
    if (!MouseLookComponent && mainCamTransform && mainCamTransform->parent())
        MouseLookComponent = mainCamTransform->parent()->gameObject()->GetComponent<SmoothMouseLook>();
    if (FPSRigidBodyWalker* walker = FPSWalkerComponent.Get()) {
        capsule = walker->capsule;
        VisibleBodyComponent = walker->VisibleBody;
    }
    if (engine::GameObject* root = weaponObj.Get()) {
        PlayerWeaponsComponent = root->GetComponent<PlayerWeapons>();
        WeaponEffectsComponent = root->GetComponent<WeaponEffects>();
        std::vector<engine::AudioSource*> sources;
        root->GetComponents(sources);
        // The order of the audio sources on the root decides their roles below, so reordering them
        // in the content swaps the sounds.
        aSources.assign(sources.begin(), sources.end());
    }
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = PlayerWeapons::instance;
    if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) {
        ammoGuiObj = inv->AmmoReadout();
        // A sun set by the content wins over the inventory's, while the shade colour is taken from
        // the inventory on each call.
        if (!shading.sunLightObj) shading.sunLightObj = inv->SunLight();
        shading.shadeColor = inv->ShadeColor();
    }
    if (engine::GameObject* gui = ammoGuiObj.Get()) {
        std::vector<engine::Text*> texts;
        gui->GetComponentsInChildren(texts, true);
        AmmoText1 = texts.size() > 0 ? texts[0] : nullptr;
        AmmoText2 = texts.size() > 1 ? texts[1] : nullptr;
    }
    // An index past the end gives an empty link. With a single source on the root, otherfx and
    // autoFireAsource2 stay empty, which is why their users test them first.
    auto source = [this](size_t i) -> engine::Ref<engine::AudioSource> {
        return i < aSources.size() ? aSources[i] : nullptr;
    };
    firefx = source(0);
    otherfx = source(1);
    // This is the same source as firefx, so a clip or pitch set on one is set on both.
    autoFireAsource1 = source(0);
    autoFireAsource2 = source(2);
    AnimationComponent = gameObject()->GetComponent<engine::Animation>();
    WeaponAnimationComponent =
        identity.weaponMesh ? identity.weaponMesh->GetComponent<engine::Animation>() : nullptr;
}

// The explicit shot origin wins. Otherwise the origin lies behind the flash along its forward
// axis: a flash at z 2 facing +z with shotOriginDist 0.5 gives z 1.5. With neither, the last value
// stays.
void WeaponBehavior::RefreshOrigin() {
    if (engine::Transform* o = muzzle.shotOrigin.Get()) {
        muzzle.origin = o->position();
    } else if (engine::Transform* flash = muzzle.muzzleFlash.Get()) {
        muzzle.origin = flash->position() - flash->forward() * muzzle.shotOriginDist;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

void WeaponBehavior::Awake() {
    awakeTime_ = Time::time();
    CacheLinks();
    // The rest scale has to be read before Update() first shrinks the model for the third-person
    // view, because it is what the model is restored to.
    if (engine::GameObject* mesh = identity.weaponMesh.Get()) {
        meshLocalPos_ = mesh->transform()->localPosition();
        meshLocalScale_ = mesh->transform()->localScale();
        feel.initialRollAngle = mesh->transform()->localEulerAngles().z;
    }
    if (FPSPlayer* vitals = FPSPlayerComponent.Get(); vitals && !vitals->readouts.showAmmo) {
        if (engine::Text* t1 = AmmoText1.Get()) t1->SetEnabled(false);
        if (engine::Text* t2 = AmmoText2.Get()) t2->SetEnabled(false);
    }
    if (engine::AudioSource* src = firefx.Get()) {
        src->clip = sounds.fireSnd;
        src->spatialBlend = 0.0f;
    }
    // Only the second auto-fire source needs its clip here; the first one is firefx and got it
    // above.
    if (engine::AudioSource* src = autoFireAsource2.Get()) src->clip = sounds.fireSnd;

    // The shading tints every renderer of the model except those kept out of it.
    shading.materialList.clear();
    // This list runs parallel to materialList, and ShadingStep() reads both with one index. They
    // are cleared and filled together, and an ignored renderer enters neither.
    materialBaseColors_.clear();
    if (engine::GameObject* mesh = identity.weaponMesh.Get()) {
        std::vector<engine::MeshRenderer*> renderers;
        mesh->GetComponentsInChildren(renderers, true);
        shading.meshRenderers.assign(renderers.begin(), renderers.end());
        for (engine::MeshRenderer* r : renderers) {
            bool ignored = false;
            for (const auto& skip : shading.ignoreMeshShading) ignored = ignored || skip.Get() == r;
            if (ignored) continue;
            shading.materialList.emplace_back(r);
            // The colour is taken before any tint is applied; read later, it would already contain
            // the shade.
            materialBaseColors_.push_back(r->material.color);
        }
    }

    // The flash is turned back to no local rotation before RefreshOrigin(), whose fallback steps
    // back along the flash's forward axis.
    if (engine::Transform* flash = muzzle.muzzleFlash.Get())
        flash->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    RefreshOrigin();
    // Empty hands need the links, the shading and the origin set above, but none of the flash,
    // magazine and animation setup below.
    if (identity.unarmed) return;

    if (engine::Transform* flash = muzzle.muzzleFlash.Get()) {
        if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
            r->SetEnabled(false);
            muzzle.muzzleFlashColor = r->material.color;
        }
    }
    if (engine::GameObject* lightObj = muzzle.muzzleLightObj.Get()) {
        if (auto* light = lightObj->GetComponent<engine::Light>()) light->SetEnabled(false);
    }
    // A melee weapon starts with a full magazine whatever the content says. Other weapons are
    // brought into range: 50 loaded rounds with a magazine of 30 become 30.
    if (IsMelee())
        magazine.bulletsLeft = magazine.bulletsPerClip;
    else
        magazine.bulletsLeft = engine::Math::Clamp(magazine.bulletsLeft, 0, magazine.bulletsPerClip);

    // The figure is the alpha lost per second in MuzzleFadeStep(). From alpha 1, a flash lasts 0.5
    // s for several pellets, about 0.29 s for semi-automatic and about 0.15 s otherwise.
    if (projectiles.projectileCount > 1)
        muzzle.muzzleFlashReduction = 2.0f;
    else
        muzzle.muzzleFlashReduction = cadence.semiAuto ? 3.5f : 6.5f;
    // Derived once from bulletMask, so code that changes bulletMask after creation must derive
    // this again.
    impact.liquidMask = impact.bulletMask & ~kLiquidExcluded;
    // One second before time zero counts as long ago: with the default fire rate, Update() treats
    // a burst as over after 0.297 s.
    cadence.shootStartTime = -1.0f;
    recoil.shotSpreadAmt = recoil.shotSpread;
    // Starting at the target keeps the weapon from easing in from a stale angle on its first
    // frame.
    feel.gunAngles = feel.gunAnglesTarget;

    engine::Animation* poses = AnimationComponent.Get();
    // A negative speed runs the sprint clips backwards, toward their start, which is the raised
    // end of the pose.
    anim::SetSpeed(poses, "RifleSprinting", -1.5f);
    anim::SetSpeed(poses, "PistolSprinting", -1.5f);
    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    anim::SetSpeed(weaponAnim, "Fire", animSpeeds.fireAnimSpeed);
    anim::SetSpeed(weaponAnim, "Ready", magazine.readyAnimSpeed);
    anim::SetSpeed(weaponAnim, "Reload", magazine.reloadAnimSpeed);
    if (IsShellByShell()) anim::SetSpeed(weaponAnim, "Neutral", 1.5f);

    cadence.initialSilentShots = cadence.silentShots;
    magazine.ammo = engine::Math::Clamp(magazine.ammo, 0, magazine.maxAmmo);
    // Clamping 50 to a magazine of 30 makes the two equal, so IsShellByShell() answers false from
    // here on.
    magazine.bulletsToReload = engine::Math::Clamp(magazine.bulletsToReload, 0, magazine.bulletsPerClip);
    cadence.recoveryTimeAmt = feel.PistolSprintAnim ? 0.2f : 0.4f;
}

void WeaponBehavior::Start() {
    // Objects created after this weapon (the camera rig of a prefab loaded later) are there now.
    if (!mainCamTransform || !FPSWalkerComponent || !PlayerWeaponsComponent) CacheLinks();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void WeaponBehavior::ShowAttachedLight(bool on) {
    // Only the cone and lamps change here. The caller keeps flashlight.lightOn, which lets
    // InitializeWeapon() pass it back and restore the light as it was left.
    if (engine::MeshRenderer* cone = flashlight.lightConeMesh.Get()) cone->SetEnabled(on);
    if (engine::Light* s = flashlight.spot.Get()) s->SetEnabled(on);
    if (engine::Light* p = flashlight.point.Get()) p->SetEnabled(on);
}

// The first part runs on each draw: links, dropped wind-up, firing pause and attached light. The
// ready pose, its sound and the reset of a running reload follow only for an armed, usable weapon,
// once the level has settled and while the inventory is switching.
void WeaponBehavior::InitializeWeapon() {
    CacheLinks();
    CancelWeaponPull();
    cadence.firingPauseMinimumTime = cadence.fireRate;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!magazine.doReload && !magazine.nonReloadWeapon && magazine.ammo < 1 && !identity.unarmed && walker)
        walker->HideWeapon();
    if (flashlight.useLight) ShowAttachedLight(flashlight.lightOn);

    if (identity.unarmed) return;
    // An empty reserve stops the draw here only for a weapon that cannot reload and is not melee.
    if (magazine.ammo < 1 && !magazine.doReload && !IsMelee()) return;
    if (LevelTime() < PlayerWeapons::kSettleTime) return;
    // Switching() is false without an inventory, so the ready sequence below needs one.
    if (!Switching()) return;

    // The reload may have been running when the weapon was put away. Its flag lives on the aiming
    // component, so it is cleared separately from the routine.
    StopRoutine("Reload");
    SetReloading(false);
    cadence.startTime = Time::time();
    feel.gunAngles = feel.gunAnglesTarget;
    // The leftover easing speed is dropped too, or the angles just set to their target would swing
    // past it on the next frame.
    gunAngleVel_ = Vector3(0.0f);
    if (myTransform) myTransform->SetLocalEulerAngles(feel.gunAngles);

    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    if (throwing.fireOnRelease || IsShellByShell()) {
        if (weaponAnim) weaponAnim->playAutomatically = true;
        // Both clips are put at their end, so the weapon does not appear halfway through an old
        // shot. Ready is restarted further down, except around an off-hand throw.
        anim::SetNormalizedTime(weaponAnim, "Ready", 1.0f);
        anim::SetNormalizedTime(weaponAnim, "Fire", 1.0f);
    }
    // The mark is used up by one draw. The wait is shortened, by default 0.6 * 0.4 = 0.24 s, and
    // the early return skips the ready sound and clip.
    if (throwing.isOffhandThrow) {
        throwing.isOffhandThrow = false;
        cadence.readyTimeAmt = cadence.readyTime * cadence.offhandThrowReadyMod;
        return;
    }
    cadence.readyTimeAmt = cadence.readyTime;
    if (engine::AudioSource* fx = otherfx.Get(); fx && !sounds.readySnd.empty()) {
        fx->volume = 1.0f;
        fx->PlayOneShot(sounds.readySnd, 1.0f);
    }
    // During an off-hand throw the ready sound above still plays, but the clip is left alone.
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!(inv && inv->OffhandThrowActive()))
        anim::Restart(weaponAnim, "Ready", magazine.readyAnimSpeed, 0.35f);
}

// ---------------------------------------------------------------------------------------------
// State read from the companions

bool WeaponBehavior::ThirdPerson() const {
    CameraControl* cam = CameraControlComponent.Get();
    return cam && cam->thirdPersonActive;
}

bool WeaponBehavior::Zoomed() const {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    return vitals && vitals->Zoomed();
}

// The flag is kept on the aiming component, not here. Without that component this stays false and
// SetReloading() has no effect.
bool WeaponBehavior::Reloading() const {
    Ironsights* aim = IronsightsComponent.Get();
    return aim && aim->reloading;
}

void WeaponBehavior::SetReloading(bool value) {
    if (Ironsights* aim = IronsightsComponent.Get()) aim->reloading = value;
}

bool WeaponBehavior::Switching() const {
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    return inv && inv->Switching();
}

float WeaponBehavior::SprintPoseTime() const {
    return anim::NormalizedTime(AnimationComponent.Get(), SprintPoseClip());
}

// Without vitals the weapon counts as held by a healthy player, so the health gates in Update()
// let it work.
float WeaponBehavior::HitPoints() const {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    return vitals ? vitals->HitPoints() : 100.0f;
}

void WeaponBehavior::PlayOtherfx(const engine::AssetPath& clip) {
    engine::AudioSource* fx = otherfx.Get();
    if (!fx || clip.empty()) return;
    fx->volume = 1.0f;
    fx->PlayOneShot(clip, 1.0f);
}

// The ray starts at the eye but follows the pivot when there is one, so under free aim it points
// where the weapon points rather than where the view does. Without a camera the previous ray
// stays.
void WeaponBehavior::UpdateWeaponLookDirection() {
    engine::Transform* cam = mainCamTransform.Get();
    if (!cam) return;
    engine::Transform* pivot = WeaponPivotComponent ? WeaponPivotComponent->transform() : nullptr;
    muzzle.weaponRay.origin = cam->position();
    muzzle.weaponRay.direction = engine::Math::Normalized(pivot ? pivot->forward() : cam->forward());
    muzzle.weaponLookDirection =
        engine::Math::Normalized(muzzle.weaponRay.GetPoint(20.0f) - muzzle.weaponRay.origin);
}

// A copy of the state at the time of the call; the origin and direction are as fresh as the last
// frame step. A last reload begun at 10 s with reloadLastTime 1.2 is reported until 11.2 s.
HeldWeapon::Sights WeaponBehavior::CrosshairSights() const {
    Sights s;
    s.unarmed = identity.unarmed;
    s.showAimingCrosshair = feel.showAimingCrosshair;
    s.showZoomedCrosshair = feel.showZoomedCrosshair;
    s.shellByShell = IsShellByShell();
    s.lastReload = Time::time() <= magazine.reloadLastStartTime + magazine.reloadLastTime;
    s.origin = muzzle.origin;
    s.weaponLookDirection = muzzle.weaponLookDirection;
    return s;
}

// ---------------------------------------------------------------------------------------------
// The frame

void WeaponBehavior::ShadingStep(float dt) {
    // Two rates work together: the ray toward the sun is cast only once per updateInterval, while
    // the colour eases toward its result every frame.
    if (shading.materialList.empty()) return;
    const float now = Time::time();
    engine::Transform* cam = mainCamTransform.Get();
    if (now - shading.lastUpdate > shading.updateInterval) {
        shading.lastUpdate = now;
        engine::Transform* sun = shading.sunLightObj.Get();
        if (sun && cam && !shading.manualShadingMode) {
            // The test point lies a quarter unit below the eye, so the shade is judged near where
            // the weapon is held. In manual mode neither the point nor `shaded` is touched.
            shading.litPos = cam->position() - cam->up() * 0.25f;
            shading.shaded = engine::Physics::Linecast(shading.litPos, sun->position(), impact.bulletMask);
        }
    }
    const engine::Color target =
        shading.shadeWeapon && shading.shaded && shading.smoothedColor.r > shading.shadeColor.r
            ? shading.shadeColor
            : engine::Color::White();
    // Each frame covers a share of the remaining way: at 60 frames per second 5/60 is about 0.083,
    // so going from 1.0 toward 0.5 the first step gives about 0.958.
    shading.smoothedColor = engine::Math::Lerp(shading.smoothedColor, target, 5.0f * dt);
    for (size_t i = 0; i < shading.materialList.size(); ++i) {
        engine::MeshRenderer* r = shading.materialList[i].Get();
        if (!r) continue;
        // The tint multiplies the remembered colour, never the current one, or the weapon would
        // grow darker every frame. A base red of 0.8 under a tint of 0.5 gives 0.4; alpha is kept.
        const engine::Color& base = materialBaseColors_[i];
        r->material.color = {base.r * shading.smoothedColor.r, base.g * shading.smoothedColor.g,
                             base.b * shading.smoothedColor.b, base.a};
    }
}

void WeaponBehavior::MuzzleFadeStep(float dt) {
    if (engine::Transform* flash = muzzle.muzzleFlash.Get()) {
        if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
            muzzle.muzzleFlashColor.a =
                std::max(0.0f, muzzle.muzzleFlashColor.a - muzzle.muzzleFlashReduction * dt);
            r->material.color = muzzle.muzzleFlashColor;
            // In third person the flash is switched off at once, even if it has not faded yet.
            if (muzzle.muzzleFlashColor.a <= 0.0f || ThirdPerson()) r->SetEnabled(false);
        }
    }
    if (engine::GameObject* lightObj = muzzle.muzzleLightObj.Get()) {
        auto* light = lightObj->GetComponent<engine::Light>();
        // The light holds its full strength for muzzleLightDelay and then falls linearly: at the
        // default 100 per second, an intensity of 5 is gone in 0.05 s.
        if (light && light->enabled() && Time::time() - muzzleLightTime_ > muzzle.muzzleLightDelay) {
            light->intensity -= muzzle.muzzleLightReduction * dt;
            if (light->intensity <= 0.0f) {
                light->intensity = 0.0f;
                light->SetEnabled(false);
            }
        }
    }
}

// Distances from the root are divided by its scale, which keeps the direction and so the place on
// screen: at scale 10, a point 5 ahead maps to 0.5 ahead. This relies on the root sitting at the
// eye and on a uniform scale, as only x is read. A missing root or a scale of 1, zero or less
// returns the point unchanged.
Vector3 WeaponBehavior::SeenFromEye(const Vector3& onCopy) const {
    const engine::Transform* root = myTransform ? myTransform->parent() : nullptr;
    const float copyScale = root ? root->localScale().x : 1.0f;
    if (!root || copyScale <= 0.0f || copyScale == 1.0f) return onCopy;
    return root->position() + (onCopy - root->position()) / copyScale;
}

void WeaponBehavior::PlaceAsSeen(engine::Light* light, SeenLight& seen) {
    // An unlit light is not moved, so its rest place is recorded on the first frame it is lit.
    if (!light || !light->enabled()) return;
    engine::Transform* t = light->transform();
    engine::Transform* parent = t->parent();
    if (!parent) return;
    // The light stays a child of the copy, so it follows the weapon's sway and the eye's turns; its
    // place on the copy is remembered once, before it is first moved, and mapped afresh each frame.
    if (seen.at.Get() != t) {
        seen.at = t;
        seen.restLocal = t->localPosition();
    }
    // Mapping starts from the rest place because the current one is already mapped. At scale 10,
    // using the current place would divide the distance by ten again each frame and pull the light
    // into the eye.
    t->SetPosition(SeenFromEye(parent->TransformPoint(seen.restLocal)));
}

void WeaponBehavior::PlaceLightsAsSeen() {
    if (engine::GameObject* lightObj = muzzle.muzzleLightObj.Get())
        PlaceAsSeen(lightObj->GetComponent<engine::Light>(), muzzleLightSeen_);
    // The muzzle light is placed above this test because it does not depend on the weapon having a
    // flashlight.
    if (!flashlight.useLight) return;
    engine::Light* spot = flashlight.spot.Get();
    engine::Light* point = flashlight.point.Get();
    PlaceAsSeen(spot, spotSeen_);
    // A point light on the spot's own object has been placed with it.
    if (point && !(spot && point->transform() == spot->transform())) PlaceAsSeen(point, pointSeen_);
}

void WeaponBehavior::AttachedLightStep() {
    if (!flashlight.useLight) return;
    if (engine::Light* s = flashlight.spot.Get(); s && flashlight.lightBaseObj) {
        engine::Quaternion rot = flashlight.lightBaseObj->rotation();
        // The half turn is applied in the base's own axes, so a light whose base faces backwards
        // shines forwards.
        if (flashlight.flipLightFacing) rot = rot * engine::Math::AngleAxis(180.0f, Vector3(0, 1, 0));
        s->transform()->SetRotation(rot);
    }
    InputControl* input = InputComponent.Get();
    // Both controls share one test, so pressing them in the same frame toggles the light once, not
    // twice.
    if (input && (input->flashlightPress || (flashlight.useZoomSwitch && input->zoomPress))) {
        PlayOtherfx(sounds.noammoSnd);
        flashlight.lightOn = !flashlight.lightOn;
        ShowAttachedLight(flashlight.lightOn);
    }
}

// The order carries the data: movement input, aim ray and shot origin are refreshed first, then
// the reload and pose steps run, and the trigger comes after them so that it acts on this frame's
// state. Lights and sound pitch come last.
void WeaponBehavior::Update() {
    const float dt = Time::deltaTime();
    // A paused game skips the whole step, so neither the timers nor the easing below ever work
    // with a zero time step.
    if (Time::timeScale() == 0.0f || dt == 0.0f) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();

    if (walker) {
        magazine.horizontal = walker->speeds.inputX;
        magazine.vertical = walker->speeds.inputY;
    }
    UpdateWeaponLookDirection();

    // The third-person view shows the body, not the first-person model.
    if (engine::GameObject* mesh = identity.weaponMesh.Get()) {
        // Scaling the model down leaves the object active, unlike deactivating it. The flag limits
        // the scale writes to the frame in which the view changes.
        if (ThirdPerson() && !shrunkForThirdPerson_) {
            mesh->transform()->SetLocalScale(Vector3(0.001f));
            shrunkForThirdPerson_ = true;
        } else if (!ThirdPerson() && shrunkForThirdPerson_) {
            mesh->transform()->SetLocalScale(meshLocalScale_);
            shrunkForThirdPerson_ = false;
        }
    }
    // InitializeWeapon() makes the same test on drawing; here it catches a reserve that runs out
    // while the weapon is in hand.
    if (!magazine.doReload && !magazine.nonReloadWeapon && magazine.ammo <= 0 && !identity.unarmed && walker)
        walker->HideWeapon();

    // Unscaled time lets the shade blend at its normal pace in slow motion.
    ShadingStep(Time::unscaledDeltaTime());
    RefreshOrigin();

    if (!IsMelee() && !identity.unarmed) {
        Events().ammoChanged.Publish(
            AmmoChanged{AmmoChanged::Kind::Count, magazine.bulletsLeft, magazine.ammo});
    }

    if (!identity.unarmed) {
        const float hp = HitPoints();
        // Between 0 and 1 hit points, say 0.5, the reload handling and poses stand still while the
        // trigger steps below still run.
        if (hp >= 1.0f) {
            FrameReloadHandling();
            PoseStep();
        }
        DryTriggerStep();
        FireModeStep();
        // Shots count as one run while the gaps stay within the fire rate plus 0.2 s, which is
        // 0.297 s by default.
        if (Time::time() - cadence.shootStartTime > cadence.fireRate + 0.2f) recoil.bulletsJustFired = 0;
        if (hp > 0.0f) {
            MuzzleFadeStep(dt);
            ReloadCommand();
            OffhandStrikeStep();
            WindUpStep();
            TriggerStep();
        } else {
            engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
            // This has to be read before the flag is cleared below, since only a pending release
            // needs its pull clip stopped and its off-hand throw ended.
            if (throwing.doReleaseFire) {
                if (weaponAnim && anim::Has(weaponAnim, "Pull")) weaponAnim->player().Stop("Pull");
                if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) inv->EndOffhandThrow();
            }
            // Nothing leaves the hand of a dead player: the wind-up is dropped, the grenade kept.
            CancelWeaponPull();
            throwing.doReleaseFire = false;
            if (weaponAnim && anim::Has(weaponAnim, "Fire")) weaponAnim->player().Stop("Fire");
        }

        // The weapon's own angles ease toward their target (the poses of the weapon motion).
        if (myTransform) {
            // Each axis eases on its own along the shorter way round, so 350 to 10 degrees passes
            // through 0 instead of turning back 340. The velocities carry over between frames.
            for (int i = 0; i < 3; ++i)
                feel.gunAngles[i] = engine::Math::SmoothDampAngle(feel.gunAngles[i], feel.gunAnglesTarget[i],
                                                                  gunAngleVel_[i], 0.14f, dt);
            myTransform->SetLocalEulerAngles(feel.gunAngles);
        }
    }
    AttachedLightStep();
    // Placing follows the switch above, so a lamp turned on this frame is already in its seen
    // place.
    PlaceLightsAsSeen();

    // Weapon sounds follow the time scale (slow motion lowers them).
    const float scale = Time::timeScale();
    if (engine::AudioSource* fx = otherfx.Get()) fx->pitch = scale;
    if (engine::AudioSource* fx = firefx.Get()) {
        // A firePitch of 1.2 at half speed gives 0.6. The second auto-fire source gets the same
        // value so that alternating shots sound alike.
        fx->pitch = sounds.firePitch * scale;
        if (engine::AudioSource* a1 = autoFireAsource1.Get()) a1->pitch = fx->pitch;
        if (engine::AudioSource* a2 = autoFireAsource2.Get()) a2->pitch = fx->pitch;
    }
}

}  // namespace game
