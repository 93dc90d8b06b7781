// FPSPlayer: reflection, validation, creation and the frame step (see fps_player.h). Hits and healing
// live in fps_player_damage.cpp, the meters in fps_player_meters.cpp, game speed in
// fps_player_pace.cpp and the aim state in fps_player_aim.cpp.
#include "game/player/fps_player.h"

#include <utility>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/common/current.h"
#include "game/common/layers.h"
#include "game/common/mission_status.h"
#include "game/player/camera_control.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/level_load_fade.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/template_copy.h"
#include "game/player/weapon_pivot.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Color;
using engine::Vector3;

namespace {

// Passed to the fade by StartLevelFade for both directions, so fading in and fading out take
// equally long.
constexpr float kFadeSeconds = 2.0f;

// Layer pairs that never collide: the player's body and the shell casings, the casings among
// themselves, and the debris against the ignore layer, NPC parts, casings, the player and ground.
constexpr std::pair<int, int> kIgnoredLayerPairs[] = {
    {Layers::kPlayer, Layers::kShell},         {Layers::kShell, Layers::kShell},
    {Layers::kDebris, Layers::kIgnoreRaycast}, {Layers::kDebris, Layers::kNpcPart},
    {Layers::kDebris, Layers::kShell},         {Layers::kDebris, Layers::kPlayer},
    {Layers::kDebris, Layers::kGround},
};

}  // namespace

