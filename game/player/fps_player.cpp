// FPSPlayer: vitals, hits, healing, meters, bullet time and death (see fps_player.h).
#include "game/player/fps_player.h"

#include <cmath>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/common/current.h"
#include "game/common/events.h"
#include "game/common/layers.h"
#include "game/common/mission_status.h"
#include "game/player/camera_control.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/level_load_fade.h"
#include "game/player/pain_fade.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/template_copy.h"
#include "game/player/weapon_pivot.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Color;
using engine::Vector3;

namespace {

constexpr float kPainFlashSeconds = 0.75f;
// Damage at which a pain flash is fully opaque.
constexpr float kFullFlashDamage = 5.0f;
// A hit this big, or one that leaves fewer hit points than kLowHealth, cries out loud.
constexpr float kBigHit = 30.0f;
constexpr float kLowHealth = 40.0f;
constexpr float kPainSoundGapMin = 0.5f;
constexpr float kPainSoundGapMax = 0.75f;
// The view kick: each angle is 0 or at least kMinKick degrees before scaling, and the camera moves at
// most kMaxKickShare of the way toward the kicked rotation (kBlockedKickShare for a blocked hit).
constexpr int kKickRange = 100;
constexpr int kMinKick = 50;
constexpr float kMaxKickShare = 0.15f;
constexpr float kBlockedKickShare = 0.025f;
constexpr float kAimedKickDivisor = 3.0f;
// Bullet time eases the time scale by at most this much per second of (scaled) frame time, and snaps
// to normal speed once it is this close.
constexpr float kTimeScaleEaseRate = 3.0f;
constexpr float kTimeScaleSnap = 0.05f;
constexpr float kBulletTimeCheckSeconds = 0.1f;
constexpr float kFadeSeconds = 2.0f;
// Meter readouts turn red, then yellow, as the meter fills.
constexpr float kMeterRedAbove = 85.0f;
constexpr float kMeterYellowAbove = 65.0f;
const Color kMeterYellow(1.0f, 0.92f, 0.016f, 1.0f);

// Layer pairs that never collide: the player's body and the shell casings, the casings among
// themselves, and the debris against the ignore layer, NPC parts, casings, the player and ground.
constexpr std::pair<int, int> kIgnoredLayerPairs[] = {
    {Layers::kPlayer, Layers::kShell},         {Layers::kShell, Layers::kShell},
    {Layers::kDebris, Layers::kIgnoreRaycast}, {Layers::kDebris, Layers::kNpcPart},
    {Layers::kDebris, Layers::kShell},         {Layers::kDebris, Layers::kPlayer},
    {Layers::kDebris, Layers::kGround},
};

// A copy of the level fade template, fading in from black (mission start) or out to it (restart).
void StartLevelFade(const engine::AssetPath& templ, bool fadeIn) {
    if (engine::GameObject* fade = CopyTemplate(templ))
        if (auto* f = fade->GetComponent<LevelLoadFade>())
            f->FadeAndLoadLevel(Color::Black(), kFadeSeconds, fadeIn);
}

// The body stops: no input carries on and a sprint ends.
void StopWalker(FPSRigidBodyWalker* walker) {
    if (!walker) return;
    walker->speeds.inputX = 0.0f;
    walker->speeds.inputY = 0.0f;
    walker->sprint.cancelSprint = true;
}

// A meter's shown figure; halves go to the even neighbour.
std::string MeterFigure(float points) {
    return std::to_string(static_cast<long>(std::nearbyint(points)));
}

// A kick angle of 1 to 49 degrees either way becomes 50: the view jolts noticeably or not at all.
int KickAngle(int drawn) {
    if (drawn > 0 && drawn < kMinKick) return kMinKick;
    if (drawn < 0 && drawn > -kMinKick) return -kMinKick;
    return drawn;
}

}  // namespace

