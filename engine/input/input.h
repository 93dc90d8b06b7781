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
//   fire_ = Input::FindButtonId("Fire");             // once, in Awake
//   if (Input::GetButtonDown(fire_)) Shoot();        // every frame: no string work
//   const float strafe = Input::GetAxis(Input::FindAxisId("Horizontal"));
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

// Handles to a button or axis of the table and to a key, resolved from their names once (when
// the behaviour that reads them is created) so that a frame asks by index and never builds or
// hashes a name. A handle that resolved nothing reads as released and 0. Button and axis
// handles belong to the table they were resolved from; key handles live as long as the system.
struct ButtonId {
    int index = -1;
    bool valid() const { return index >= 0; }
};
struct AxisId {
    int index = -1;
    bool valid() const { return index >= 0; }
};
struct KeyId {
    int index = -1;
    bool valid() const { return index >= 0; }
};

class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Current();

    // Reads the table; false with `error` (the entry and what is wrong) on bad data. Load it once,
    // before anything resolves a button or axis.
    bool LoadTable(const std::string& jsonText, std::string& error);
    bool HasAxis(std::string_view name) const;
    bool HasButton(std::string_view name) const;

    // Resolving a name the table lacks logs one error, once, and gives a handle that reads nothing.
    ButtonId FindButtonId(std::string_view name) const;
    AxisId FindAxisId(std::string_view name) const;
    // Any key name: one the table does not use is tracked from now on.
    KeyId KeyIdOf(std::string_view keyName);

    void SetScreenSize(int width, int height);
    Vector2 ScreenSize() const { return {float(width_), float(height_)}; }
    // Desktop: the left mouse button and the pointer act as touch 0. While they do, a mouse
    // button pressed is the pointer's, not a key of the table (a click on a page fires nothing).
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
    void NamedButtonEvent(ButtonId button, bool down);
    void BackKeyEvent();

    // Folds the events into this frame's state; `dt` smooths the key-driven axes.
    void BeginFrame(float dt);

    // Queries by handle: what a frame uses.
    bool GetButton(ButtonId id) const { return id.valid() && buttons_[size_t(id.index)].held; }
    bool GetButtonDown(ButtonId id) const { return id.valid() && buttons_[size_t(id.index)].down; }
    bool GetButtonUp(ButtonId id) const { return id.valid() && buttons_[size_t(id.index)].up; }
    float GetAxis(AxisId id) const { return id.valid() ? axes_[size_t(id.index)].value : 0.0f; }
    float GetAxisRaw(AxisId id) const { return id.valid() ? axes_[size_t(id.index)].raw : 0.0f; }
    bool GetKey(KeyId id) const { return id.valid() && keys_[size_t(id.index)].held; }
    bool GetKeyDown(KeyId id) const { return id.valid() && keys_[size_t(id.index)].down; }
    bool GetKeyUp(KeyId id) const { return id.valid() && keys_[size_t(id.index)].up; }
    // Queries by name, for tests and tools: each looks the name up.
    bool GetButton(std::string_view name) const { return GetButton(FindButtonId(name)); }
    bool GetButtonDown(std::string_view name) const { return GetButtonDown(FindButtonId(name)); }
    bool GetButtonUp(std::string_view name) const { return GetButtonUp(FindButtonId(name)); }
    float GetAxis(std::string_view name) const { return GetAxis(FindAxisId(name)); }
    float GetAxisRaw(std::string_view name) const { return GetAxisRaw(FindAxisId(name)); }
    bool GetKey(std::string_view keyName) const { return GetKey(FindKeyId(keyName)); }
    bool GetKeyDown(std::string_view keyName) const { return GetKeyDown(FindKeyId(keyName)); }
    bool GetKeyUp(std::string_view keyName) const { return GetKeyUp(FindKeyId(keyName)); }
    bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }
    Vector2 mousePosition() const { return mousePosition_; }
    bool backKeyDown() const { return backDown_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }
    const std::vector<Touch>& touches() const { return touches_; }

private:
    // Name lookups that take a string_view without building a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    static constexpr int kMouseButtons = 8;

    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct Axis {
        std::string name;
        enum class Source { Keys, Mouse, Pad } source = Source::Keys;
        // Keys: the four keys (-1: none). Mouse: 0 x, 1 y, 2 wheel. Pad: a pad axis, or the
        // direction pad's buttons for dpadx and dpady.
        int positive = -1, negative = -1, altPositive = -1, altNegative = -1;
        enum class Input { None, MouseX, MouseY, Wheel, PadAxis, DpadX, DpadY } input = Input::None;
        int padAxis = -1;
        float gravity = 3.0f, sensitivity = 3.0f, dead = 0.001f;
        bool snap = true, invert = false;
        float value = 0.0f, raw = 0.0f;
    };
    struct Button {
        std::string name;
        std::vector<int> sources;  // its keys, its pad buttons, and its own named key
        int namedKey = -1;
        bool held = false, down = false, up = false;
    };
    struct Event {
        enum class Kind { Key, MouseButton, MouseMotion, Wheel, Touch, PadAxis, PadButton, Named, Back } kind;
        int key = -1;  // the key (keys, mouse, pad and named buttons), or the pad axis
        bool down = false;
        int id = 0;
        TouchPhase phase = TouchPhase::Began;
        Vector2 a{0.0f}, b{0.0f};
        float value = 0.0f;
    };

    KeyId FindKeyId(std::string_view name) const;
    KeyId MouseKey(int button) const;
    int InternKey(std::string_view name);
    int InternPrefixed(std::string_view prefix, std::string_view name);
    int PadAxisIndex(std::string_view name);
    bool Held(int key) const { return key >= 0 && keys_[size_t(key)].held; }
    void ReportMissing(std::string_view name) const;
    void ApplyTouch(const Event& e);
    void NoteDevice(const Event& e);
    void ApplyKey(const Event& e);

    std::vector<Axis> axes_;
    std::vector<Button> buttons_;
    NameIndex axisIndex_, buttonIndex_;
    // Keyboard keys by their names, "mouse N", "pad:NAME" and "named:NAME".
    NameIndex keyIndex_;
    std::vector<KeyState> keys_;
    NameIndex padAxisIndex_;
    std::vector<float> padAxes_;
    int mouseKeys_[kMouseButtons] = {};
    int escapeKey_ = -1;
    int dpadLeft_ = -1, dpadRight_ = -1, dpadUp_ = -1, dpadDown_ = -1;
    std::vector<Event> events_;
    std::vector<Touch> touches_;
    struct PendingEnd {
        int fingerId;
        TouchPhase phase;
    };
    std::vector<PendingEnd> pendingEnds_;
    Vector2 mousePosition_{0.0f}, mouseDelta_{0.0f};
    float wheel_ = 0.0f;
    int width_ = 1280, height_ = 720;
    bool mouseAsTouch_ = false;
    bool touchFromMouse_ = false;  // the left button holds touch 0 down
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
// Handles, resolved once (see ButtonId); invalid when no input system runs.
ButtonId FindButtonId(std::string_view name);
AxisId FindAxisId(std::string_view name);
KeyId KeyIdOf(std::string_view keyName);
bool GetButton(ButtonId id);
bool GetButtonDown(ButtonId id);
bool GetButtonUp(ButtonId id);
float GetAxis(AxisId id);
float GetAxisRaw(AxisId id);
bool GetKey(KeyId id);
bool GetKeyDown(KeyId id);
// By name: each call looks the name up.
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