// Awake turns the designer's fields into a working player: it publishes the instance, frees it
// from the template root, links its companions, sets up sound, time and physics layers, and then
// creates the on-screen readouts. Update then runs the frame's steps in a fixed order over the
// state groups (health, meters, pace, aim, crosshair) that the class keeps as member structs.
// Companions are optional throughout, so the accessors at the end can return null and their
// callers have to check. Validate tests the designer's numbers and template paths and changes
// nothing but its error text.
CS_DEFINE_TYPE(FPSPlayer, engine::Behaviour)
void FPSPlayer::Reflect(engine::TypeBuilder<FPSPlayer>& t) {
    using P = FPSPlayer;
    // The values live in nested groups, so an entry names the group first and the member second.
    // The reflected names stay flat, and a member can move to another group without a change to
    // its name. Hunger and thirst share the Meter type, so the same member appears under two
    // names, such as "hungerInterval" and "thirstInterval".
    t.Field("IronsightsComponent", &P::links, &Links::IronsightsComponent)
        .Field("InputComponent", &P::links, &Links::InputComponent)
        .Field("FPSWalkerComponent", &P::links, &Links::FPSWalkerComponent)
        .Field("PlayerWeaponsComponent", &P::links, &Links::PlayerWeaponsComponent)
        .Field("WeaponBehaviorComponent", &P::links, &Links::WeaponBehaviorComponent)
        .Field("MouseLookComponent", &P::links, &Links::MouseLookComponent)
        .Field("WeaponPivotComponent", &P::links, &Links::WeaponPivotComponent)
        .Field("CameraControlComponent", &P::links, &Links::CameraControlComponent)
        .Field("NPCMgrObj", &P::links, &Links::NPCMgrObj)
        .Field("weaponObj", &P::links, &Links::weaponObj)
        .Field("mainCamTransform", &P::links, &Links::mainCamTransform)
        .Field("hitPoints", &P::health, &Health::hitPoints)
        .Field("maximumHitPoints", &P::vitals, &Vitals::maximumHitPoints)
        .Field("showHpUnderZero", &P::vitals, &Vitals::showHpUnderZero)
        .Field("invulnerable", &P::vitals, &Vitals::invulnerable)
        .Field("regenerateHealth", &P::vitals, &Vitals::regenerateHealth)
        .Field("maxRegenHealth", &P::vitals, &Vitals::maxRegenHealth)
        .Field("healthRegenDelay", &P::vitals, &Vitals::healthRegenDelay)
        .Field("healthRegenRate", &P::vitals, &Vitals::healthRegenRate)
        .Field("timeLastDamaged", &P::health, &Health::timeLastDamaged)
        .Field("usePlayerHunger", &P::hunger, &Meter::use)
        .Field("usePlayerThirst", &P::thirst, &Meter::use)
        .Field("maxHungerPoints", &P::hunger, &Meter::maxPoints)
        .Field("maxThirstPoints", &P::thirst, &Meter::maxPoints)
        .Field("hungerPoints", &P::hunger, &Meter::points)
        .Field("thirstPoints", &P::thirst, &Meter::points)
        .Field("hungerInterval", &P::hunger, &Meter::interval)
        .Field("thirstInterval", &P::thirst, &Meter::interval)
        .Field("starveInterval", &P::hunger, &Meter::damageInterval)
        .Field("thirstDmgInterval", &P::thirst, &Meter::damageInterval)
        .Field("starveDmgAmt", &P::hunger, &Meter::damageAmount)
        .Field("thirstDmgAmt", &P::thirst, &Meter::damageAmount)
        .Field("lastHungerTime", &P::hunger, &Meter::lastStepTime)
        .Field("lastStarveTime", &P::hunger, &Meter::lastDamageTime)
        .Field("lastThirstTime", &P::thirst, &Meter::lastStepTime)
        .Field("lastThirstDmgTime", &P::thirst, &Meter::lastDamageTime)
        .Field("painFadeObj", &P::damageFeel, &DamageFeel::painFadeObj)
        .Field("painTexture", &P::damageFeel, &DamageFeel::painTexture)
        .Field("painFadeColor", &P::health, &Health::painFadeColor)
        .Field("painScreenKickAmt", &P::damageFeel, &DamageFeel::painScreenKickAmt)
        .Field("gotHitTimer", &P::health, &Health::gotHitTimer)
        .Field("painLittle", &P::sounds, &Sounds::painLittle)
        .Field("painBig", &P::sounds, &Sounds::painBig)
        .Field("painDrown", &P::sounds, &Sounds::painDrown)
        .Field("die", &P::sounds, &Sounds::die)
        .Field("dieDrown", &P::sounds, &Sounds::dieDrown)
        .Field("gasp", &P::sounds, &Sounds::gasp)
        .Field("catchBreath", &P::sounds, &Sounds::catchBreath)
        .Field("jumpfx", &P::sounds, &Sounds::jumpfx)
        .Field("blockParticles", &P::damageFeel, &DamageFeel::blockParticles)
        .Field("blockParticlesPos", &P::damageFeel, &DamageFeel::blockParticlesPos)
        .Field("blockState", &P::health, &Health::blockState)
        .Field("blockAngle", &P::health, &Health::blockAngle)
        .Field("allowBulletTime", &P::bulletTime, &BulletTime::allowBulletTime)
        .Field("bulletTimeSpeed", &P::bulletTime, &BulletTime::bulletTimeSpeed)
        .Field("sloMoMoveSpeed", &P::bulletTime, &BulletTime::sloMoMoveSpeed)
        .Field("bulletTimeActive", &P::pace, &Pace::bulletTimeActive)
        .Field("bullettimefxstate", &P::pace, &Pace::bullettimefxstate)
        .Field("initialFixedTime", &P::pace, &Pace::initialFixedTime)
        .Field("enterBulletTimeFx", &P::sounds, &Sounds::enterBulletTimeFx)
        .Field("exitBulletTimeFx", &P::sounds, &Sounds::exitBulletTimeFx)
        .Field("backstabBtTime", &P::pace, &Pace::backstabBtTime)
        .Field("backstabBtState", &P::pace, &Pace::backstabBtState)
        .Field("healthGuiObj", &P::readouts, &Readouts::healthGuiObj)
        .Field("hungerGuiObj", &P::hunger, &Meter::readoutTemplate)
        .Field("thirstGuiObj", &P::thirst, &Meter::readoutTemplate)
        .Field("helpGuiObj", &P::readouts, &Readouts::helpGuiObj)
        .Field("ammoGuiObj", &P::readouts, &Readouts::ammoGuiObj)
        .Field("showHealth", &P::readouts, &Readouts::showHealth)
        .Field("showAmmo", &P::readouts, &Readouts::showAmmo)
        .Field("showHelpText", &P::readouts, &Readouts::showHelpText)
        .Field("levelLoadFadeObj", &P::readouts, &Readouts::levelLoadFadeObj)
        .Field("restarting", &P::pace, &Pace::restarting)
        .Field("menuDisplayed", &P::pace, &Pace::menuDisplayed)
        .Field("menuTime", &P::pace, &Pace::menuTime)
        .Field("pauseTime", &P::pace, &Pace::pauseTime)
        .Field("paused", &P::pace, &Pace::paused)
        .Field("removeTemplateRoot", &P::readouts, &Readouts::removeTemplateRoot)
        .Field("zoomed", &P::aim, &Aim::zoomed)
        .Field("zoomStart", &P::aim, &Aim::zoomStart)
        .Field("zoomEnd", &P::aim, &Aim::zoomEnd)
        .Field("zoomDelay", &P::aim, &Aim::zoomDelay)
        .Field("zoomStopTime", &P::aim, &Aim::zoomStopTime)
        .Field("dead", &P::health, &Health::dead)
        .Field("hitTime", &P::aim, &Aim::hitTime)
        .Field("hitMarkerState", &P::aim, &Aim::hitMarkerState)
        .Field("canBackstab", &P::aim, &Aim::canBackstab);
    using C = CrosshairLook;
    // The alias only shortens the entries: the crosshair fields are reflected into the same flat
    // list of names as the ones above.
    t.Field("CrosshairGuiObj", &P::crosshair, &C::CrosshairGuiObj)
        .Field("hitmarkerGuiObj", &P::crosshair, &C::hitmarkerGuiObj)
        .Field("crosshairSize", &P::crosshair, &C::crosshairSize)
        .Range(0.0, 1.0)
        .Field("crosshairEnabled", &P::crosshair, &C::crosshairEnabled)
        .Field("aimingReticle", &P::crosshair, &C::aimingReticle)
        .Field("hitmarkerReticle", &P::crosshair, &C::hitmarkerReticle)
        .Field("pickupReticle", &P::crosshair, &C::pickupReticle)
        .Field("swapReticle", &P::crosshair, &C::swapReticle)
        .Field("noPickupReticle", &P::crosshair, &C::noPickupReticle)
        .Field("useSwapReticle", &P::crosshair, &C::useSwapReticle)
        .Field("reticleColor", &P::crosshair, &C::reticleColor)
        .Field("pickupReticleColor", &P::crosshair, &C::pickupReticleColor)
        .Field("hitmarkerColor", &P::crosshair, &C::hitmarkerColor)
        .Field("raycastCrosshair", &P::crosshair, &C::raycastCrosshair)
        .Field("hitMarker", &P::crosshair, &C::hitMarker)
        .Field("rayMask", &P::useReach, &UseReach::rayMask)
        .Field("reachDistance", &P::useReach, &UseReach::reachDistance)
        .Range(0.0, 100.0);

    // ApplyDamage and HealPlayer are overloaded, so the casts pick the version that takes one
    // float; without them the address would be ambiguous.
    t.Method("ApplyDamage", static_cast<void (FPSPlayer::*)(float)>(&FPSPlayer::ApplyDamage))
        .Method("HealPlayer", static_cast<void (FPSPlayer::*)(float)>(&FPSPlayer::HealPlayer))
        .Method("UpdateHunger", &FPSPlayer::UpdateHunger)
        .Method("UpdateThirst", &FPSPlayer::UpdateThirst)
        .Method("Die", &FPSPlayer::Die)
        .Method("UpdateHitTime", &FPSPlayer::UpdateHitTime)
        .Method("UpdateHitmarker", &FPSPlayer::UpdateHitmarker)
        .Method("UpdateReticle", &FPSPlayer::UpdateReticle)
        .Method("RestartMap", &FPSPlayer::RestartMap);
}

