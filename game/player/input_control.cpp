// InputControl: the controls as flags and axes (see input_control.h).
#include "game/player/input_control.h"

#include <cmath>
#include <iterator>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/touchkit/touchkit.h"
#include "game/common/current.h"
#include "game/common/mission_status.h"
#include "game/common/player_view.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/shell/prefs_keys.h"

namespace game {

namespace Input = engine::Input;
namespace Log = engine::Log;
namespace TouchKit = engine::TouchKit;
using engine::Vector2;

namespace {

// Pushing the virtual joystick almost fully forward sprints; the joystick's own handler uses a
// slightly lower mark.
constexpr float kSprintDeflection = 0.85f;
constexpr float kMobileSprintDeflection = 0.82f;
// Pad triggers count as held past this.
constexpr float kTriggerHeld = 0.1f;
// Grenades are part of the game from this mission on.
constexpr int kFirstGrenadeMission = 3;

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// -1, 0 or +1 from a pair of opposite buttons; both or neither held gives 0.
float ButtonAxis(bool negative, bool positive) {
    if (negative == positive) return 0.0f;
    return positive ? 1.0f : -1.0f;
}

}  // namespace

CS_DEFINE_TYPE(InputControl, engine::Behaviour)
void InputControl::Reflect(engine::TypeBuilder<InputControl>& t) {
    t.Field("mobileControls", &InputControl::mobileControls)
        .Field("deadzone", &InputControl::deadzone)
        .Field("fireHold", &InputControl::fireHold)
        .Field("firePress", &InputControl::firePress)
        .Field("reloadPress", &InputControl::reloadPress)
        .Field("fireModePress", &InputControl::fireModePress)
        .Field("jumpHold", &InputControl::jumpHold)
        .Field("jumpPress", &InputControl::jumpPress)
        .Field("crouchHold", &InputControl::crouchHold)
        .Field("proneHold", &InputControl::proneHold)
        .Field("sprintHold", &InputControl::sprintHold)
        .Field("zoomHold", &InputControl::zoomHold)
        .Field("zoomPress", &InputControl::zoomPress)
        .Field("leanLeftHold", &InputControl::leanLeftHold)
        .Field("leanRightHold", &InputControl::leanRightHold)
        .Field("useHold", &InputControl::useHold)
        .Field("usePress", &InputControl::usePress)
        .Field("usePressUp", &InputControl::usePressUp)
        .Field("toggleCameraHold", &InputControl::toggleCameraHold)
        .Field("toggleCameraDown", &InputControl::toggleCameraDown)
        .Field("grenadeHold", &InputControl::grenadeHold)
        .Field("deadzonePress", &InputControl::deadzonePress)
        .Field("meleePress", &InputControl::meleePress)
        .Field("flashlightPress", &InputControl::flashlightPress)
        .Field("holsterPress", &InputControl::holsterPress)
        .Field("dropPress", &InputControl::dropPress)
        .Field("bulletTimePress", &InputControl::bulletTimePress)
        .Field("helpPress", &InputControl::helpPress)
        .Field("menuPress", &InputControl::menuPress)
        .Field("pausePress", &InputControl::pausePress)
        .Field("moveHold", &InputControl::moveHold)
        .Field("movePress", &InputControl::movePress)
        .Field("throwHold", &InputControl::throwHold)
        .Field("selectNextPress", &InputControl::selectNextPress)
        .Field("selectPrevPress", &InputControl::selectPrevPress)
        .Field("selectGrenPress", &InputControl::selectGrenPress)
        .Field("selectWeap1Press", &InputControl::selectWeap1Press)
        .Field("selectWeap2Press", &InputControl::selectWeap2Press)
        .Field("selectWeap3Press", &InputControl::selectWeap3Press)
        .Field("selectWeap4Press", &InputControl::selectWeap4Press)
        .Field("selectWeap5Press", &InputControl::selectWeap5Press)
        .Field("selectWeap6Press", &InputControl::selectWeap6Press)
        .Field("selectWeap7Press", &InputControl::selectWeap7Press)
        .Field("selectWeap8Press", &InputControl::selectWeap8Press)
        .Field("selectWeap9Press", &InputControl::selectWeap9Press)
        .Field("selectWeap0Press", &InputControl::selectWeap0Press)
        .Field("mouseWheel", &InputControl::mouseWheel)
        .Field("leftHold", &InputControl::leftHold)
        .Field("rightHold", &InputControl::rightHold)
        .Field("forwardHold", &InputControl::forwardHold)
        .Field("backHold", &InputControl::backHold)
        .Field("moveXButton", &InputControl::moveXButton)
        .Field("moveYButton", &InputControl::moveYButton)
        .Field("moveX", &InputControl::moveX)
        .Field("moveY", &InputControl::moveY)
        .Field("lookX", &InputControl::lookX)
        .Field("lookY", &InputControl::lookY)
        .Field("xboxDpadLeftHold", &InputControl::xboxDpadLeftHold)
        .Field("xboxDpadRightHold", &InputControl::xboxDpadRightHold)
        .Field("xboxDpadUpHold", &InputControl::xboxDpadUpHold)
        .Field("xboxDpadDownHold", &InputControl::xboxDpadDownHold)
        .Field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress)
        .Field("xboxDpadRightPress", &InputControl::xboxDpadRightPress)
        .Field("xboxDpadUpPress", &InputControl::xboxDpadUpPress)
        .Field("xboxDpadDownPress", &InputControl::xboxDpadDownPress);

