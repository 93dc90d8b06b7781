// FPSPlayer: the aim state from the aim control. The press edge toggles the aim; the release edge
// ends it when the press lasted longer than `zoomDelay`, so one rule gives the three modes: aim while
// held (delay 0), toggle on each press (a delay no press reaches), and the mixed mode where a tap
// toggles and a longer hold aims until let go.
#include "engine/core/time.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"

namespace game {

namespace Time = engine::Time;

void FPSPlayer::ZoomStep() {
    const InputControl* input = links.InputComponent.Get();
    const FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    if (!input) return;
    const AimFeel* feel = links.IronsightsComponent.Get();
    if (feel) aim.zoomDelay = feel->ZoomDelay();
    const float now = Time::time();
    const float delay = aim.zoomDelay * Time::timeScale();
    const HeldWeapon* weapon = CurrentWeapon();
    const bool reloading = feel && feel->ReloadingWeapon();
    const bool proneMove = walker && walker->posture.proneMove;
    const bool hidden = walker && walker->surroundings.hideWeapon;
    if (input->zoomHold && weapon && weapon->CanZoom() && !health.blockState && !reloading && !proneMove &&
        !hidden) {
        if (!aim.zoomStartState) {
            aim.zoomStart = now;
            aim.zoomStartState = true;
            aim.zoomEndState = false;
            if (aim.zoomEnd - now < delay) aim.zoomed = !aim.zoomed;
        }
    } else {
        if (!input->zoomHold) health.blockState = false;
        if (!aim.zoomEndState) {
            aim.zoomEnd = now;
            aim.zoomEndState = true;
            aim.zoomStartState = false;
            if (now - aim.zoomStart > delay) aim.zoomed = false;
        }
    }
    if (proneMove) {
        aim.zoomed = false;
        aim.zoomStartState = false;
        aim.zoomEndState = true;
    }
    if (!aim.zoomed) {
        if (!aim.zoomBtnState) aim.zoomStopTime = now;
        aim.zoomBtnState = true;
    } else {
        aim.zoomBtnState = false;
    }
}

void FPSPlayer::UpdateHitTime() {
    aim.hitTime = Time::time();
    aim.hitMarkerState = false;
}

}  // namespace game