// The fields of one meter (hunger or thirst), so both run through the same code.
struct FPSPlayer::Meter {
    bool FPSPlayer::*use;
    float FPSPlayer::*points;
    float FPSPlayer::*maxPoints;
    float FPSPlayer::*interval;
    float FPSPlayer::*damageInterval;
    float FPSPlayer::*damageAmount;
    float FPSPlayer::*lastStepTime;
    float FPSPlayer::*lastDamageTime;
    engine::AssetPath FPSPlayer::*readoutTemplate;
    engine::Ref<engine::GameObject> FPSPlayer::*readout;
    engine::Ref<engine::Text> FPSPlayer::*text;
    std::vector<engine::Ref<engine::Text>> FPSPlayer::*texts;
    engine::Ref<engine::Text> FPSPlayer::*guiText;
    size_t colourSlot;
};

const FPSPlayer::Meter FPSPlayer::kHunger = {&FPSPlayer::usePlayerHunger, &FPSPlayer::hungerPoints,
                                             &FPSPlayer::maxHungerPoints, &FPSPlayer::hungerInterval,
                                             &FPSPlayer::starveInterval,  &FPSPlayer::starveDmgAmt,
                                             &FPSPlayer::lastHungerTime,  &FPSPlayer::lastStarveTime,
                                             &FPSPlayer::hungerGuiObj,    &FPSPlayer::hungerGuiObjInstance,
                                             &FPSPlayer::HungerText,      &FPSPlayer::HungerText2,
                                             &FPSPlayer::HungerGUIText,   0};
const FPSPlayer::Meter FPSPlayer::kThirst = {&FPSPlayer::usePlayerThirst,   &FPSPlayer::thirstPoints,
                                             &FPSPlayer::maxThirstPoints,   &FPSPlayer::thirstInterval,
                                             &FPSPlayer::thirstDmgInterval, &FPSPlayer::thirstDmgAmt,
                                             &FPSPlayer::lastThirstTime,    &FPSPlayer::lastThirstDmgTime,
                                             &FPSPlayer::thirstGuiObj,      &FPSPlayer::thirstGuiObjInstance,
                                             &FPSPlayer::ThirstText,        &FPSPlayer::ThirstText2,
                                             &FPSPlayer::ThirstGUIText,     1};