    t.Method("Fire", &InputControl::Fire)
        .Method("Jump", &InputControl::Jump)
        .Method("Crouch", &InputControl::Crouch)
        .Method("Zoom", &InputControl::Zoom)
        .Method("GrenadeThrow", &InputControl::GrenadeThrow)
        .Method("SwitchWeapon", &InputControl::SwitchWeapon);
}

bool InputControl::Validate(std::string& error) const {
    // A dead zone of 1 or more would divide by zero and leave the sticks dead.
    if (!(deadzone >= 0.0f && deadzone < 1.0f)) {
        error = Log::Concat("\"deadzone\" must be within 0 (included) and 1 (excluded), got ", deadzone);
        return false;
    }
    return true;
}

void InputControl::Awake() {
    FPSPlayerComponent = GetComponent<FPSPlayer>();
    mobileControls = true;
}

float InputControl::AccelerateInput(float input) {
    return input * std::fabs(input) * engine::Time::deltaTime() * 60.0f;
}

Vector2 InputControl::ApplyDeadzone(Vector2 stick, float deadzone) {
    const float length = glm::length(stick);
    if (length < deadzone || length <= 0.0f) return Vector2(0.0f);
    return stick / length * ((length - deadzone) / (1.0f - deadzone));
}

void InputControl::ReadDirectionPad(float axis, bool& negativeHold, bool& positiveHold, bool& negativePress,
                                    bool& positivePress, bool& negativeState, bool& positiveState) {
    negativeHold = axis < 0.0f;
    positiveHold = axis > 0.0f;
    // A press is the first frame of a hold; the memory of the other direction is let go.
    positivePress = positiveHold && !positiveState;
    negativePress = negativeHold && !negativeState;
    positiveState = positiveHold;
    negativeState = negativeHold;
}

