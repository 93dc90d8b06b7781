// FPSPlayer: hits (the block test, pain flash and sound, the view kick), healing, regeneration, the
// continue and the final death.
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/common/current.h"
#include "game/common/events.h"
#include "game/common/mission_status.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/pain_fade.h"
#include "game/player/template_copy.h"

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

// A kick angle of 1 to 49 degrees either way becomes 50: the view jolts noticeably or not at all.
int KickAngle(int drawn) {
    if (drawn > 0 && drawn < kMinKick) return kMinKick;
    if (drawn < 0 && drawn > -kMinKick) return -kMinKick;
    return drawn;
}

}  // namespace

void FPSPlayer::PlayOnce(engine::AudioSource* source, const engine::AssetPath& clip) const {
    if (source && !clip.empty()) source->PlayOneShot(clip, 1.0f);
}

void FPSPlayer::PainFlash(Color color) {
    engine::GameObject* flash = CopyTemplate(damageFeel.painFadeObj);
    if (!flash) return;
    if (auto* fade = flash->GetComponent<PainFade>())
        fade->FadeIn(color, damageFeel.painTexture, kPainFlashSeconds);
    else
        Log::Warning("FPSPlayer: the pain flash template \"", damageFeel.painFadeObj.path,
                     "\" has no PainFade");
}

void FPSPlayer::KickView(float damage, const HeldWeapon* weapon) {
    engine::Transform* camera = links.mainCamTransform.Get();
    if (!camera) return;
    const int kx = KickAngle(engine::Random::Range(-kKickRange, kKickRange + 1));
    const int ky = KickAngle(engine::Random::Range(-kKickRange, kKickRange + 1));
    const Vector3 angles = camera->localEulerAngles();
    const engine::Quaternion target =
        engine::Math::Euler(angles.x - static_cast<float>(kx), angles.y - static_cast<float>(ky), angles.z);
    float share = damage / (damageFeel.painScreenKickAmt * 10.0f);
    // Aiming down the sights steadies the view.
    if (aim.zoomed && weapon && !weapon->BlockGuard().zoomIsBlock) share /= kAimedKickDivisor;
    if (health.blockState) share = kBlockedKickShare;
    share = engine::Math::Clamp(share, 0.0f, kMaxKickShare);
    camera->SetLocalRotation(engine::Math::Slerp(camera->localRotation(), target, share));
}

bool FPSPlayer::BlockHit(engine::Transform* attacker, bool isMeleeAttack, const HeldWeapon* weapon,
                         const HeldWeapon::Guard& guard, float now) {
    if (!(attacker && !attacker->IsDestroying() && weapon && guard.zoomIsBlock &&
          guard.blockDefenseAmt > 0.0f && aim.zoomed && (!guard.onlyBlockMelee || isMeleeAttack) &&
          weapon->ShootStartTime() + weapon->FireRate() < now))
        return false;
    const Vector3 dir = engine::Math::Normalized(attacker->position() - transform()->position());
    health.blockAngle = glm::dot(dir, transform()->forward());
    if (!(health.blockAngle > guard.blockCoverage)) return false;
    PlayOnce(audio.otherfx.Get(), guard.blockSound);
    engine::Transform* camera = links.mainCamTransform.Get();
    if (engine::GameObject* particles = damageFeel.blockParticles.Get(); particles && camera) {
        const CameraControl* rig = links.CameraControlComponent.Get();
        const float reach =
            damageFeel.blockParticlesPos + (rig ? rig->zoomDistance + rig->currentDistance : 0.0f);
        particles->transform()->SetPosition(camera->position() + camera->forward() * reach);
    }
    return true;
}

