// WeaponPivot: free aiming. On the holder between the main camera and the weapon root, it lets the
// weapon turn inside a window (the weapon's dead zone) while the view stays; only a look that pushes
// past the window's edges turns the view. The shots follow the pivot's forward axis, so the weapon
// fires where it points. Free aiming is off unless the player switches it on (the deadzone button),
// is suspended while sprinting, crawling, climbing or aiming, and may also apply while aiming
// (`deadzoneZooming`) for weapons that do not zoom in far.
//
// It publishes `dzAiming` (the aiming component reads it, and the look then leaves the view alone) and
// the weapon's offset in the window, `mouseOffsetTarg`; outside free aim the offset eases back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;

// Degrees the weapon may turn away from the view: sideways either way, up and down.
struct DeadZoneWindow {
    float horizontal = 48.0f;
    float upper = 31.0f;
    float lower = 12.0f;
};

// What free aim needs of the weapon in hand; the aiming component hands it over every frame.
struct FreeAimWeapon {
    bool inHand = false;
    DeadZoneWindow window;
    float zoomFOV = 55.0f;
    bool zoomIsBlock = false;
    // When the weapon last came up from a lowered pose, and how long it then waits before firing.
    float recoveryTime = 0.0f;
    float recoveryTimeAmt = 0.0f;
};

class WeaponPivot : public engine::Behaviour {
    CS_TYPE(WeaponPivot)
public:
    bool noDeadzoneAiming = false;
    // The weapon moves inside a window and the view turns only at its edges.
    bool deadzoneLooking = false;
    // Free aiming also while aiming down the sights.
    bool deadzoneZooming = false;
    bool swayLeadingMode = false;
    // Weapons that zoom in this far or further (field of view, degrees) aim down the sights as usual.
    float maxFreeAimFOV = 15.0f;
    // Smooth time of the offset's return to the middle once free aim ends, seconds.
    float neutralSpeed = 0.2f;
    // The player and the camera rig, whose look turns the view (designer).
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> CameraObj;

    // Offset of the weapon inside the window: x degrees to the right, y degrees up (zero while free
    // aiming is off and settled).
    engine::Vector3 mouseOffsetTarg{0.0f};
    // Free aiming is active this frame.
    bool dzAiming = false;

    // The weapon in hand, from the aiming component each frame.
    void SetWeapon(const FreeAimWeapon& weapon) { weapon_ = weapon; }

    void ToggleDeadzoneZooming();
    void ToggleSwayLeadingMode();

    // One step of the walk: the head bob calls it at the end of every bob cycle.
    void PlayAnim();
    int stepAnimsPlayed = 0;

    // Moves `offset` by a look step inside the window; what the window cannot take is returned, for
    // the view to turn by.
    static engine::Vector2 MoveInWindow(engine::Vector2& offset, const engine::Vector2& step,
                                        const DeadZoneWindow& window);

    void Start() override;
    void Update() override;

private:
    void FindCompanions();
    void HandleToggle(bool zoomed);
    bool LookingAllowed(float now);

    engine::Ref<FPSPlayer> player_;
    engine::Ref<FPSRigidBodyWalker> walker_;
    engine::Ref<InputControl> input_;
    engine::Ref<SmoothMouseLook> look_;
    FreeAimWeapon weapon_;
    engine::Vector2 offset_{0.0f};
    engine::Vector2 offsetVel_{0.0f};
    bool zoomingBeforeLooking_ = false;
    // Sprinting or crawling suspended free aim; it resumes once the weapon is up and has recovered.
    bool resumeAfterPose_ = false;
    float suspendEnd_ = 0.0f;
};

}  // namespace game