void InputControl::Update() {
    FPSPlayer* player = FPSPlayerComponent.Get();
    if (!player || player->restarting) {
        fireHold = false;
        return;
    }

    FollowDevice();

    leftHold = Input::GetButton("Left");
    rightHold = Input::GetButton("Right");
    forwardHold = Input::GetButton("Forward");
    backHold = Input::GetButton("Back");
    moveXButton = ButtonAxis(leftHold, rightHold);
    moveYButton = ButtonAxis(backHold, forwardHold);

    moveInput =
        ApplyDeadzone({Input::GetAxis("Joystick Move X"), Input::GetAxis("Joystick Move Y")}, deadzone);
    lookInput =
        ApplyDeadzone({Input::GetAxis("Joystick Look X"), Input::GetAxis("Joystick Look Y")}, deadzone);

    if (mobileControls) {
        lookX = TouchKit::GetAxis("Touchpad", "Horizontal") + AccelerateInput(lookInput.x);
        lookY = TouchKit::GetAxis("Touchpad", "Vertical") + AccelerateInput(lookInput.y);
        // A connected pad's left stick adds to the virtual joystick.
        moveX = TouchKit::GetAxis("Joystick", "Horizontal") + moveInput.x;
        moveY = TouchKit::GetAxis("Joystick", "Vertical") + moveInput.y;
        sprintHold = moveY > kSprintDeflection;
    } else {
        moveX = moveXButton + moveInput.x;
        moveY = moveYButton + moveInput.y;
        lookX = Input::GetAxisRaw("Mouse X") + AccelerateInput(lookInput.x);
        lookY = Input::GetAxisRaw("Mouse Y") + AccelerateInput(lookInput.y);
        fireHold = Input::GetAxisRaw("Xbox R Trigger") > kTriggerHeld || Input::GetButton("Fire");
        zoomHold = Input::GetAxisRaw("Xbox L Trigger") > kTriggerHeld || Input::GetButton("Zoom");
    }

    ReadDirectionPad(Input::GetAxis("Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress,
                     xboxDpadRightPress, xbdpLstate, xbdpRstate);
    ReadDirectionPad(Input::GetAxis("Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress,
                     xboxDpadUpPress, xbdpDstate, xbdpUstate);

    mouseWheel = Input::GetAxis("Mouse Scroll Wheel");
    firePress = Input::GetButtonDown("Fire");
    zoomPress = Input::GetButtonDown("Zoom");
    reloadPress = Input::GetButtonDown("Reload");
    fireModePress = Input::GetButtonDown("Fire Mode");

    if (!mobileControls) {
        jumpHold = Input::GetButton("Jump");
        jumpPress = Input::GetButtonDown("Jump");
        crouchHold = Input::GetButton("Crouch");
        proneHold = Input::GetButton("Prone");
        sprintHold = Input::GetButton("Sprint");
    }

    leanLeftHold = Input::GetButton("Lean Left");
    leanRightHold = Input::GetButton("Lean Right");
    useHold = Input::GetButton("Use");
    usePress = Input::GetButtonDown("Use");
    usePressUp = Input::GetButtonUp("Use");
    if (!mobileControls) {
        // The key presses the grenade button and holds the grenade while it is held, so it keeps the
        // button's rules: no grenades before their mission, the offer when none are left.
        if (Input::GetButtonDown("Throw Grenade")) {
            grenadeHold = false;
            GrenadeThrow();
            grenadeKeyAccepted_ = grenadeHold;
        }
        if (!Input::GetButton("Throw Grenade")) grenadeKeyAccepted_ = false;
        grenadeHold = grenadeKeyAccepted_;
    }

    meleePress = Input::GetButtonDown("Melee Attack");
    flashlightPress = Input::GetButtonDown("Toggle Flashlight");
    holsterPress = Input::GetButtonDown("Holster Weapon");
    dropPress = Input::GetButtonDown("Drop Weapon");
    bulletTimePress = Input::GetButtonDown("Bullet Time");
    deadzonePress = Input::GetButtonDown("Toggle Deadzone Aiming");
    helpPress = Input::GetButtonDown("Help");
    menuPress = Input::GetButtonDown("Main Menu");
    pausePress = Input::GetButtonDown("Pause");
    selectNextPress = Input::GetButtonDown("Select Next Weapon");
    selectPrevPress = Input::GetButtonDown("Select Previous Weapon");
    if (!mobileControls) selectGrenPress = Input::GetButtonDown("Select Next Grenade");

    static constexpr bool InputControl::*kWeaponKeys[] = {
        &InputControl::selectWeap1Press, &InputControl::selectWeap2Press, &InputControl::selectWeap3Press,
        &InputControl::selectWeap4Press, &InputControl::selectWeap5Press, &InputControl::selectWeap6Press,
        &InputControl::selectWeap7Press, &InputControl::selectWeap8Press, &InputControl::selectWeap9Press,
    };
    static const std::string kWeaponButtons[] = {
        "Select Weapon 1", "Select Weapon 2", "Select Weapon 3", "Select Weapon 4", "Select Weapon 5",
        "Select Weapon 6", "Select Weapon 7", "Select Weapon 8", "Select Weapon 9",
    };
    for (size_t i = 0; i < std::size(kWeaponKeys); ++i)
        this->*kWeaponKeys[i] = Input::GetButtonDown(kWeaponButtons[i]);
    selectWeap0Press = Input::GetButtonDown("Select Weapon 0");
}

void InputControl::FollowDevice() {
    // The kind of device in use picks the path (the HUD follows it too, HudSwitch): the first key,
    // click or pad input reads the desktop path in its own frame, and the first touch the touch
    // controls. Only a change switches, so a path chosen by hand stays until the hands change.
    const engine::InputDevice device = Input::DeviceInUse();
    if (device == deviceSeen_) return;
    deviceSeen_ = device;
    mobileControls = device == engine::InputDevice::Touch;
    // What the desktop path held must not carry over: a fire or aim still down from a mouse button
    // would keep firing on the touch path, whose buttons own these flags. The desktop path reads them
    // afresh every frame.
    if (mobileControls) fireHold = zoomHold = jumpPress = jumpHold = crouchHold = sprintHold = grenadeHold = false;
}

// ---------------------------------------------------------------------------------------------
// On-screen controls

void InputControl::Fire(bool status) {
    fireHold = status;
    Log::Info("fire");
}

void InputControl::Jump(bool status) {
    jumpPress = status;
    Log::Info("jumppress ", TrueFalse(status));
}

void InputControl::Crouch() {
    const bool crouch = !crouchHold;
    FPSRigidBodyWalker* walker = FPSPlayerComponent ? FPSPlayerComponent->FPSWalkerComponent.Get() : nullptr;
    // The button writes the walker's posture directly, past the walker's own room check; standing up
    // under a low ceiling would push the capsule into it, so that tap is refused here.
    if (!crouch && walker && !walker->HasRoomToStand()) return;
    crouchHold = crouch;
    if (walker) {
        walker->crouched = crouch;
        walker->crouchState = crouch;
    }
}

void InputControl::Zoom() {
    zoomHold = !zoomHold;
}

void InputControl::GrenadeThrow() {
    const int mission = Keys::SelectedLevel.Get();
    Log::Info(mission);
    MissionStatus* gm = Current<MissionStatus>::Get();
    if (!gm) {
        Log::Error("InputControl.GrenadeThrow: no GameManager in the scene; the grenade button does nothing");
        return;
    }
    if (mission < kFirstGrenadeMission) {
        gm->ShowGrenedeHelpTxt();
        return;
    }
    Arsenal* inventory = Current<Arsenal>::Get();
    if (!inventory) {
        Log::Error(
            "InputControl.GrenadeThrow: no PlayerWeapons in the scene; the grenade button does nothing");
        return;
    }
    if (grenadeHold) {
        // The inventory throws the grenade that is being held.
        grenadeHold = false;
        Log::Info("leaving greanade ", TrueFalse(inventory->GrenadeThrownState()));
        return;
    }
    grenadeHold = true;
    Log::Info("holding greanade ", TrueFalse(inventory->GrenadeThrownState()));
    // The inventory refuses content without a grenade slot, so the first one is there.
    const HeldWeapon* behavior = inventory->FirstGrenade();
    if (behavior && behavior->Ammo() > 0) return;  // the inventory pulls the grenade
    Log::Info("buy more grenade ??");
    grenadeHold = false;
    gm->ShowWatchVideoForGrenade();
}

void InputControl::SwitchWeapon() {
    Arsenal* inventory = Current<Arsenal>::Get();
    if (!inventory) {
        Log::Error(
            "InputControl.SwitchWeapon: no PlayerWeapons in the scene; the switch button does nothing");
        return;
    }
    inventory->CycleWeapon();
}

void InputControl::moveMobile(Vector2 axis) {
    moveX = axis.x;
    moveY = axis.y;
    sprintHold = axis.y > kMobileSprintDeflection;
    if (sprintHold) Log::Info("Sprinting");
}

void InputControl::lookMobile(Vector2 axis) {
    lookX = axis.x;
    lookY = axis.y;
}

}  // namespace game