// Stops at the first problem, so `error` describes one field at a time and is left alone by the
// numeric checks that pass.
bool FPSPlayer::Validate(std::string& error) const {
    // The comparisons are written as "not above" instead of "at or below" so that NaN fails too:
    // every comparison with NaN is false, and the negation turns that into an error.
    if (!(vitals.maximumHitPoints > 0.0f)) {
        error = Log::Concat("\"maximumHitPoints\" must be above 0, got ", vitals.maximumHitPoints);
        return false;
    }
    // A bullet-time speed of 0 would freeze the game for good: the easing only runs while time moves.
    if (!(bulletTime.bulletTimeSpeed > 0.0f && bulletTime.bulletTimeSpeed <= 1.0f)) {
        error = Log::Concat("\"bulletTimeSpeed\" is a time scale and must be within (0, 1], got ",
                            bulletTime.bulletTimeSpeed);
        return false;
    }
    // Rates, delays and amounts for which 0 is an accepted value. The name beside each value is
    // its reflected name, so the message points at the field the designer sees.
    const std::pair<const char*, float> notNegative[] = {
        {"healthRegenRate", vitals.healthRegenRate},   {"healthRegenDelay", vitals.healthRegenDelay},
        {"hungerInterval", hunger.interval},           {"thirstInterval", thirst.interval},
        {"starveInterval", hunger.damageInterval},     {"thirstDmgInterval", thirst.damageInterval},
        {"sloMoMoveSpeed", bulletTime.sloMoMoveSpeed}, {"painScreenKickAmt", damageFeel.painScreenKickAmt},
    };
    for (const auto& [field, value] : notNegative) {
        if (!(value >= 0.0f)) {
            error = Log::Concat("\"", field, "\" must be 0 or more, got ", value);
            return false;
        }
    }
    // Checked even for a meter that is switched off, so both maximums need a usable value.
    if (!(hunger.maxPoints > 0.0f) || !(thirst.maxPoints > 0.0f)) {
        error = "\"maxHungerPoints\" and \"maxThirstPoints\" must be above 0";
        return false;
    }
    // The paths are held by pointer into this object, so the table is only good for the length of
    // this call.
    const std::pair<const char*, const engine::AssetPath*> templates[] = {
        {"painFadeObj", &damageFeel.painFadeObj},
        {"levelLoadFadeObj", &readouts.levelLoadFadeObj},
        {"healthGuiObj", &readouts.healthGuiObj},
        {"hungerGuiObj", &hunger.readoutTemplate},
        {"thirstGuiObj", &thirst.readoutTemplate},
        {"helpGuiObj", &readouts.helpGuiObj},
        {"ammoGuiObj", &readouts.ammoGuiObj},
        {"CrosshairGuiObj", &crosshair.CrosshairGuiObj},
        {"hitmarkerGuiObj", &crosshair.hitmarkerGuiObj},
    };
    // IsTemplatePath is handed the field name and `error`, so the message for a bad path is its
    // job.
    for (const auto& [field, path] : templates)
        if (!IsTemplatePath(*path, field, error)) return false;
    return true;
}

