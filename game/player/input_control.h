// InputControl: the player's controls as one flat set of action flags and axes, refreshed once per
// frame, that every player and weapon behaviour reads instead of asking the input system or the touch
// kit. The touch path is on while touch is the device in use: movement and look come from the touch
// kit's "Joystick" and "Touchpad" (a connected gamepad's sticks add to them), and the on-screen
// buttons call Fire, Jump, Crouch, Zoom, GrenadeThrow and SwitchWeapon. The remaining actions (use,
// reload, lean, prone, melee, drop, bullet time, pause, the weapon keys) are the input table's named
// buttons, which on a phone only a keyboard or a gamepad produces. The desktop path (mobileControls
// off) reads the keyboard, mouse and pad for everything; the first input of that kind switches to
// it, and the first touch back. A named button that no device stands behind (a script's step)
// drives the touch path's actions too: a press of "Fire", "Zoom" or "Jump" holds the action until
// its release (as the on-screen buttons do), a press of "Crouch" toggles the posture, and "Sprint"
// sprints. Every name is resolved once, when the component is created.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/touchkit/touchkit.h"

namespace game {

class FPSPlayer;

class InputControl : public engine::Behaviour {
    CS_TYPE(InputControl)
private:
    // The names this component reads every frame, resolved at creation.
    struct Names {
        engine::ButtonId left, right, forward, back, fire, zoom, reload, fireMode, jump, crouch, prone,
            sprint, leanLeft, leanRight, use, grenade, melee, flashlight, holster, drop, bulletTime, deadzone,
            help, menu, pause, selectNext, selectPrev, selectGrenade, weapon0;
        engine::ButtonId weapons[9];
        engine::AxisId moveX, moveY, lookX, lookY, rightTrigger, leftTrigger, dpadX, dpadY, mouseX, mouseY,
            wheel;
        engine::TouchControlId joystick, touchpad;
    };
    // A held source (a table button, a trigger) driving an action the touch controls also own:
    // its press sets the action, its release clears it, and a tap within one frame still holds the
    // action for that frame.
    struct HeldSource {
        bool wasHeld = false;
        void Drive(bool& action, bool pressed, bool held);
    };
    engine::Ref<FPSPlayer> FPSPlayerComponent;

public:
    // The touch path; set at creation, then following the kind of device in use.
    bool mobileControls = true;
    // Radial dead zone of the two gamepad sticks.
    float deadzone = 0.25f;

    bool fireHold = false;
    bool firePress = false;
    bool reloadPress = false;
    bool fireModePress = false;
    bool jumpHold = false;
    bool jumpPress = false;
    bool crouchHold = false;
    bool proneHold = false;
    bool sprintHold = false;
    bool zoomHold = false;
    bool zoomPress = false;
    bool leanLeftHold = false;
    bool leanRightHold = false;
    bool useHold = false;
    bool usePress = false;
    bool usePressUp = false;
    bool toggleCameraHold = false;
    bool toggleCameraDown = false;
    bool grenadeHold = false;
    bool deadzonePress = false;
    bool meleePress = false;
    bool flashlightPress = false;
    bool holsterPress = false;
    bool dropPress = false;
    bool bulletTimePress = false;
    bool helpPress = false;
    bool menuPress = false;
    bool pausePress = false;
    bool moveHold = false;
    bool movePress = false;
    bool throwHold = false;
    bool selectNextPress = false;
    bool selectPrevPress = false;
    bool selectGrenPress = false;
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false,
         selectWeap4Press = false, selectWeap5Press = false, selectWeap6Press = false,
         selectWeap7Press = false, selectWeap8Press = false, selectWeap9Press = false,
         selectWeap0Press = false;
    float mouseWheel = 0.0f;
    bool leftHold = false;
    bool rightHold = false;
    bool forwardHold = false;
    bool backHold = false;
    // -1, 0 or +1 from the four direction buttons.
    float moveXButton = 0.0f;
    float moveYButton = 0.0f;

private:
    // The two gamepad sticks after the dead zone.
    engine::Vector2 moveInput{0.0f};
    engine::Vector2 lookInput{0.0f};

public:
    // Movement (strafe, forward) and look (yaw, pitch) axes.
    float moveX = 0.0f;
    float moveY = 0.0f;
    float lookX = 0.0f;
    float lookY = 0.0f;
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false,
         xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false,
         xboxDpadDownPress = false;

private:
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;
    // The grenade key's press pulled a grenade; holding the key holds it.
    bool grenadeKeyAccepted_ = false;
    engine::InputDevice deviceSeen_ = engine::InputDevice::Touch;
    Names names_;
    HeldSource fireSource_, zoomSource_, jumpSource_;
    bool rightTriggerHeld_ = false, leftTriggerHeld_ = false;

public:
    bool Validate(std::string& error) const override;
    void Awake() override;
    void Update() override;

    // Bound to the on-screen controls.
    void Fire(bool status);
    void Jump(bool status);
    // One tap crouches, the next stands up (when there is room to).
    void Crouch();
    void Zoom();
    // First tap pulls a grenade, the second throws it.
    void GrenadeThrow();
    // Cycles the weapon in hand 1 → 2 → 3 → 1.
    void SwitchWeapon();
    void moveMobile(engine::Vector2 axis);
    void lookMobile(engine::Vector2 axis);
    // A hit jolts the body sideways: the strafe axis takes `strafe` until the next input read.
    void NudgeStrafe(float strafe) { moveX = strafe; }
    // A weapon change lets go of a pulled grenade.
    void ReleaseGrenadeHold() { grenadeHold = false; }

    // A quadratic response for stick look: input × |input| per frame at 60 frames per second.
    static float AccelerateInput(float input);
    // The radial dead zone: 0 inside `deadzone`, rising from 0 at its edge to 1 at full deflection.
    static engine::Vector2 ApplyDeadzone(engine::Vector2 stick, float deadzone);

    engine::Vector2 moveStick() const { return moveInput; }
    engine::Vector2 lookStick() const { return lookInput; }

private:
    void FollowDevice();
    void ReadTableOnTouchPath();
    void ReadDirectionPad(float axis, bool& negativeHold, bool& positiveHold, bool& negativePress,
                          bool& positivePress, bool& negativeState, bool& positiveState);
};

}  // namespace game
