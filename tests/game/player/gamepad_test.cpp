// The gamepad column of the controls table, played on a pad that SDL's virtual joystick stands in
// for (no device needed): the pad's events come through the window layer, the platform bridge
// and the input table to the player's actions, as they do in the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "apps/cellstrike/platform_bridge.h"
#include "engine/platform/window.h"
#include "engine/platform/window_module.h"
#include "tests/game/player/player_fixture.h"

namespace {

using test::Floor;
using test::PlayerRun;

// The pad's inputs in SDL's own order of the game controller's buttons and axes, so a mapping of
// button i to controller button i describes it.
constexpr int kPadButtons = SDL_CONTROLLER_BUTTON_MAX;
constexpr int kPadAxes = SDL_CONTROLLER_AXIS_MAX;
constexpr Sint16 kFull = 32767;

std::string VirtualPadMapping(SDL_JoystickGUID guid) {
    char text[64];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    std::string mapping = std::string(text) + ",Virtual pad,";
    for (int b = 0; b < kPadButtons; ++b)
        mapping += std::string(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b))) + ":b" +
                   std::to_string(b) + ",";
    for (int a = 0; a < kPadAxes; ++a)
        mapping += std::string(SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a))) + ":a" +
                   std::to_string(a) + ",";
    return mapping;
}

struct PadCase {
    const char* what;  // the README's action
    int button = -1;   // an SDL_GameControllerButton, or
    int axis = -1;     // an SDL_GameControllerAxis pushed to `value`
    Sint16 value = kFull;
    std::function<bool(PlayerRun&)> done;  // true once the action took place
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.what;
}

class GamepadColumn : public ::testing::TestWithParam<PadCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Load({.geometry = {Floor()}}));
        // The offscreen window never has the focus that a player's window has.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        engine::platform::WindowSettings settings;
        settings.width = 320;
        settings.height = 200;
        settings.offscreen = true;
        std::string error;
        window = engine::platform::Window::Create(settings, &error);
        ASSERT_TRUE(window) << "no offscreen window: " << error;
        windowModule = std::make_unique<engine::platform::WindowModule>(*window);
        bridge = std::make_unique<app::PlatformBridge>(run.inputSystem());
        windowModule->AddListener(bridge.get());
        run.h().engine().AddModule(windowModule.get());

        const int device =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kPadAxes, kPadButtons, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        if (!SDL_IsGameController(device)) {
            const std::string mapping = VirtualPadMapping(SDL_JoystickGetDeviceGUID(device));
            ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
        }
        pad = SDL_JoystickOpen(device);
        ASSERT_TRUE(pad) << SDL_GetError();
        padDevice = device;
        run.h().Step(3);  // the window opens the pad as a game controller
    }
    void TearDown() override {
        if (pad) SDL_JoystickClose(pad);
        if (padDevice >= 0) SDL_JoystickDetachVirtual(padDevice);
        if (windowModule) {
            run.h().engine().RemoveModule(windowModule.get());
            windowModule->RemoveListener(bridge.get());
        }
        windowModule.reset();
        window.reset();
    }

    PlayerRun run;
    std::unique_ptr<engine::platform::Window> window;
    std::unique_ptr<engine::platform::WindowModule> windowModule;
    std::unique_ptr<app::PlatformBridge> bridge;
    SDL_Joystick* pad = nullptr;
    int padDevice = -1;
};

TEST_P(GamepadColumn, DoesWhatTheControlsTableSays) {
    const PadCase& c = GetParam();
    if (c.button >= 0) SDL_JoystickSetVirtualButton(pad, c.button, 1);
    if (c.axis >= 0) SDL_JoystickSetVirtualAxis(pad, c.axis, c.value);
    // A press lasts one frame: watch every frame of a few.
    bool done = false;
    for (int frame = 0; frame < 6 && !done; ++frame) {
        run.h().Step(1);
        done = c.done(run);
    }
    EXPECT_TRUE(done);
    EXPECT_FALSE(run.input().mobileControls) << "a pad plays the desktop path";
}

const auto Flag = [](bool game::InputControl::*flag) {
    return [flag](PlayerRun& r) { return r.input().*flag; };
};

INSTANTIATE_TEST_SUITE_P(
    Controls, GamepadColumn,
    ::testing::Values(
        PadCase{"move_left_stick", -1, SDL_CONTROLLER_AXIS_LEFTY, -kFull,
                [](PlayerRun& r) { return r.input().moveY > 0.9f; }},
        PadCase{"strafe_left_stick", -1, SDL_CONTROLLER_AXIS_LEFTX, kFull,
                [](PlayerRun& r) { return r.input().moveX > 0.9f; }},
        PadCase{"look_right_stick", -1, SDL_CONTROLLER_AXIS_RIGHTX, kFull,
                [](PlayerRun& r) { return r.input().lookX > 0.5f; }},
        PadCase{"look_up_right_stick", -1, SDL_CONTROLLER_AXIS_RIGHTY, -kFull,
                [](PlayerRun& r) { return r.input().lookY > 0.5f; }},
        PadCase{"fire_right_trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull,
                Flag(&game::InputControl::fireHold)},
        PadCase{"aim_left_trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull,
                Flag(&game::InputControl::zoomHold)},
        PadCase{"jump_a", SDL_CONTROLLER_BUTTON_A, -1, 0, Flag(&game::InputControl::jumpPress)},
        PadCase{"crouch_b", SDL_CONTROLLER_BUTTON_B, -1, 0, Flag(&game::InputControl::crouchHold)},
        PadCase{"reload_x", SDL_CONTROLLER_BUTTON_X, -1, 0, Flag(&game::InputControl::reloadPress)},
        PadCase{"next_weapon_right_shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0,
                Flag(&game::InputControl::selectNextPress)},
        PadCase{"previous_weapon_left_shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0,
                Flag(&game::InputControl::selectPrevPress)},
        PadCase{"melee_right_stick_press", SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1, 0,
                Flag(&game::InputControl::meleePress)},
        PadCase{"sprint_left_stick_press", SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0,
                Flag(&game::InputControl::sprintHold)},
        PadCase{"use_y", SDL_CONTROLLER_BUTTON_Y, -1, 0, Flag(&game::InputControl::usePress)},
        // In mission 1 the grenade key shows the grenade hint, as the grenade button does.
        PadCase{"grenade_back", SDL_CONTROLLER_BUTTON_BACK, -1, 0,
                [](PlayerRun& r) { return r.Obj("MissionCanvas/GrenadeHelpText").activeSelf(); }},
        PadCase{"pause_start", SDL_CONTROLLER_BUTTON_START, -1, 0, Flag(&game::InputControl::pausePress)},
        PadCase{"next_weapon_dpad_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0,
                Flag(&game::InputControl::xboxDpadRightPress)}));

}  // namespace