CS_DEFINE_TYPE(FPSPlayer, engine::Behaviour)
void FPSPlayer::Reflect(engine::TypeBuilder<FPSPlayer>& t) {
    t.Field("IronsightsComponent", &FPSPlayer::IronsightsComponent)
        .Field("InputComponent", &FPSPlayer::InputComponent)
        .Field("FPSWalkerComponent", &FPSPlayer::FPSWalkerComponent)
        .Field("PlayerWeaponsComponent", &FPSPlayer::PlayerWeaponsComponent)
        .Field("WeaponBehaviorComponent", &FPSPlayer::WeaponBehaviorComponent)
        .Field("MouseLookComponent", &FPSPlayer::MouseLookComponent)
        .Field("WeaponPivotComponent", &FPSPlayer::WeaponPivotComponent)
        .Field("CameraControlComponent", &FPSPlayer::CameraControlComponent)
        .Field("NPCMgrObj", &FPSPlayer::NPCMgrObj)
        .Field("weaponObj", &FPSPlayer::weaponObj)
        .Field("mainCamTransform", &FPSPlayer::mainCamTransform)
        .Field("hitPoints", &FPSPlayer::hitPoints)
        .Field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
        .Field("showHpUnderZero", &FPSPlayer::showHpUnderZero)
        .Field("invulnerable", &FPSPlayer::invulnerable)
        .Field("regenerateHealth", &FPSPlayer::regenerateHealth)
        .Field("maxRegenHealth", &FPSPlayer::maxRegenHealth)
        .Field("healthRegenDelay", &FPSPlayer::healthRegenDelay)
        .Field("healthRegenRate", &FPSPlayer::healthRegenRate)
        .Field("timeLastDamaged", &FPSPlayer::timeLastDamaged)
        .Field("usePlayerHunger", &FPSPlayer::usePlayerHunger)
        .Field("usePlayerThirst", &FPSPlayer::usePlayerThirst)
        .Field("maxHungerPoints", &FPSPlayer::maxHungerPoints)
        .Field("maxThirstPoints", &FPSPlayer::maxThirstPoints)
        .Field("hungerPoints", &FPSPlayer::hungerPoints)
        .Field("thirstPoints", &FPSPlayer::thirstPoints)
        .Field("hungerInterval", &FPSPlayer::hungerInterval)
        .Field("thirstInterval", &FPSPlayer::thirstInterval)
        .Field("starveInterval", &FPSPlayer::starveInterval)
        .Field("thirstDmgInterval", &FPSPlayer::thirstDmgInterval)
        .Field("starveDmgAmt", &FPSPlayer::starveDmgAmt)
        .Field("thirstDmgAmt", &FPSPlayer::thirstDmgAmt)
        .Field("lastHungerTime", &FPSPlayer::lastHungerTime)
        .Field("lastStarveTime", &FPSPlayer::lastStarveTime)
        .Field("lastThirstTime", &FPSPlayer::lastThirstTime)
        .Field("lastThirstDmgTime", &FPSPlayer::lastThirstDmgTime)
        .Field("painFadeObj", &FPSPlayer::painFadeObj)
        .Field("painTexture", &FPSPlayer::painTexture)
        .Field("painFadeColor", &FPSPlayer::painFadeColor)
        .Field("painScreenKickAmt", &FPSPlayer::painScreenKickAmt)
        .Field("gotHitTimer", &FPSPlayer::gotHitTimer)
        .Field("painLittle", &FPSPlayer::painLittle)
        .Field("painBig", &FPSPlayer::painBig)
        .Field("painDrown", &FPSPlayer::painDrown)
        .Field("die", &FPSPlayer::die)
        .Field("dieDrown", &FPSPlayer::dieDrown)
        .Field("gasp", &FPSPlayer::gasp)
        .Field("catchBreath", &FPSPlayer::catchBreath)
        .Field("jumpfx", &FPSPlayer::jumpfx)
        .Field("blockParticles", &FPSPlayer::blockParticles)
        .Field("blockParticlesPos", &FPSPlayer::blockParticlesPos)
        .Field("blockState", &FPSPlayer::blockState)
        .Field("blockAngle", &FPSPlayer::blockAngle)
        .Field("allowBulletTime", &FPSPlayer::allowBulletTime)
        .Field("bulletTimeSpeed", &FPSPlayer::bulletTimeSpeed)
        .Field("sloMoMoveSpeed", &FPSPlayer::sloMoMoveSpeed)
        .Field("bulletTimeActive", &FPSPlayer::bulletTimeActive)
        .Field("bullettimefxstate", &FPSPlayer::bullettimefxstate)
        .Field("initialFixedTime", &FPSPlayer::initialFixedTime)
        .Field("enterBulletTimeFx", &FPSPlayer::enterBulletTimeFx)
        .Field("exitBulletTimeFx", &FPSPlayer::exitBulletTimeFx)
        .Field("backstabBtTime", &FPSPlayer::backstabBtTime)
        .Field("backstabBtState", &FPSPlayer::backstabBtState)
        .Field("healthGuiObj", &FPSPlayer::healthGuiObj)
        .Field("hungerGuiObj", &FPSPlayer::hungerGuiObj)
        .Field("thirstGuiObj", &FPSPlayer::thirstGuiObj)
        .Field("helpGuiObj", &FPSPlayer::helpGuiObj)
        .Field("ammoGuiObj", &FPSPlayer::ammoGuiObj)
        .Field("showHealth", &FPSPlayer::showHealth)
        .Field("showAmmo", &FPSPlayer::showAmmo)
        .Field("showHelpText", &FPSPlayer::showHelpText)
        .Field("levelLoadFadeObj", &FPSPlayer::levelLoadFadeObj)
        .Field("restarting", &FPSPlayer::restarting)
        .Field("menuDisplayed", &FPSPlayer::menuDisplayed)
        .Field("menuTime", &FPSPlayer::menuTime)
        .Field("pauseTime", &FPSPlayer::pauseTime)
        .Field("paused", &FPSPlayer::paused)
        .Field("removeTemplateRoot", &FPSPlayer::removeTemplateRoot)
        .Field("zoomed", &FPSPlayer::zoomed)
        .Field("zoomStart", &FPSPlayer::zoomStart)
        .Field("zoomEnd", &FPSPlayer::zoomEnd)
        .Field("zoomDelay", &FPSPlayer::zoomDelay)
        .Field("zoomStopTime", &FPSPlayer::zoomStopTime)
        .Field("dead", &FPSPlayer::dead)
        .Field("hitTime", &FPSPlayer::hitTime)
        .Field("hitMarkerState", &FPSPlayer::hitMarkerState)
        .Field("canBackstab", &FPSPlayer::canBackstab);

    t.Method("ApplyDamage", static_cast<void (FPSPlayer::*)(float)>(&FPSPlayer::ApplyDamage))
        .Method("HealPlayer", static_cast<void (FPSPlayer::*)(float)>(&FPSPlayer::HealPlayer))
        .Method("UpdateHunger", &FPSPlayer::UpdateHunger)
        .Method("UpdateThirst", &FPSPlayer::UpdateThirst)
        .Method("Die", &FPSPlayer::Die)
        .Method("UpdateHitTime", &FPSPlayer::UpdateHitTime)
        .Method("RestartMap", &FPSPlayer::RestartMap);
}

