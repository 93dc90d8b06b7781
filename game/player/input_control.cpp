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
#include "game/common/mission_table.h"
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
    // Every name once, now: a name the input table lacks is reported here, and the frame reads
    // by index.
    const auto button = [](const char* name) { return Input::FindButtonId(name); };
    const auto axis = [](const char* name) { return Input::FindAxisId(name); };
    Names& n = names_;
    n.left = button("Left");
    n.right = button("Right");
    n.forward = button("Forward");
    n.back = button("Back");
    n.fire = button("Fire");
    n.zoom = button("Zoom");
    n.reload = button("Reload");
    n.fireMode = button("Fire Mode");
    n.jump = button("Jump");
    n.crouch = button("Crouch");
    n.prone = button("Prone");
    n.sprint = button("Sprint");
    n.leanLeft = button("Lean Left");
    n.leanRight = button("Lean Right");
    n.use = button("Use");
    n.grenade = button("Throw Grenade");
    n.melee = button("Melee Attack");
    n.flashlight = button("Toggle Flashlight");
    n.holster = button("Holster Weapon");
    n.drop = button("Drop Weapon");
    n.bulletTime = button("Bullet Time");
    n.deadzone = button("Toggle Deadzone Aiming");
    n.help = button("Help");
    n.menu = button("Main Menu");
    n.pause = button("Pause");
    n.selectNext = button("Select Next Weapon");
    n.selectPrev = button("Select Previous Weapon");
    n.selectGrenade = button("Select Next Grenade");
    static const char* const kWeaponButtons[] = {
        "Select Weapon 1", "Select Weapon 2", "Select Weapon 3", "Select Weapon 4", "Select Weapon 5",
        "Select Weapon 6", "Select Weapon 7", "Select Weapon 8", "Select Weapon 9",
    };
    for (size_t i = 0; i < std::size(kWeaponButtons); ++i) n.weapons[i] = button(kWeaponButtons[i]);
    n.weapon0 = button("Select Weapon 0");
    n.moveX = axis("Joystick Move X");
    n.moveY = axis("Joystick Move Y");
    n.lookX = axis("Joystick Look X");
    n.lookY = axis("Joystick Look Y");
    n.rightTrigger = axis("Xbox R Trigger");
    n.leftTrigger = axis("Xbox L Trigger");
    n.dpadX = axis("Xbox Dpad X");
    n.dpadY = axis("Xbox Dpad Y");
    n.mouseX = axis("Mouse X");
    n.mouseY = axis("Mouse Y");
    n.wheel = axis("Mouse Scroll Wheel");
    n.joystick = TouchKit::FindControlId("Joystick");
    n.touchpad = TouchKit::FindControlId("Touchpad");
}

void InputControl::HeldSource::Drive(bool& action, bool pressed, bool held) {
    if (pressed)
        action = true;
    else if (wasHeld && !held)
        action = false;
    wasHeld = held || pressed;
}