// Releases everything under the player's parent, the player included, and then destroys the
// parent. The order matters, because a child still attached would be destroyed with it. Afterwards
// the player has no parent, which is what CameraControl expects of a free-standing player while
// `removeTemplateRoot` is set.
void FPSPlayer::RemoveTemplateRoot() {
    engine::Transform* parent = transform()->parent();
    // A player placed at the top of the scene has nothing to remove.
    if (!parent) return;
    // Copy first: releasing a child changes the parent's list.
    const std::vector<engine::Transform*> children = parent->children();
    for (engine::Transform* child : children) child->SetParent(nullptr, true);
    engine::Destroy(parent->gameObject());
}

// The links form a chain: the tagged camera gives the CameraControl, that gives the weapon root,
// the weapon root gives the arsenal, and the arsenal gives the weapon in hand. A break early in
// the chain leaves the later links as they were, so keep this order.
void FPSPlayer::LinkCompanions() {
    Links& l = links;
    l.IronsightsComponent = FindInterfaceRef<AimFeel>(gameObject());
    l.InputComponent = GetComponent<InputControl>();
    l.FPSWalkerComponent = GetComponent<FPSRigidBodyWalker>();
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        l.mainCamTransform = camera->transform();
        l.CameraControlComponent = camera->GetComponent<CameraControl>();
        if (engine::Transform* rig = camera->transform()->parent())
            l.MouseLookComponent = rig->gameObject()->GetComponent<SmoothMouseLook>();
    }
    // The camera control's weapon root replaces one set through the reflected field, even when the
    // camera's own is null.
    if (l.CameraControlComponent) l.weaponObj = l.CameraControlComponent->weaponObj;
    if (l.weaponObj) l.PlayerWeaponsComponent = FindInterfaceRef<Arsenal>(l.weaponObj.Get());
    // This is the weapon in hand at the moment of linking. CurrentWeapon and CurrentWeaponRef
    // prefer this link, so it has to be updated when the weapon changes.
    if (l.PlayerWeaponsComponent) l.WeaponBehaviorComponent = l.PlayerWeaponsComponent->WeaponInHandRef();
    // Found by its exact object name, so renaming the object breaks the link. It is not in the
    // list of required companions below, so its absence gives no warning.
    l.NPCMgrObj = engine::GameObject::Find("NPC Manager");
    pace.menuDisplayed = false;

    // The mission scene provides all of these; without them the effects that need them are skipped.
    std::string missing;
    const std::pair<const char*, bool> required[] = {
        {"InputControl", bool(l.InputComponent)},          {"FPSRigidBodyWalker", bool(l.FPSWalkerComponent)},
        {"a main camera", bool(l.mainCamTransform)},       {"CameraControl", bool(l.CameraControlComponent)},
        {"PlayerWeapons", bool(l.PlayerWeaponsComponent)}, {"Ironsights", bool(l.IronsightsComponent)},
    };
    // Joins the names with commas into a single warning. With no InputControl and no Ironsights
    // the text reads "found no InputControl, Ironsights".
    for (const auto& [what, found] : required)
        if (!found) missing += (missing.empty() ? "" : ", ") + std::string(what);
    if (!missing.empty())
        Log::Warning("FPSPlayer on \"", gameObject()->Path(), "\" found no ", missing,
                     "; what needs them is skipped");
}

