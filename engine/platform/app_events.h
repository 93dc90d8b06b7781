// Platform events: what the window layer hands to the input module each frame, in plain engine
// terms with no SDL type. Screen positions are drawable pixels from the bottom-left corner, like
// every other screen point of the engine (camera screen points, the overlay canvas); touch positions
// are fractions of the screen, also from the bottom-left. Key and pad names are SDL's names, so the
// input table in content/input.json can name them as a player reads them on the keyboard.
#pragma once

#include <cstdint>
#include <string>

namespace engine::platform {

struct KeyEvent {
    std::string key;  // "W", "Space", "Left Shift", "Escape", "F1", "Return"
    bool down = false;
    bool repeat = false;  // the key is held and the system repeats it
};

enum class MouseButton { Left, Middle, Right, X1, X2 };

struct MouseButtonEvent {
    MouseButton button = MouseButton::Left;
    bool down = false;
    float x = 0.0f, y = 0.0f;  // pixels from the bottom-left
    int clicks = 1;            // 2 for a double click
};

struct MouseMotionEvent {
    float x = 0.0f, y = 0.0f;            // pixels from the bottom-left
    float deltaX = 0.0f, deltaY = 0.0f;  // relative motion in pixels, +y up; also in relative mouse mode
};

struct MouseWheelEvent {
    float x = 0.0f, y = 0.0f;  // wheel steps; +y scrolls away from the user, whatever the system's setting
};

enum class TouchPhase { Began, Moved, Ended, Canceled };

struct TouchEvent {
    int64_t id = 0;  // the finger, stable from Began to Ended
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f, y = 0.0f;            // fractions of the screen, 0..1 from the bottom-left
    float deltaX = 0.0f, deltaY = 0.0f;  // fractions, +y up
    float pressure = 1.0f;
};

struct GamepadDeviceEvent {
    int gamepad = 0;  // stable while the pad stays connected
    bool connected = false;
    std::string name;
};

struct GamepadAxisEvent {
    int gamepad = 0;
    std::string axis;    // "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
    float value = 0.0f;  // sticks -1..1 with +y down as the pad reports it; triggers 0..1
};

struct GamepadButtonEvent {
    int gamepad = 0;
    std::string button;  // "a", "b", "x", "y", "back", "start", "leftshoulder", "dpup", ...
    bool down = false;
};

struct TextInputEvent {
    std::string text;  // UTF-8
};

// Implemented by the input module; every hook is optional. Events arrive in the order the system
// produced them, during the engine's input phase.
class PlatformEventListener {
public:
    virtual ~PlatformEventListener() = default;
    virtual void OnKey(const KeyEvent&) {}
    virtual void OnTextInput(const TextInputEvent&) {}
    virtual void OnMouseButton(const MouseButtonEvent&) {}
    virtual void OnMouseMotion(const MouseMotionEvent&) {}
    virtual void OnMouseWheel(const MouseWheelEvent&) {}
    virtual void OnTouch(const TouchEvent&) {}
    virtual void OnGamepadDevice(const GamepadDeviceEvent&) {}
    virtual void OnGamepadAxis(const GamepadAxisEvent&) {}
    virtual void OnGamepadButton(const GamepadButtonEvent&) {}
    // The Android back key; Escape on the desktop. Sent after Escape's own key event.
    virtual void OnBack() {}
    // The application lost focus or was minimised (true), or came back (false). Held keys and
    // touches are not released by the system while away: drop them here.
    virtual void OnApplicationPause(bool /*paused*/) {}
};

}  // namespace engine::platform