void InputControl::ReadTableOnTouchPath() {
    const Names& n = names_;
    const bool rightTrigger = Input::GetAxisRaw(n.rightTrigger) > kTriggerHeld;
    const bool leftTrigger = Input::GetAxisRaw(n.leftTrigger) > kTriggerHeld;
    fireSource_.Drive(fireHold, Input::GetButtonDown(n.fire) || (rightTrigger && !rightTriggerHeld_),
                      Input::GetButton(n.fire) || rightTrigger);
    zoomSource_.Drive(zoomHold, Input::GetButtonDown(n.zoom) || (leftTrigger && !leftTriggerHeld_),
                      Input::GetButton(n.zoom) || leftTrigger);
    rightTriggerHeld_ = rightTrigger;
    leftTriggerHeld_ = leftTrigger;
    jumpSource_.Drive(jumpPress, Input::GetButtonDown(n.jump), Input::GetButton(n.jump));
    // On the press, as a key is expected to act; the on-screen button toggles on its click.
    if (Input::GetButtonDown(n.crouch)) Crouch();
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
    if (!player || player->Restarting()) {
        fireHold = false;
        return;
    }

    FollowDevice();

    const Names& n = names_;
    leftHold = Input::GetButton(n.left);
    rightHold = Input::GetButton(n.right);
    forwardHold = Input::GetButton(n.forward);
    backHold = Input::GetButton(n.back);
    moveXButton = ButtonAxis(leftHold, rightHold);
    moveYButton = ButtonAxis(backHold, forwardHold);

    moveInput = ApplyDeadzone({Input::GetAxis(n.moveX), Input::GetAxis(n.moveY)}, deadzone);
    lookInput = ApplyDeadzone({Input::GetAxis(n.lookX), Input::GetAxis(n.lookY)}, deadzone);

    if (mobileControls) {
        lookX = TouchKit::GetAxis(n.touchpad, engine::TouchAxis::Horizontal) + AccelerateInput(lookInput.x);
        lookY = TouchKit::GetAxis(n.touchpad, engine::TouchAxis::Vertical) + AccelerateInput(lookInput.y);
        // A connected pad's left stick adds to the virtual joystick.
        moveX = TouchKit::GetAxis(n.joystick, engine::TouchAxis::Horizontal) + moveInput.x;
        moveY = TouchKit::GetAxis(n.joystick, engine::TouchAxis::Vertical) + moveInput.y;
        // A named sprint press (a script's) sprints too; the keys are the desktop path's.
        sprintHold = moveY > kSprintDeflection || Input::GetButton(n.sprint);
        ReadTableOnTouchPath();
    } else {
        moveX = moveXButton + moveInput.x;
        moveY = moveYButton + moveInput.y;
        lookX = Input::GetAxisRaw(n.mouseX) + AccelerateInput(lookInput.x);
        lookY = Input::GetAxisRaw(n.mouseY) + AccelerateInput(lookInput.y);
        // A click within one frame (a trackpad tap) holds for that frame.
        fireHold = Input::GetAxisRaw(n.rightTrigger) > kTriggerHeld || Input::GetButton(n.fire) ||
                   Input::GetButtonDown(n.fire);
        zoomHold = Input::GetAxisRaw(n.leftTrigger) > kTriggerHeld || Input::GetButton(n.zoom) ||
                   Input::GetButtonDown(n.zoom);
    }

    ReadDirectionPad(Input::GetAxis(n.dpadX), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress,
                     xboxDpadRightPress, xbdpLstate, xbdpRstate);
    ReadDirectionPad(Input::GetAxis(n.dpadY), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress,
                     xboxDpadUpPress, xbdpDstate, xbdpUstate);

    mouseWheel = Input::GetAxis(n.wheel);
    firePress = Input::GetButtonDown(n.fire);
    zoomPress = Input::GetButtonDown(n.zoom);
    reloadPress = Input::GetButtonDown(n.reload);
    fireModePress = Input::GetButtonDown(n.fireMode);

    if (!mobileControls) {
        jumpHold = Input::GetButton(n.jump);
        jumpPress = Input::GetButtonDown(n.jump);
        crouchHold = Input::GetButton(n.crouch);
        proneHold = Input::GetButton(n.prone);
        sprintHold = Input::GetButton(n.sprint);
    }

    leanLeftHold = Input::GetButton(n.leanLeft);
    leanRightHold = Input::GetButton(n.leanRight);
    useHold = Input::GetButton(n.use);
    usePress = Input::GetButtonDown(n.use);
    usePressUp = Input::GetButtonUp(n.use);
    if (!mobileControls) {
        // The key presses the grenade button and holds the grenade while it is held, so it keeps the
        // button's rules: no grenades before their mission, the offer when none are left.
        if (Input::GetButtonDown(n.grenade)) {
            grenadeHold = false;
            GrenadeThrow();
            grenadeKeyAccepted_ = grenadeHold;
        }
        if (!Input::GetButton(n.grenade)) grenadeKeyAccepted_ = false;
        grenadeHold = grenadeKeyAccepted_;
    }

    meleePress = Input::GetButtonDown(n.melee);
    flashlightPress = Input::GetButtonDown(n.flashlight);
    holsterPress = Input::GetButtonDown(n.holster);
    dropPress = Input::GetButtonDown(n.drop);
    bulletTimePress = Input::GetButtonDown(n.bulletTime);
    deadzonePress = Input::GetButtonDown(n.deadzone);
    helpPress = Input::GetButtonDown(n.help);
    menuPress = Input::GetButtonDown(n.menu);
    pausePress = Input::GetButtonDown(n.pause);
    selectNextPress = Input::GetButtonDown(n.selectNext);
    selectPrevPress = Input::GetButtonDown(n.selectPrev);
    if (!mobileControls) selectGrenPress = Input::GetButtonDown(n.selectGrenade);

    static constexpr bool InputControl::*kWeaponKeys[] = {
        &InputControl::selectWeap1Press, &InputControl::selectWeap2Press, &InputControl::selectWeap3Press,
        &InputControl::selectWeap4Press, &InputControl::selectWeap5Press, &InputControl::selectWeap6Press,
        &InputControl::selectWeap7Press, &InputControl::selectWeap8Press, &InputControl::selectWeap9Press,
    };
    for (size_t i = 0; i < std::size(kWeaponKeys); ++i)
        this->*kWeaponKeys[i] = Input::GetButtonDown(n.weapons[i]);
    selectWeap0Press = Input::GetButtonDown(n.weapon0);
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
    if (mobileControls)
        fireHold = zoomHold = jumpPress = jumpHold = crouchHold = sprintHold = grenadeHold = false;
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
    FPSRigidBodyWalker* walker = FPSPlayerComponent ? FPSPlayerComponent->Walker() : nullptr;
    // The button writes the walker's posture directly, past the walker's own room check; standing up
    // under a low ceiling would push the capsule into it, so that tap is refused here.
    if (!crouch && walker && !walker->HasRoomToStand()) return;
    crouchHold = crouch;
    if (walker) {
        walker->posture.crouched = crouch;
        walker->posture.crouchState = crouch;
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
    if (mission < Missions::FirstGrenadeMission()) {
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