bool FPSPlayer::Validate(std::string& error) const {
    if (!(maximumHitPoints > 0.0f)) {
        error = Log::Concat("\"maximumHitPoints\" must be above 0, got ", maximumHitPoints);
        return false;
    }
    // A bullet-time speed of 0 would freeze the game for good: the easing only runs while time moves.
    if (!(bulletTimeSpeed > 0.0f && bulletTimeSpeed <= 1.0f)) {
        error = Log::Concat("\"bulletTimeSpeed\" is a time scale and must be within (0, 1], got ",
                            bulletTimeSpeed);
        return false;
    }
    const std::pair<const char*, float> notNegative[] = {
        {"healthRegenRate", healthRegenRate}, {"healthRegenDelay", healthRegenDelay},
        {"hungerInterval", hungerInterval},   {"thirstInterval", thirstInterval},
        {"starveInterval", starveInterval},   {"thirstDmgInterval", thirstDmgInterval},
        {"sloMoMoveSpeed", sloMoMoveSpeed},   {"painScreenKickAmt", painScreenKickAmt},
    };
    for (const auto& [field, value] : notNegative) {
        if (!(value >= 0.0f)) {
            error = Log::Concat("\"", field, "\" must be 0 or more, got ", value);
            return false;
        }
    }
    if (!(maxHungerPoints > 0.0f) || !(maxThirstPoints > 0.0f)) {
        error = "\"maxHungerPoints\" and \"maxThirstPoints\" must be above 0";
        return false;
    }
    const std::pair<const char*, const engine::AssetPath*> templates[] = {
        {"painFadeObj", &painFadeObj},   {"levelLoadFadeObj", &levelLoadFadeObj},
        {"healthGuiObj", &healthGuiObj}, {"hungerGuiObj", &hungerGuiObj},
        {"thirstGuiObj", &thirstGuiObj}, {"helpGuiObj", &helpGuiObj},
        {"ammoGuiObj", &ammoGuiObj},
    };
    for (const auto& [field, path] : templates)
        if (!IsTemplatePath(*path, field, error)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Creation

void FPSPlayer::RemoveTemplateRoot() {
    engine::Transform* parent = transform()->parent();
    if (!parent) return;
    // Copy first: releasing a child changes the parent's list.
    const std::vector<engine::Transform*> children = parent->children();
    for (engine::Transform* child : children) child->SetParent(nullptr, true);
    engine::Destroy(parent->gameObject());
}

void FPSPlayer::LinkCompanions() {
    IronsightsComponent = FindInterfaceRef<AimFeel>(gameObject());
    InputComponent = GetComponent<InputControl>();
    FPSWalkerComponent = GetComponent<FPSRigidBodyWalker>();
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        mainCamTransform = camera->transform();
        CameraControlComponent = camera->GetComponent<CameraControl>();
        if (engine::Transform* rig = camera->transform()->parent())
            MouseLookComponent = rig->gameObject()->GetComponent<SmoothMouseLook>();
    }
    if (CameraControlComponent) weaponObj = CameraControlComponent->weaponObj;
    if (weaponObj) PlayerWeaponsComponent = FindInterfaceRef<Arsenal>(weaponObj.Get());
    if (PlayerWeaponsComponent) WeaponBehaviorComponent = PlayerWeaponsComponent->WeaponInHandRef();
    NPCMgrObj = engine::GameObject::Find("NPC Manager");
    menuDisplayed = false;

    // The mission scene provides all of these; without them the effects that need them are skipped.
    std::string missing;
    const std::pair<const char*, bool> required[] = {
        {"InputControl", bool(InputComponent)},          {"FPSRigidBodyWalker", bool(FPSWalkerComponent)},
        {"a main camera", bool(mainCamTransform)},       {"CameraControl", bool(CameraControlComponent)},
        {"PlayerWeapons", bool(PlayerWeaponsComponent)}, {"Ironsights", bool(IronsightsComponent)},
    };
    for (const auto& [what, found] : required)
        if (!found) missing += (missing.empty() ? "" : ", ") + std::string(what);
    if (!missing.empty())
        Log::Warning("FPSPlayer on \"", gameObject()->Path(), "\" found no ", missing,
                     "; what needs them is skipped");
}

void FPSPlayer::MakeMeterReadout(const Meter& m) {
    engine::GameObject* copy = CopyTemplate(this->*m.readoutTemplate);
    if (!copy) return;
    copy->transform()->SetPositionAndRotation(Vector3(0.0f), transform()->rotation());
    this->*m.readout = copy;
    this->*m.text = copy->GetComponent<engine::Text>();
    std::vector<engine::Text*> texts;
    copy->GetComponentsInChildren(texts, true);
    (this->*m.texts).assign(texts.begin(), texts.end());
    // The readout and its shadow.
    const std::string shown = MeterFigure(this->*m.points);
    for (size_t i = 0; i < texts.size() && i < 2; ++i) texts[i]->text = shown;
    this->*m.guiText = this->*m.text;
    if (engine::Text* text = (this->*m.text).Get()) meterColours_[m.colourSlot] = text->color;
}

void FPSPlayer::Awake() {
    instance = this;
    Current<PlayerBody>::Publish(this);
    if (removeTemplateRoot) RemoveTemplateRoot();
    LinkCompanions();

    std::vector<engine::AudioSource*> sources;
    gameObject()->GetComponents(sources);
    aSources.assign(sources.begin(), sources.end());
    if (sources.size() > 0) otherfx = sources[0];
    if (sources.size() > 1) hitmarkfx = sources[1];
    for (engine::AudioSource* s : sources) s->spatialBlend = 0.0f;

    // A mission can be entered with the game still frozen (replay from the pause panel, a help panel
    // left open); play always starts at normal speed.
    Time::SetTimeScale(1.0f);
    initialFixedTime = Time::fixedDeltaTime();
    usePressTime = 0.0f;
    useReleaseTime = -8.0f;

    if (engine::PhysicsModule::Current())
        for (const auto& [a, b] : kIgnoredLayerPairs) engine::Physics::IgnoreLayerCollision(a, b, true);

    StartLevelFade(levelLoadFadeObj, true);

    if ((healthGuiObjInstance = CopyTemplate(healthGuiObj)))
        healthGuiObjInstance->transform()->SetPositionAndRotation(Vector3(0.0f), transform()->rotation());
    if (showHelpText && (helpGuiObjInstance = CopyTemplate(helpGuiObj)))
        helpGuiObjInstance->transform()->SetPositionAndRotation(Vector3(0.0f), transform()->rotation());

    if (MissionStatus* mission = Current<MissionStatus>::Get()) mission->UpdateHealth();
    if (!showHealth && healthGuiObjInstance) healthGuiObjInstance->SetActive(false);
    if (usePlayerHunger) MakeMeterReadout(kHunger);
    if (usePlayerThirst) MakeMeterReadout(kThirst);
}

InterfaceRef<HeldWeapon> FPSPlayer::CurrentWeaponRef() const {
    if (WeaponBehaviorComponent) return WeaponBehaviorComponent;
    return PlayerWeaponsComponent ? PlayerWeaponsComponent->WeaponInHandRef() : nullptr;
}

HeldWeapon* FPSPlayer::CurrentWeapon() const {
    if (HeldWeapon* w = WeaponBehaviorComponent.Get()) return w;
    return PlayerWeaponsComponent ? PlayerWeaponsComponent->WeaponInHand() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hits and healing

void FPSPlayer::PlayOnce(engine::AudioSource* source, const engine::AssetPath& clip) const {
    if (source && !clip.empty()) source->PlayOneShot(clip, 1.0f);
}

void FPSPlayer::PainFlash(Color color) {
    engine::GameObject* flash = CopyTemplate(painFadeObj);
    if (!flash) return;
    if (auto* fade = flash->GetComponent<PainFade>())
        fade->FadeIn(color, painTexture, kPainFlashSeconds);
    else
        Log::Warning("FPSPlayer: the pain flash template \"", painFadeObj.path, "\" has no PainFade");
}

void FPSPlayer::KickView(float damage, const HeldWeapon* weapon) {
    engine::Transform* camera = mainCamTransform.Get();
    if (!camera) return;
    const int kx = KickAngle(engine::Random::Range(-kKickRange, kKickRange + 1));
    const int ky = KickAngle(engine::Random::Range(-kKickRange, kKickRange + 1));
    const Vector3 angles = camera->localEulerAngles();
    const engine::Quaternion target =
        engine::Math::Euler(angles.x - static_cast<float>(kx), angles.y - static_cast<float>(ky), angles.z);
    float share = damage / (painScreenKickAmt * 10.0f);
    // Aiming down the sights steadies the view.
    if (zoomed && weapon && !weapon->BlockGuard().zoomIsBlock) share /= kAimedKickDivisor;
    if (blockState) share = kBlockedKickShare;
    share = engine::Math::Clamp(share, 0.0f, kMaxKickShare);
    camera->SetLocalRotation(engine::Math::Slerp(camera->localRotation(), target, share));
}

void FPSPlayer::ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack) {
    // A downed player waits for the mission manager's decision: no damage, no sound, no flash.
    if (hitPoints < 1.0f) {
        if (!showHpUnderZero) hitPoints = 0.0f;
        return;
    }
    const float now = Time::time();
    HeldWeapon* weapon = CurrentWeapon();
    const HeldWeapon::Guard guard = weapon ? weapon->BlockGuard() : HeldWeapon::Guard{};
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();

    if (attacker && !attacker->IsDestroying() && weapon && guard.zoomIsBlock &&
        guard.blockDefenseAmt > 0.0f && zoomed && (!guard.onlyBlockMelee || isMeleeAttack) &&
        weapon->ShootStartTime() + weapon->FireRate() < now) {
        const Vector3 dir = engine::Math::Normalized(attacker->position() - transform()->position());
        blockAngle = glm::dot(dir, transform()->forward());
        if (blockAngle > guard.blockCoverage) {
            PlayOnce(otherfx.Get(), guard.blockSound);
            if (engine::GameObject* particles = blockParticles.Get(); particles && mainCamTransform) {
                const float reach =
                    blockParticlesPos + (CameraControlComponent ? CameraControlComponent->zoomDistance +
                                                                      CameraControlComponent->currentDistance
                                                                : 0.0f);
                particles->transform()->SetPosition(mainCamTransform->position() +
                                                    mainCamTransform->forward() * reach);
            }
            damage *= 1.0f - guard.blockDefenseAmt;
            blockState = true;
        }
    }

    timeLastDamaged = now;
    if (!invulnerable) {
        hitPoints -= damage;
        if (hitPoints < 0.0f) hitPoints = 0.0f;
    }
    const bool known = attacker && !attacker->IsDestroying();
    Events().damageDealt.Publish(DamageDealt{gameObject(), damage, true, false, known,
                                             known ? attacker->position() : Vector3(0.0f)});

    // The flash is stronger for bigger hits.
    if (!blockState) {
        painFadeColor = Color(PainColor.r, PainColor.g, PainColor.b, damage / kFullFlashDamage);
        PainFlash(painFadeColor);
    }

    if (now > gotHitTimer) {
        bool played = false;
        if (walker && walker->surroundings.holdingBreath) {
            if (!painDrown.empty()) {
                PlayOnce(otherfx.Get(), painDrown);
                played = true;
            }
        } else if (!blockState && !painBig.empty() && !painLittle.empty()) {
            PlayOnce(otherfx.Get(), damage > kBigHit || hitPoints < kLowHealth ? painBig : painLittle);
            played = true;
        }
        if (played) gotHitTimer = now + engine::Random::Range(kPainSoundGapMin, kPainSoundGapMax);
    }

    if (!(CameraControlComponent && CameraControlComponent->thirdPersonActive)) KickView(damage, weapon);

    if (weapon && guard.zoomIsBlock) {
        if (guard.hitCancelsBlock)
            zoomed = false;
        else
            blockState = false;  // the block stays up; the flag only marked this hit
    }
    // Only the hit that takes the player below 1 gets here below 1 (see the first line).
    if (hitPoints < 1.0f)
        if (MissionStatus* mission = Current<MissionStatus>::Get()) mission->ShowSavePopup();
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
    if (hitPoints < 1.0f) return;
    if (hitPoints + healAmt > maximumHitPoints) {
        hitPoints = maximumHitPoints;
    } else if (healAmt >= 0.0f || isHungryThirsty) {
        // The meters' ticks lower the hit points directly: no pain effects, no continue offer.
        hitPoints += healAmt;
    } else {
        ApplyDamage(-healAmt, nullptr, false);
    }
    Events().damageDealt.Publish(DamageDealt{gameObject(), -healAmt, true, false});
}

// ---------------------------------------------------------------------------------------------
// Hunger and thirst

void FPSPlayer::UpdateMeter(const Meter& m, float amount) {
    if (hitPoints < 1.0f) return;
    float& points = this->*m.points;
    points = std::max(std::min(points + amount, this->*m.maxPoints), 0.0f);
    const std::string shown = MeterFigure(points);
    const auto& texts = this->*m.texts;
    for (size_t i = 0; i < texts.size() && i < 2; ++i)
        if (engine::Text* text = texts[i].Get()) text->text = shown;
    if (engine::Text* text = (this->*m.guiText).Get()) {
        if (points > kMeterRedAbove)
            text->color = Color::Red();
        else if (points > kMeterYellowAbove)
            text->color = kMeterYellow;
        else
            text->color = meterColours_[m.colourSlot];
    }
    this->*m.lastStepTime = Time::time();
}

void FPSPlayer::UpdateHunger(float hungerAmt) {
    UpdateMeter(kHunger, hungerAmt);
}

void FPSPlayer::UpdateThirst(float thirstAmt) {
    UpdateMeter(kThirst, thirstAmt);
}

void FPSPlayer::RunMeter(const Meter& m) {
    engine::GameObject* readout = (this->*m.readout).Get();
    if (!(this->*m.use)) {
        if (readout) readout->SetActive(false);
        return;
    }
    if (readout) readout->SetActive(true);
    const float now = Time::time();
    if (this->*m.lastStepTime + this->*m.interval < now) UpdateMeter(m, 1.0f);
    if (this->*m.points == this->*m.maxPoints && this->*m.lastDamageTime + this->*m.damageInterval < now &&
        hitPoints > 0.0f) {
        HealPlayer(this->*m.damageAmount, true);
        PainFlash(PainColor);
        // A meter bypasses the continue offer; the mission manager still fails the mission (its
        // LetHimDie calls Die). Dying once is enough: later ticks find the player dead.
        if (hitPoints < 1.0f && !dead) {
            if (MissionStatus* mission = Current<MissionStatus>::Get())
                mission->LetHimDie();
            else
                Die();
        }
        timeLastDamaged = now;
        this->*m.lastDamageTime = now;
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void FPSPlayer::PauseStep() {
    if (!InputComponent || !InputComponent->pausePress || menuDisplayed) return;
    if (Time::timeScale() > 0.0f) {
        pauseTime = Time::timeScale();
        paused = true;
        Time::SetTimeScale(0.0f);
    } else {
        Time::SetTimeScale(pauseTime);
        paused = false;
    }
}

void FPSPlayer::BulletTimeStep() {
    if (!allowBulletTime) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (InputComponent && InputComponent->bulletTimePress) {
        bulletTimeActive = !bulletTimeActive;
        if (walker) walker->speeds.moveSpeedMult = bulletTimeActive ? std::max(1.0f, sloMoMoveSpeed) : 1.0f;
    }
    float scale = Time::timeScale();
    // Sounds slow down with time.
    for (engine::AudioSource* source : {otherfx.Get(), hitmarkfx.Get()})
        if (source) source->pitch = scale;
    // The pause (time scale 0) belongs to whoever set it.
    if (scale <= 0.0f || restarting) return;
    Time::SetFixedDeltaTime(initialFixedTime * scale);
    const float step = kTimeScaleEaseRate * Time::deltaTime();
    if (bulletTimeActive) {
        if (!bullettimefxstate) {
            PlayOnce(otherfx.Get(), enterBulletTimeFx);
            bullettimefxstate = true;
        }
        scale = engine::Math::MoveTowards(scale, bulletTimeSpeed, step);
    } else {
        if (bullettimefxstate) {
            PlayOnce(otherfx.Get(), exitBulletTimeFx);
            if (walker) walker->speeds.moveSpeedMult = 1.0f;
            bullettimefxstate = false;
        }
        scale =
            1.0f - std::fabs(scale) > kTimeScaleSnap ? engine::Math::MoveTowards(scale, 1.0f, step) : 1.0f;
    }
    Time::SetTimeScale(scale);
}

void FPSPlayer::RegenerationStep() {
    if (regenerateHealth && hitPoints < maxRegenHealth && timeLastDamaged + healthRegenDelay < Time::time())
        HealPlayer(healthRegenRate * Time::deltaTime(), false);
}

void FPSPlayer::Update() {
    PauseStep();
    BulletTimeStep();
    RegenerationStep();
    RunMeter(kHunger);
    RunMeter(kThirst);
    ZoomStep();
}

// ---------------------------------------------------------------------------------------------
// Death, restart and bullet time

void FPSPlayer::Die() {
    bulletTimeActive = false;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    PlayOnce(otherfx.Get(), walker && walker->surroundings.drowning ? dieDrown : die);
    StopWalker(walker);
    dead = true;
    Log::Info("die ");
}

void FPSPlayer::RestartMap() {
    Log::Info("Restart Map");
    Time::SetTimeScale(1.0f);
    StartLevelFade(levelLoadFadeObj, false);
    restarting = true;
    StopWalker(FPSWalkerComponent.Get());
    if (HeldWeapon* weapon = CurrentWeapon()) weapon->StopShooting();
}

engine::Routine FPSPlayer::ActivateBulletTime(float duration) {
    // The caller owns the routine, so the player may be gone by the time it resumes.
    const engine::Ref<FPSPlayer> self(this);
    // A running bullet time is not extended.
    if (bulletTimeActive) co_return;
    bulletTimeActive = true;
    const float startTime = Time::time();
    while (Time::time() <= startTime + duration) {
        co_await engine::Seconds(kBulletTimeCheckSeconds);
        if (!self) co_return;
    }
    self->bulletTimeActive = false;
}

void FPSPlayer::UpdateHitTime() {
    hitTime = engine::Time::time();
    hitMarkerState = false;
}

}  // namespace game
