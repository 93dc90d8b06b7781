// WeaponPivot: free aiming inside the weapon's dead zone (see weapon_pivot.h).
#include "game/player/weapon_pivot.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"

namespace game {

namespace {
namespace Time = engine::Time;
using engine::Vector2;
using engine::Vector3;

// A resumption after sprinting or crawling waits this long past the weapon's own recovery.
constexpr float kResumeMargin = 0.1f;
}  // namespace

// Each unpaused frame Update turns look input into a small rotation of the weapon's holder. The
// toggle is handled first, then the pose and the weapon decide whether free aim is active, and the
// result picks one of two paths. While active, the look step goes through MoveInWindow into
// offset_ and the remainder is added to the look's rotation; otherwise offset_ eases back to zero.
// Both paths end in the same local rotation, and dzAiming is handed to the look last. SetWeapon
// must supply the current weapon, since its window and recovery times steer these steps.
CS_DEFINE_TYPE(WeaponPivot, engine::Behaviour)
void WeaponPivot::Reflect(engine::TypeBuilder<WeaponPivot>& t) {
    using P = WeaponPivot;
    t.Field("noDeadzoneAiming", &P::noDeadzoneAiming)
        .Field("deadzoneLooking", &P::deadzoneLooking)
        .Field("deadzoneZooming", &P::deadzoneZooming)
        .Field("swayLeadingMode", &P::swayLeadingMode)
        .Field("maxFreeAimFOV", &P::maxFreeAimFOV)
        .Field("neutralSpeed", &P::neutralSpeed)
        .Field("playerObj", &P::playerObj)
        .Field("CameraObj", &P::CameraObj)
        .Field("dzAiming", &P::dzAiming)
        .Method("PlayAnim", &P::PlayAnim)
        .Method("ToggleDeadzoneZooming", &P::ToggleDeadzoneZooming)
        .Method("ToggleSwayLeadingMode", &P::ToggleSwayLeadingMode);
}

void WeaponPivot::ToggleDeadzoneZooming() {
    deadzoneZooming = !deadzoneZooming;
}

void WeaponPivot::ToggleSwayLeadingMode() {
    swayLeadingMode = !swayLeadingMode;
}

void WeaponPivot::PlayAnim() {
    ++stepAnimsPlayed;
}

// Clamps the sum and returns what was cut off, sign included. With the default window, offset x 45
// and step 5 give 50, so the offset stops at 48 and 2 is returned; y -10 and step -5 stop at -12
// and return -3. A smaller window returns the excess even for a zero step. The window's values
// must not be negative, or the bounds given to std::clamp could cross.
Vector2 WeaponPivot::MoveInWindow(Vector2& offset, const Vector2& step, const DeadZoneWindow& window) {
    const Vector2 wanted = offset + step;
    offset.x = std::clamp(wanted.x, -window.horizontal, window.horizontal);
    offset.y = std::clamp(wanted.y, -window.lower, window.upper);
    return wanted - offset;
}

void WeaponPivot::FindCompanions() {
    if (engine::GameObject* player = playerObj.Get()) {
        player_ = player->GetComponent<FPSPlayer>();
        walker_ = player->GetComponent<FPSRigidBodyWalker>();
        input_ = player->GetComponent<InputControl>();
    }
    if (engine::GameObject* rig = CameraObj.Get()) look_ = rig->GetComponent<SmoothMouseLook>();
}

void WeaponPivot::Start() {
    FindCompanions();
}

// A press while zoomed is ignored. Switching looking on saves and clears deadzoneZooming;
// switching it off sets it again only if it was on before.
void WeaponPivot::HandleToggle(bool zoomed) {
    const InputControl* input = input_.Get();
    if (!input || !input->deadzonePress || zoomed) return;
    deadzoneLooking = !deadzoneLooking;
    if (deadzoneLooking) {
        // Free looking and free zooming do not mix: the sights come back to the middle on aiming.
        zoomingBeforeLooking_ = deadzoneZooming;
        deadzoneZooming = false;
    } else if (zoomingBeforeLooking_) {
        deadzoneZooming = true;
    }
}

// Without a walker nothing suspends free aim. Climbing blocks it only while it lasts, whereas
// sprinting and crawling also leave a wait behind. Update calls this only while deadzoneLooking is
// on, so poses taken with it off leave no wait.
bool WeaponPivot::LookingAllowed(float now) {
    const FPSRigidBodyWalker* walker = walker_.Get();
    const bool sprinting = walker && walker->sprint.canRun;
    const bool crawling = walker && walker->posture.prone;
    const bool climbing = walker && walker->surroundings.climbing;
    if (sprinting || crawling) {
        resumeAfterPose_ = true;
        // Rewritten on every suspended frame, so it ends up holding the time of the last one.
        suspendEnd_ = now;
        return false;
    }
    if (climbing) return false;
    if (resumeAfterPose_) {
        // The weapon comes back up first; free aim waits until it could fire again.
        const float up = std::max(weapon_.recoveryTime, suspendEnd_);
        // With suspendEnd_ 10.0, recoveryTime 10.3 and recoveryTimeAmt 0.4, free aim resumes at
        // 10.8. A recoveryTime older than the pose is overruled by suspendEnd_.
        if (now < up + weapon_.recoveryTimeAmt + kResumeMargin) return false;
        resumeAfterPose_ = false;
    }
    return true;
}

void WeaponPivot::Update() {
    const float dt = Time::deltaTime();
    // A paused game changes nothing here: the offset and dzAiming keep their values, and a toggle
    // press is not read.
    if (Time::timeScale() <= 0.0f || dt <= 0.0f) return;
    if (!input_ || !look_) FindCompanions();
    const float now = Time::time();
    const FPSPlayer* player = player_.Get();
    const bool zoomed = player && player->Zoomed();
    HandleToggle(zoomed);

    const bool looking = deadzoneLooking && LookingAllowed(now);
    const bool zoomingAllowed = deadzoneZooming && weapon_.zoomFOV > maxFreeAimFOV && !weapon_.zoomIsBlock;
    // Being zoomed decides which of the two permissions counts; noDeadzoneAiming overrules both.
    dzAiming = !noDeadzoneAiming && weapon_.inHand && (zoomed ? zoomingAllowed : looking);

    SmoothMouseLook* look = look_.Get();
    if (dzAiming && look) {
        const InputControl* input = input_.Get();
        const float scale = look->sensitivityAmt * Time::timeScale();
        const Vector2 step = input ? Vector2(input->lookX, input->lookY) * scale : Vector2(0.0f);
        const Vector2 overflow = MoveInWindow(offset_, step, weapon_.window);
        // Pushing past an edge turns the view, as the look would without free aim.
        look->rotationX += overflow.x;
        look->rotationY += overflow.y;
        // Clears the speed of an interrupted return, so the next one starts from rest.
        offsetVel_ = Vector2(0.0f);
    } else {
        offset_.x = engine::Math::SmoothDamp(offset_.x, 0.0f, offsetVel_.x, neutralSpeed, dt);
        offset_.y = engine::Math::SmoothDamp(offset_.y, 0.0f, offsetVel_.y, neutralSpeed, dt);
    }
    mouseOffsetTarg = Vector3(offset_.x, offset_.y, 0.0f);
    // The sideways turn stands on the left, so it is made about the parent's vertical axis
    // whatever the tilt. The negated x axis makes a positive y offset raise the weapon.
    transform()->SetLocalRotation(engine::Math::AngleAxis(offset_.x, Vector3(0, 1, 0)) *
                                  engine::Math::AngleAxis(offset_.y, Vector3(-1, 0, 0)));
    if (look) look->dzAiming = dzAiming;
}

}  // namespace game
