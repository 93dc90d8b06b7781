// Input: the table of named axes and buttons (content/input.json) over the keyboard, the mouse, the
// mouse wheel, a gamepad and touches. Devices and scripts push events; at the start of each frame
// the input module folds them into this frame's state, so every behaviour sees the same held,
// pressed-this-frame and released-this-frame values. No SDL type appears here: the window module
// translates its events into these calls.
//
// input.json:
//   {"axes": [{"name": "Horizontal", "positive": "D", "negative": "A", "altPositive": "Right",
//              "altNegative": "Left", "gravity": 3, "sensitivity": 3, "dead": 0.001, "snap": true},
//             {"name": "Mouse X", "source": "mouse", "axis": "x", "sensitivity": 0.1},
//             {"name": "Joystick Move X", "source": "pad", "axis": "leftx", "dead": 0.0}],
//    "buttons": [{"name": "Fire", "keys": ["mouse 0", "Left Ctrl"], "pad": ["rightshoulder"]}]}
// Keys use SDL key names ("W", "Space", "Left Shift", "Escape"); "mouse 0".."mouse 2" are the mouse
// buttons; pad buttons and axes use SDL game-controller names ("a", "dpup", "leftx", "righttrigger").
// Pad axes "dpadx" and "dpady" come from the direction pad's buttons.
//
//   if (Input::GetButtonDown("Fire")) Shoot();
//   const float strafe = Input::GetAxis("Horizontal");
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Which kind of device the player is using: fingers on the screen, or the keyboard, mouse and
// gamepad. The last input of either kind decides, so the HUD can follow the player's hands.
enum class InputDevice { Touch, Desktop };
bool ParseTouchPhase(std::string_view name, TouchPhase& out);

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};       // pixels, origin bottom left
    Vector2 deltaPosition{0.0f};  // pixels since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Current();

    // Reads the table; false with `error` (the entry and what is wrong) on bad data.
    bool LoadTable(const std::string& jsonText, std::string& error);
    bool HasAxis(std::string_view name) const;
    bool HasButton(std::string_view name) const;

    void SetScreenSize(int width, int height);
    Vector2 ScreenSize() const { return {float(width_), float(height_)}; }
    // Desktop: the left mouse button and the pointer act as touch 0.
    void SetMouseActsAsTouch(bool value) { mouseAsTouch_ = value; }

    // The kind of device in use: set at start-up by the platform (a phone starts on touch, a
    // desktop window on the keyboard and mouse), then by the first input of the other kind.
    InputDevice deviceInUse() const { return device_; }
    void SetDeviceInUse(InputDevice device) { device_ = device; }

    // Events, applied at the start of the next frame in the order they came.
    void KeyEvent(std::string_view keyName, bool down);
    void MouseButtonEvent(int button, bool down);
    void MouseMotionEvent(Vector2 positionPixels, Vector2 deltaPixels);
    void MouseWheelEvent(float delta);
    // Position as screen fractions, origin top left, as devices report them.
    void TouchEvent(int id, TouchPhase phase, float x, float y);
    void PadAxisEvent(std::string_view axis, float value);  // -1..1 (triggers 0..1)
    void PadButtonEvent(std::string_view button, bool down);
    // A named button of the table held or released directly (scripts, on-screen shortcuts).
    void NamedButtonEvent(std::string_view button, bool down);
    void BackKeyEvent();

    // Folds the events into this frame's state; `dt` smooths the key-driven axes.
    void BeginFrame(float dt);

    // Queries, by the names of the table. A name the table lacks logs one error, once.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetKey(std::string_view keyName) const;
    bool GetKeyDown(std::string_view keyName) const;
    bool GetKeyUp(std::string_view keyName) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 mousePosition() const { return mousePosition_; }
    bool backKeyDown() const { return backDown_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
    const std::vector<Touch>& touches() const { return touches_; }

private:
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct Axis {
        std::string name;
        enum class Source { Keys, Mouse, Pad } source = Source::Keys;
        std::string positive, negative, altPositive, altNegative;
        std::string axis;  // mouse: x, y, wheel; pad: leftx ...
        float gravity = 3.0f, sensitivity = 3.0f, dead = 0.001f;
        bool snap = true, invert = false;
        float value = 0.0f, raw = 0.0f;
    };
    struct Button {
        std::string name;
        // Its keys, then "pad:NAME" and "named:NAME" as keys_ holds them, spelled out once at load
        // time rather than every frame.
        std::vector<std::string> sources;
        bool held = false, down = false, up = false;
    };
    struct Event {
        enum class Kind { Key, MouseButton, MouseMotion, Wheel, Touch, PadAxis, PadButton, Named, Back } kind;
        std::string name;
        bool down = false;
        int id = 0;
        TouchPhase phase = TouchPhase::Began;
        Vector2 a{0.0f}, b{0.0f};
        float value = 0.0f;
    };

    KeyState& Key(const std::string& name);
    const KeyState* FindKey(std::string_view name) const;
    bool SourceHeld(const std::string& name) const;
    // The button or axis of the table, or null after reporting the name missing.
    const Button* FindButton(std::string_view name) const;
    const Axis* FindAxis(std::string_view name) const;
    void ReportMissing(std::string_view name) const;
    void ApplyTouch(const Event& e);
    void NoteDevice(const Event& e);

    std::vector<Axis> axes_;
    std::vector<Button> buttons_;
    std::unordered_map<std::string, size_t> axisIndex_, buttonIndex_;
    std::unordered_map<std::string, KeyState> keys_;  // keyboard keys, "mouse N", "pad:NAME", "named:NAME"
    std::unordered_map<std::string, float> padAxes_;
    std::vector<Event> events_;
    std::vector<Touch> touches_;
    Vector2 mousePosition_{0.0f}, mouseDelta_{0.0f};
    float wheel_ = 0.0f;
    int width_ = 1280, height_ = 720;
    bool mouseAsTouch_ = false;
    bool backDown_ = false;
    InputDevice device_ = InputDevice::Touch;
    mutable std::unordered_set<std::string> reported_;
};

// The frame's first step: folds the input events of the frame into the input state.
class InputModule final : public EngineModule {
public:
    explicit InputModule(InputSystem& system) : system_(system) {}
    void PollInput() override;

private:
    InputSystem& system_;
};

// The game's view of the current input system.
namespace Input {
bool GetButton(std::string_view name);
bool GetButtonDown(std::string_view name);
bool GetButtonUp(std::string_view name);
float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);
bool GetKey(std::string_view keyName);
bool GetKeyDown(std::string_view keyName);
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
Vector2 mousePosition();
// Touch when there is no input system (a test of behaviours alone plays as a phone).
InputDevice DeviceInUse();
int touchCount();
Touch GetTouch(int index);
bool BackKeyDown();
Vector2 ScreenSize();
}  // namespace Input

}  // namespace engine