void FPSPlayer::StartLevelFade(bool fadeIn) {
    // With no copy, or a copy without a LevelLoadFade, there is simply no fade.
    if (engine::GameObject* fade = CopyTemplate(readouts.levelLoadFadeObj))
        if (auto* f = fade->GetComponent<LevelLoadFade>())
            f->FadeAndLoadLevel(Color::Black(), kFadeSeconds, fadeIn);
}

void FPSPlayer::Awake() {
    // Published before the rest of the setup, so code called from here on, such as the mission's
    // UpdateHealth below, can already find this player.
    instance = this;
    Current<PlayerBody>::Publish(this);
    if (readouts.removeTemplateRoot) RemoveTemplateRoot();
    // Must come before the readouts and the crosshair are made, so that they are built with the
    // links in place.
    LinkCompanions();

    std::vector<engine::AudioSource*> sources;
    gameObject()->GetComponents(sources);
    audio.aSources.assign(sources.begin(), sources.end());
    // The order of the audio sources on the object decides their roles: the first plays general
    // effects, the second hit marks. Inserting a source ahead of them would swap the roles. With
    // fewer than two, the remaining link is left unset.
    if (sources.size() > 0) audio.otherfx = sources[0];
    if (sources.size() > 1) audio.hitmarkfx = sources[1];
    // A blend of 0 makes the player's own sounds flat, without a position in the world.
    for (engine::AudioSource* s : sources) s->spatialBlend = 0.0f;

    // A mission can be entered with the game still frozen (replay from the pause panel, a help panel
    // left open); play always starts at normal speed.
    Time::SetTimeScale(1.0f);
    // Overwrites whatever the reflected field "initialFixedTime" held with the physics step in
    // force now.
    pace.initialFixedTime = Time::fixedDeltaTime();
    // Replaces the whole struct, so no use-ray state carries over from before Awake.
    useRay = UseRay{};

    // Skipped when no physics module is current, so the player can also be created without
    // physics.
    if (engine::PhysicsModule::Current())
        for (const auto& [a, b] : kIgnoredLayerPairs) engine::Physics::IgnoreLayerCollision(a, b, true);

    // `true` selects the fade in.
    StartLevelFade(true);

    const engine::Quaternion facing = transform()->rotation();
    // The assignment inside the condition is intended: it stores the copy and tests it for null in
    // one step. The readout is placed at the world origin, turned the way the player faces.
    if ((health.healthGuiObjInstance = CopyTemplate(readouts.healthGuiObj)))
        health.healthGuiObjInstance->transform()->SetPositionAndRotation(Vector3(0.0f), facing);
    // showHelpText is tested first, so with help switched off no copy is made at all.
    if (readouts.showHelpText && (health.helpGuiObjInstance = CopyTemplate(readouts.helpGuiObj)))
        health.helpGuiObjInstance->transform()->SetPositionAndRotation(Vector3(0.0f), facing);

    // Runs after the health readout is created, so the instance already exists when the mission
    // updates health.
    if (MissionStatus* mission = Current<MissionStatus>::Get()) mission->UpdateHealth();
    // Unlike the help text and the meters, a hidden health readout is still created and then
    // switched off, so healthGuiObjInstance is valid even when health is not shown.
    if (!readouts.showHealth && health.healthGuiObjInstance) health.healthGuiObjInstance->SetActive(false);
    // A meter that is not in use gets no readout object, so code that touches one has to allow for
    // null.
    if (hunger.use) MakeMeterReadout(hunger);
    if (thirst.use) MakeMeterReadout(thirst);
    MakeCrosshair();
}

