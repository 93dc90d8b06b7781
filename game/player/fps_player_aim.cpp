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
    const InputControl* input = InputComponent.Get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!input) return;
    if (const AimFeel* aim = IronsightsComponent.Get()) zoomDelay = aim->ZoomDelay();
    const float now = Time::time();
    const float delay = zoomDelay * Time::timeScale();
    const HeldWeapon* weapon = CurrentWeapon();
    const bool reloading = IronsightsComponent && IronsightsComponent->ReloadingWeapon();
    const bool proneMove = walker && walker->posture.proneMove;
    const bool hidden = walker && walker->surroundings.hideWeapon;
    if (input->zoomHold && weapon && weapon->CanZoom() && !blockState && !reloading && !proneMove && !hidden) {
        if (!zoomStartState) {
            zoomStart = now;
            zoomStartState = true;
            zoomEndState = false;
            if (zoomEnd - now < delay) zoomed = !zoomed;
        }
    } else {
        if (!input->zoomHold) blockState = false;
        if (!zoomEndState) {
            zoomEnd = now;
            zoomEndState = true;
            zoomStartState = false;
            if (now - zoomStart > delay) zoomed = false;
        }
    }
    if (proneMove) {
        zoomed = false;
        zoomStartState = false;
        zoomEndState = true;
    }
    if (!zoomed) {
        if (!zoomBtnState) zoomStopTime = now;
        zoomBtnState = true;
    } else {
        zoomBtnState = false;
    }
}

}  // namespace game
