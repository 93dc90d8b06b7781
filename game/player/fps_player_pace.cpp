// FPSPlayer: game speed — the pause key, bullet time (the control's toggle and the timed one a
// backstab or a script starts) and the restart.
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"

namespace game {

namespace Time = engine::Time;

namespace {

// Bullet time eases the time scale by at most this much per second of (scaled) frame time, and snaps
// to normal speed once it is this close.
constexpr float kTimeScaleEaseRate = 3.0f;
constexpr float kTimeScaleSnap = 0.05f;
constexpr float kBulletTimeCheckSeconds = 0.1f;

}  // namespace

void FPSPlayer::PauseStep() {
    const InputControl* input = links.InputComponent.Get();
    if (!input || !input->pausePress || pace.menuDisplayed) return;
    if (Time::timeScale() > 0.0f) {
        pace.pauseTime = Time::timeScale();
        pace.paused = true;
        Time::SetTimeScale(0.0f);
    } else {
        Time::SetTimeScale(pace.pauseTime);
        pace.paused = false;
    }
}

void FPSPlayer::BulletTimeStep() {
    if (!bulletTime.allowBulletTime) return;
    FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    if (links.InputComponent && links.InputComponent->bulletTimePress) {
        pace.bulletTimeActive = !pace.bulletTimeActive;
        if (walker)
            walker->speeds.moveSpeedMult =
                pace.bulletTimeActive ? std::max(1.0f, bulletTime.sloMoMoveSpeed) : 1.0f;
    }
    float scale = Time::timeScale();
    // Sounds slow down with time.
    for (engine::AudioSource* source : {audio.otherfx.Get(), audio.hitmarkfx.Get()})
        if (source) source->pitch = scale;
    // The pause (time scale 0) belongs to whoever set it.
    if (scale <= 0.0f || pace.restarting) return;
    Time::SetFixedDeltaTime(pace.initialFixedTime * scale);
    const float step = kTimeScaleEaseRate * Time::deltaTime();
    if (pace.bulletTimeActive) {
        if (!pace.bullettimefxstate) {
            PlayOnce(audio.otherfx.Get(), sounds.enterBulletTimeFx);
            pace.bullettimefxstate = true;
        }
        scale = engine::Math::MoveTowards(scale, bulletTime.bulletTimeSpeed, step);
    } else {
        if (pace.bullettimefxstate) {
            PlayOnce(audio.otherfx.Get(), sounds.exitBulletTimeFx);
            if (walker) walker->speeds.moveSpeedMult = 1.0f;
            pace.bullettimefxstate = false;
        }
        scale =
            1.0f - std::fabs(scale) > kTimeScaleSnap ? engine::Math::MoveTowards(scale, 1.0f, step) : 1.0f;
    }
    Time::SetTimeScale(scale);
}

void FPSPlayer::RestartMap() {
    engine::Log::Info("Restart Map");
    Time::SetTimeScale(1.0f);
    StartLevelFade(false);
    pace.restarting = true;
    StopBody();
    if (HeldWeapon* weapon = CurrentWeapon()) weapon->StopShooting();
}

engine::Routine FPSPlayer::ActivateBulletTime(float duration) {
    // The caller owns the routine, so the player may be gone by the time it resumes.
    const engine::Ref<FPSPlayer> self(this);
    // A running bullet time is not extended.
    if (pace.bulletTimeActive) co_return;
    pace.bulletTimeActive = true;
    const float startTime = Time::time();
    while (Time::time() <= startTime + duration) {
        co_await engine::Seconds(kBulletTimeCheckSeconds);
        if (!self) co_return;
    }
    self->pace.bulletTimeActive = false;
}

}  // namespace game