// The order is part of the behaviour: a step sees what the earlier ones wrote in this frame and
// what the later ones wrote in the frame before. Pause and bullet time come first, ahead of the
// steps for health, meters, zoom and crosshair.
void FPSPlayer::Update() {
    PauseStep();
    BulletTimeStep();
    RegenerationStep();
    // Hunger and thirst go through the same code, each with its own Meter, so a change to RunMeter
    // affects both.
    RunMeter(hunger);
    RunMeter(thirst);
    ZoomStep();
    CrosshairSizeStep();
    // Also reflected as a method, so it can be called by name outside this sequence.
    UpdateHitmarker();
    CrosshairVisibilityStep();
    CrosshairTintStep();
    UseControlStep();
    UseRayStep();
}

InterfaceRef<HeldWeapon> FPSPlayer::CurrentWeaponRef() const {
    // The stored link wins even if the arsenal has moved on to another weapon; the arsenal is
    // asked only while the link is empty. Returns null when neither has a weapon.
    if (links.WeaponBehaviorComponent) return links.WeaponBehaviorComponent;
    return links.PlayerWeaponsComponent ? links.PlayerWeaponsComponent->WeaponInHandRef() : nullptr;
}

// The same choice as CurrentWeaponRef, but as a plain pointer. Use it at once and do not store it;
// code that keeps the weapon should take the reference instead.
HeldWeapon* FPSPlayer::CurrentWeapon() const {
    if (HeldWeapon* w = links.WeaponBehaviorComponent.Get()) return w;
    return links.PlayerWeaponsComponent ? links.PlayerWeaponsComponent->WeaponInHand() : nullptr;
}

InputControl* FPSPlayer::Input() const {
    return links.InputComponent.Get();
}
FPSRigidBodyWalker* FPSPlayer::Walker() const {
    return links.FPSWalkerComponent.Get();
}
CameraControl* FPSPlayer::CameraRig() const {
    return links.CameraControlComponent.Get();
}
SmoothMouseLook* FPSPlayer::MouseLook() const {
    return links.MouseLookComponent.Get();
}
// LinkCompanions does not fill this link and its warning does not list it, so the value has to be
// set in another way, for example through the reflected "WeaponPivotComponent" field.
WeaponPivot* FPSPlayer::Pivot() const {
    return links.WeaponPivotComponent.Get();
}
engine::Transform* FPSPlayer::MainCamera() const {
    return links.mainCamTransform.Get();
}
// Follows the camera control's weaponObj as it was in Awake; a later change there does not reach
// this link by itself.
engine::GameObject* FPSPlayer::WeaponRoot() const {
    return links.weaponObj.Get();
}

}  // namespace game