void FPSPlayer::PainSound(float damage, float now) {
    if (!(now > health.gotHitTimer)) return;
    const FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    bool played = false;
    if (walker && walker->surroundings.holdingBreath) {
        if (!sounds.painDrown.empty()) {
            PlayOnce(audio.otherfx.Get(), sounds.painDrown);
            played = true;
        }
    } else if (!health.blockState && !sounds.painBig.empty() && !sounds.painLittle.empty()) {
        const bool big = damage > kBigHit || health.hitPoints < kLowHealth;
        PlayOnce(audio.otherfx.Get(), big ? sounds.painBig : sounds.painLittle);
        played = true;
    }
    if (played) health.gotHitTimer = now + engine::Random::Range(kPainSoundGapMin, kPainSoundGapMax);
}

void FPSPlayer::ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack) {
    // A downed player waits for the mission manager's decision: no damage, no sound, no flash.
    if (health.hitPoints < 1.0f) {
        if (!vitals.showHpUnderZero) health.hitPoints = 0.0f;
        return;
    }
    const float now = Time::time();
    HeldWeapon* weapon = CurrentWeapon();
    const HeldWeapon::Guard guard = weapon ? weapon->BlockGuard() : HeldWeapon::Guard{};

    if (BlockHit(attacker, isMeleeAttack, weapon, guard, now)) {
        damage *= 1.0f - guard.blockDefenseAmt;
        health.blockState = true;
    }

    health.timeLastDamaged = now;
    if (!vitals.invulnerable) {
        health.hitPoints -= damage;
        if (health.hitPoints < 0.0f) health.hitPoints = 0.0f;
    }
    const bool known = attacker && !attacker->IsDestroying();
    Events().damageDealt.Publish(
        DamageDealt{gameObject(), damage, true, false, known, known ? attacker->position() : Vector3(0.0f)});

    // The flash is stronger for bigger hits.
    if (!health.blockState) {
        const Color& pain = damageFeel.PainColor;
        health.painFadeColor = Color(pain.r, pain.g, pain.b, damage / kFullFlashDamage);
        PainFlash(health.painFadeColor);
    }

    PainSound(damage, now);

    const CameraControl* rig = links.CameraControlComponent.Get();
    if (!(rig && rig->thirdPersonActive)) KickView(damage, weapon);

    if (weapon && guard.zoomIsBlock) {
        if (guard.hitCancelsBlock)
            aim.zoomed = false;
        else
            health.blockState = false;  // the block stays up; the flag only marked this hit
    }
    // Only the hit that takes the player below 1 gets here below 1 (see the first line).
    if (health.hitPoints < 1.0f)
        if (MissionStatus* mission = Current<MissionStatus>::Get()) mission->ShowSavePopup();
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
    if (health.hitPoints < 1.0f) return;
    if (health.hitPoints + healAmt > vitals.maximumHitPoints) {
        health.hitPoints = vitals.maximumHitPoints;
    } else if (healAmt >= 0.0f || isHungryThirsty) {
        // The meters' ticks lower the hit points directly: no pain effects, no continue offer.
        health.hitPoints += healAmt;
    } else {
        ApplyDamage(-healAmt, nullptr, false);
    }
    Events().damageDealt.Publish(DamageDealt{gameObject(), -healAmt, true, false});
}

void FPSPlayer::RegenerationStep() {
    if (vitals.regenerateHealth && health.hitPoints < vitals.maxRegenHealth &&
        health.timeLastDamaged + vitals.healthRegenDelay < Time::time())
        HealPlayer(vitals.healthRegenRate * Time::deltaTime(), false);
}

void FPSPlayer::Revive(float hitPoints) {
    health.hitPoints = hitPoints;
}

void FPSPlayer::StopBody() {
    FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    if (!walker) return;
    walker->speeds.inputX = 0.0f;
    walker->speeds.inputY = 0.0f;
    walker->sprint.cancelSprint = true;
}

void FPSPlayer::Die() {
    pace.bulletTimeActive = false;
    const FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    PlayOnce(audio.otherfx.Get(), walker && walker->surroundings.drowning ? sounds.dieDrown : sounds.die);
    StopBody();
    health.dead = true;
    Log::Info("die ");
}

}  // namespace game
