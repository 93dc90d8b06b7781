// Input: the table, the event queue and the per-frame fold.
#include "engine/input/input.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/type_info.h"

namespace engine {

namespace {
// Collects device events in a queue and folds them once per frame into the state that game code
// reads. The event methods only append to events_; BeginFrame clears the last frame's edges,
// applies the queue to key, touch, mouse and pad state, and from that works out the buttons and
// axes that LoadTable defined. Keyboard keys, mouse buttons, pad buttons and named buttons share
// keys_, addressed by an interned index. The system registers itself in Services(), and the Input
// functions at the end read through that pointer.
const char* kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};
}  // namespace

bool ParseTouchPhase(std::string_view name, TouchPhase& out) {
    for (int i = 0; i < 5; ++i) {
        if (name == kPhaseNames[i]) {
            // The index becomes the enum value directly, so kPhaseNames must keep the order of
            // TouchPhase.
            out = static_cast<TouchPhase>(i);
            return true;
        }
    }
    if (name == "canceled") return out = TouchPhase::Canceled, true;
    return false;
}

InputSystem::InputSystem() {
    assert(!Services().input && "one input system at a time");
    Services().input = this;
    for (int i = 0; i < kMouseButtons; ++i) {
        char name[] = "mouse 0";
        // One digit replaces the '0', giving "mouse 1", "mouse 2" and so on, which works for up to
        // ten buttons.
        name[6] = static_cast<char>('0' + i);
        mouseKeys_[i] = InternKey(name);
    }
    // Interned once here, so that applying an event compares indexes and not strings.
    escapeKey_ = InternKey("Escape");
    dpadLeft_ = InternPrefixed("pad:", "dpleft");
    dpadRight_ = InternPrefixed("pad:", "dpright");
    dpadUp_ = InternPrefixed("pad:", "dpup");
    dpadDown_ = InternPrefixed("pad:", "dpdown");
}

// Clears the pointer only if it still refers to this object, so another registered system stays in
// place.
InputSystem::~InputSystem() { if (Services().input == this) Services().input = nullptr; }

InputSystem* InputSystem::Current() { return Services().input; }

namespace {

// The first key of `object` not among `known`: a misspelt field would otherwise be read as absent.
std::string UnknownKey(const nlohmann::json& object, std::initializer_list<std::string_view> known) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) return it.key();
    return {};
}

}  // namespace

// Parses into local lists and commits them only at the end, so a bad table returns false with
// error set and leaves the present axes and buttons as they were. Keys interned on the way stay in
// keys_.
bool InputSystem::LoadTable(const std::string& jsonText, std::string& error) {
    using nlohmann::json;
    json doc;
    if (!ParseJson(jsonText, doc, error)) return error = "input.json: " + error, false;
    if (!doc.is_object()) return error = "input.json: expected {\"axes\": [...], \"buttons\": [...]}", false;
    if (const std::string extra = UnknownKey(doc, {"axes", "buttons"}); !extra.empty())
        return error = "input.json: unknown field \"" + extra + "\" (expected \"axes\" and \"buttons\")", false;
    std::vector<Axis> axes;
    std::vector<Button> buttons;
    // An absent field is fine and keeps the default already in out; only a wrong type fails.
    auto str = [](const json& j, const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) return false;
        out = j[key].get<std::string>();
        return true;
    };
    auto num = [](const json& j, const char* key, float& out) {
        if (!j.contains(key)) return true;
        // Written as a negated <= so that a NaN, for which <= is false, is refused along with
        // values too large.
        if (!j[key].is_number() || !(std::fabs(j[key].get<double>()) <= kMaxContentMagnitude)) return false;
        out = j[key].get<float>();
        return true;
    };
    const json noAxes = json::array();
    // A missing list counts as empty, so a table may define buttons alone. The empty array has a
    // name because axesJson only refers to it.
    const json& axesJson = doc.contains("axes") ? doc["axes"] : noAxes;
    if (!axesJson.is_array()) return error = "input.json: \"axes\" must be a list", false;
    for (size_t i = 0; i < axesJson.size(); ++i) {
        const json& a = axesJson[i];
        const std::string where = "input.json: axis " + std::to_string(i);
        if (!a.is_object())
            return error = "input.json: \"axes\" entry " + std::to_string(i) + " must be an object with a \"name\"",
                   false;
        if (!a.contains("name") || !a["name"].is_string()) return error = where + ": needs a \"name\"", false;
        Axis axis;
        axis.name = a["name"].get<std::string>();
        if (const std::string extra = UnknownKey(a, {"name", "source", "positive", "negative", "altPositive",
                                                     "altNegative", "axis", "gravity", "sensitivity", "dead", "snap",
                                                     "invert"});
            !extra.empty())
            return error = where + " (\"" + axis.name + "\"): unknown field \"" + extra + "\"", false;
        // An axis with no source is a keys axis.
        std::string source = "keys", positive, negative, altPositive, altNegative, input;
        for (auto [field, out] : {std::pair{"source", &source}, std::pair{"positive", &positive},
                                  std::pair{"negative", &negative}, std::pair{"altPositive", &altPositive},
                                  std::pair{"altNegative", &altNegative}, std::pair{"axis", &input}})
            if (!str(a, field, *out))
                return error = where + " (\"" + axis.name + "\"): field \"" + field + "\" must be text", false;
        for (auto [field, out] : {std::pair{"gravity", &axis.gravity}, std::pair{"sensitivity", &axis.sensitivity},
                                  std::pair{"dead", &axis.dead}})
            if (!num(a, field, *out))
                return error = where + " (\"" + axis.name + "\"): field \"" + field + "\" must be a number of sane size",
                       false;
        for (auto [key, flag] : {std::pair{"snap", &axis.snap}, std::pair{"invert", &axis.invert}}) {
            if (!a.contains(key)) continue;
            if (!a[key].is_boolean())
                return error = where + " (\"" + axis.name + "\"): \"" + key + "\" must be true or false", false;
            *flag = a[key].get<bool>();
        }
        if (source == "keys") axis.source = Axis::Source::Keys;
        else if (source == "mouse") axis.source = Axis::Source::Mouse;
        else if (source == "pad") axis.source = Axis::Source::Pad;
        else return error = where + " (\"" + axis.name + "\"): source must be keys, mouse or pad", false;
        // Keys axes take their input from the positive and negative keys, so only the others need
        // this field.
        if (axis.source != Axis::Source::Keys && input.empty())
            return error = where + " (\"" + axis.name + "\"): a " + source + " axis needs \"axis\"", false;
        // -1 marks a key the table leaves out, so no slot is interned for an empty name.
        const auto key = [this](const std::string& name) { return name.empty() ? -1 : InternKey(name); };
        axis.positive = key(positive);
        axis.negative = key(negative);
        axis.altPositive = key(altPositive);
        axis.altNegative = key(altNegative);
        if (axis.source == Axis::Source::Mouse) {
            // An axis the mouse does not have reads 0.
            if (input == "x")
                axis.input = Axis::Input::MouseX;
            else if (input == "y")
                axis.input = Axis::Input::MouseY;
            else if (input == "wheel")
                axis.input = Axis::Input::Wheel;
        } else if (axis.source == Axis::Source::Pad) {
            if (input == "dpadx")
                axis.input = Axis::Input::DpadX;
            else if (input == "dpady")
                axis.input = Axis::Input::DpadY;
            else {
                axis.input = Axis::Input::PadAxis;
                // Reserves a slot even if no pad has reported this axis yet; it reads 0 until an
                // event fills it.
                axis.padAxis = PadAxisIndex(input);
            }
        }
        axes.push_back(std::move(axis));
    }
    const json noButtons = json::array();
    const json& buttonsJson = doc.contains("buttons") ? doc["buttons"] : noButtons;
    if (!buttonsJson.is_array()) return error = "input.json: \"buttons\" must be a list", false;
    for (size_t i = 0; i < buttonsJson.size(); ++i) {
        const json& b = buttonsJson[i];
        const std::string where = "input.json: button " + std::to_string(i);
        if (!b.is_object())
            return error = "input.json: \"buttons\" entry " + std::to_string(i) + " must be an object with a \"name\"",
                   false;
        if (!b.contains("name") || !b["name"].is_string()) return error = where + ": needs a \"name\"", false;
        Button button;
        button.name = b["name"].get<std::string>();
        if (const std::string extra = UnknownKey(b, {"name", "keys", "pad"}); !extra.empty())
            return error = where + " (\"" + button.name + "\"): unknown field \"" + extra + "\"", false;
        for (const char* list : {"keys", "pad"}) {
            if (!b.contains(list)) continue;
            if (!b[list].is_array()) return error = where + " (\"" + button.name + "\"): \"" + list + "\" must be a list", false;
            const bool pad = std::string_view(list) == "pad";
            for (const json& k : b[list]) {
                if (!k.is_string())
                    return error = where + " (\"" + button.name + "\"): field \"" + list + "\" holds names, got a non-string",
                           false;
                const std::string name = k.get<std::string>();
                // The same prefix as in PadButtonEvent, so both reach one slot: pad button "a" is
                // "pad:a" and stays apart from the keyboard key "a".
                button.sources.push_back(pad ? InternPrefixed("pad:", name) : InternKey(name));
            }
        }
        // Every button also gets a source of its own, "named:Jump" for Jump, which
        // NamedButtonEvent presses. It counts like the other sources, so the button stays held
        // while any of them is.
        button.namedKey = InternPrefixed("named:", button.name);
        button.sources.push_back(button.namedKey);
        buttons.push_back(std::move(button));
    }
    // Validation is over by this point. ButtonId and AxisId are positions in these lists, so ids
    // found in an earlier table have to be looked up again.
    axes_ = std::move(axes);
    buttons_ = std::move(buttons);
    axisIndex_.clear();
    buttonIndex_.clear();
    // emplace keeps the first entry, so a repeated name resolves to the earlier axis.
    for (size_t i = 0; i < axes_.size(); ++i) axisIndex_.emplace(axes_[i].name, static_cast<int>(i));
    for (size_t i = 0; i < buttons_.size(); ++i) buttonIndex_.emplace(buttons_[i].name, static_cast<int>(i));
    return true;
}

// Asks quietly, where FindAxisId logs a missing name.
bool InputSystem::HasAxis(std::string_view name) const {
    return axisIndex_.find(name) != axisIndex_.end();
}
bool InputSystem::HasButton(std::string_view name) const {
    return buttonIndex_.find(name) != buttonIndex_.end();
}

int InputSystem::InternKey(std::string_view name) {
    if (auto it = keyIndex_.find(name); it != keyIndex_.end()) return it->second;
    const int index = static_cast<int>(keys_.size());
    // Slots are only added, so an index stays good for the life of the system. Growth may move the
    // others, so do not hold a KeyState reference across this call.
    keys_.emplace_back();
    keyIndex_.emplace(std::string(name), index);
    return index;
}

int InputSystem::InternPrefixed(std::string_view prefix, std::string_view name) {
    // Device events name pad buttons without their prefix; spelling it into a stack buffer keeps a
    // known button's event free of a heap string.
    char buffer[64];
    // No terminator is stored, so exactly 64 characters still fit: after "pad:" that is a name of
    // up to 60.
    if (prefix.size() + name.size() > sizeof buffer)
        return InternKey(std::string(prefix) + std::string(name));
    std::copy(prefix.begin(), prefix.end(), buffer);
    std::copy(name.begin(), name.end(), buffer + prefix.size());
    return InternKey(std::string_view(buffer, prefix.size() + name.size()));
}

int InputSystem::PadAxisIndex(std::string_view name) {
    if (auto it = padAxisIndex_.find(name); it != padAxisIndex_.end()) return it->second;
    const int index = static_cast<int>(padAxes_.size());
    padAxes_.push_back(0.0f);
    padAxisIndex_.emplace(std::string(name), index);
    return index;
}

// Interns the name, so even a key no event has mentioned gets a working id; FindKeyId instead
// gives -1 for an unknown name.
KeyId InputSystem::KeyIdOf(std::string_view keyName) {
    return {InternKey(keyName)};
}

KeyId InputSystem::FindKeyId(std::string_view name) const {
    auto it = keyIndex_.find(name);
    return {it == keyIndex_.end() ? -1 : it->second};
}

KeyId InputSystem::MouseKey(int button) const {
    return {button >= 0 && button < kMouseButtons ? mouseKeys_[button] : -1};
}

ButtonId InputSystem::FindButtonId(std::string_view name) const {
    auto it = buttonIndex_.find(name);
    // The comma runs the report first, then a default id is returned.
    if (it == buttonIndex_.end()) return ReportMissing(name), ButtonId{};
    return {it->second};
}

AxisId InputSystem::FindAxisId(std::string_view name) const {
    auto it = axisIndex_.find(name);
    if (it == axisIndex_.end()) return ReportMissing(name), AxisId{};
    return {it->second};
}

void InputSystem::SetScreenSize(int width, int height) {
    // At least 1, because pointer positions are divided by these sizes.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// The name is interned on arrival, but the key's state does not change until BeginFrame.
void InputSystem::KeyEvent(std::string_view keyName, bool down) {
    Event e{Event::Kind::Key};
    e.key = InternKey(keyName);
    e.down = down;
    events_.push_back(e);
}
void InputSystem::MouseButtonEvent(int button, bool down) {
    Event e{Event::Kind::MouseButton};
    // A button out of range gets key -1. ApplyKey drops it, though the event still counts as
    // desktop use in NoteDevice.
    e.key = MouseKey(button).index;
    e.id = button;
    e.down = down;
    events_.push_back(e);
}
// The position counts from the top of the screen; BeginFrame flips it.
void InputSystem::MouseMotionEvent(Vector2 positionPixels, Vector2 deltaPixels) {
    Event e{Event::Kind::MouseMotion};
    e.a = positionPixels;
    e.b = deltaPixels;
    events_.push_back(e);
}
void InputSystem::MouseWheelEvent(float delta) {
    Event e{Event::Kind::Wheel};
    e.value = delta;
    events_.push_back(e);
}
// x and y are fractions of the screen, with y measured downwards from the top.
void InputSystem::TouchEvent(int id, TouchPhase phase, float x, float y) {
    Event e{Event::Kind::Touch};
    e.id = id;
    e.phase = phase;
    e.a = {x, y};
    events_.push_back(e);
}
void InputSystem::PadAxisEvent(std::string_view axis, float value) {
    Event e{Event::Kind::PadAxis};
    e.key = PadAxisIndex(axis);
    e.value = value;
    events_.push_back(e);
}
void InputSystem::PadButtonEvent(std::string_view button, bool down) {
    Event e{Event::Kind::PadButton};
    e.key = InternPrefixed("pad:", button);
    e.down = down;
    events_.push_back(e);
}
void InputSystem::NamedButtonEvent(std::string_view button, bool down) {
    NamedButtonEvent(FindButtonId(button), down);
}
void InputSystem::NamedButtonEvent(ButtonId button, bool down) {
    if (!button.valid()) return;  // reported when it was resolved
    Event e{Event::Kind::Named};
    // The id must come from the current table, as it indexes buttons_ directly. The event carries
    // the key slot, not the button's position.
    e.key = buttons_[size_t(button.index)].namedKey;
    e.down = down;
    events_.push_back(e);
}
void InputSystem::BackKeyEvent() { events_.push_back({Event::Kind::Back}); }

void InputSystem::ApplyKey(const Event& e) {
    if (e.key < 0) return;  // a mouse button past those the table can name
    KeyState& k = keys_[size_t(e.key)];
    const bool mouse = e.kind == Event::Kind::MouseButton;
    // Escape is the desktop's back key; a device that also reports its back key raises the same
    // one flag for the frame, so a press counts once.
    if (!mouse && e.key == escapeKey_ && e.down && !k.held) backDown_ = true;
    // A freed pointer's press belongs to the widgets; its release always counts, so a button held
    // while the pointer was captured lets go.
    const bool pointerPress = mouse && mouseAsTouch_ && e.down;
    // Only a change counts: repeated down events for a held key do nothing. A press and release
    // within one frame leave down and up both true and held false, which is how BeginFrame
    // recognises a tap.
    if (e.down && !k.held && !pointerPress) {
        k.held = k.down = true;
    } else if (!e.down && k.held) {
        k.held = false;
        k.up = true;
    }
    // The pointer is finger 0 while it acts as touch; a release lifts the finger it put down.
    if (mouse && e.id == 0 && (e.down ? mouseAsTouch_ : touchFromMouse_)) {
        // Remembers that a mouse press made the finger, so its release still lifts it if
        // mouseAsTouch_ was turned off in between.
        touchFromMouse_ = e.down;
        Event t{Event::Kind::Touch};
        t.id = 0;
        t.phase = e.down ? TouchPhase::Began : TouchPhase::Ended;
        // Turns the stored position back into fractions from the top, which ApplyTouch flips
        // again: at height 720, y 180 becomes 0.75 and then 180.
        t.a = {mousePosition_.x / float(width_), 1.0f - mousePosition_.y / float(height_)};
        ApplyTouch(t);
    }
}

void InputSystem::ApplyTouch(const Event& e) {
    // On a 1280 by 720 screen, (0.25, 0.25) becomes (320, 540) with y counted from the bottom.
    const Vector2 px(e.a.x * float(width_), (1.0f - e.a.y) * float(height_));
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
    if (e.phase == TouchPhase::Began) {
        // When a finger goes down, up and down again in one frame, the held-back end belongs to
        // the first press and would otherwise end the second.
        std::erase_if(pendingEnds_, [&](const PendingEnd& p) { return p.fingerId == e.id; });
        // A finger has one entry; a Began for one already listed restarts it in place.
        if (it == touches_.end()) {
            touches_.push_back({e.id, px, Vector2(0.0f), TouchPhase::Began});
        } else {
            *it = {e.id, px, Vector2(0.0f), TouchPhase::Began};
        }
        return;
    }
    if (it == touches_.end()) return;  // a move or end for a touch that never began
    // Added before position changes, so several moves in one frame sum up: 100 to 110 to 125 gives
    // 25.
    it->deltaPosition += px - it->position;
    it->position = px;
    // A touch that began this frame reports Began until the frame ends, whatever moves follow.
    // A touch that ends in the frame it began (a tap on a trackpad) ends in the next one, so
    // whoever reads the frame sees the press and then the release.
    const bool moving = e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary;
    if (!moving && it->phase == TouchPhase::Began)
        pendingEnds_.push_back({e.id, e.phase});
    else if (!moving || it->phase != TouchPhase::Began)
        it->phase = e.phase;
}

void InputSystem::NoteDevice(const Event& e) {
    // A stick resting a little off centre is no player reaching for the pad.
    constexpr float kPadAxisIntent = 0.5f;
    switch (e.kind) {
        case Event::Kind::Touch: device_ = InputDevice::Touch; break;
        case Event::Kind::Key:
        case Event::Kind::MouseButton:
        case Event::Kind::Wheel:
        case Event::Kind::PadButton: device_ = InputDevice::Desktop; break;
        case Event::Kind::MouseMotion:
            if (e.b != Vector2(0.0f)) device_ = InputDevice::Desktop;
            break;
        case Event::Kind::PadAxis:
            // The magnitude decides: -0.6 counts, 0.3 does not.
            if (std::fabs(e.value) >= kPadAxisIntent) device_ = InputDevice::Desktop;
            break;
        // Both kinds of device have a back key; a named button is no device at all, but a script's or
        // a widget's press that either kind may stand behind.
        case Event::Kind::Back:
        case Event::Kind::Named: break;
    }
}

// The order matters: edges are cleared before events set new ones, and buttons and axes are worked
// out after all events are in. dt only drives the smoothing of keys axes.
void InputSystem::BeginFrame(float dt) {
    // Edges last one frame; ended touches leave after the frame that reported them.
    for (KeyState& k : keys_) k.down = k.up = false;
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.0f);
    }
    // Must follow the reset above, which would overwrite the phase. A tap within frame 1 thus
    // reads Began in frame 1 and Ended in frame 2, and is gone in frame 3.
    for (const PendingEnd& p : pendingEnds_)
        for (Touch& t : touches_)
            if (t.fingerId == p.fingerId) t.phase = p.phase;
    pendingEnds_.clear();
    mouseDelta_ = Vector2(0.0f);
    wheel_ = 0.0f;
    backDown_ = false;

    for (const Event& e : events_) {
        NoteDevice(e);
        switch (e.kind) {
            case Event::Kind::Key:
            case Event::Kind::MouseButton:
            case Event::Kind::PadButton:
            case Event::Kind::Named:
                ApplyKey(e);
                break;
            case Event::Kind::MouseMotion:
                // Flipped so that y grows upwards; mouseDelta_ keeps the device's direction and is
                // flipped when an axis reads it.
                mousePosition_ = {e.a.x, float(height_) - e.a.y};
                mouseDelta_ += e.b;
                // Finger 0 drags only while the press that put it down lasts.
                if (mouseAsTouch_ && touchFromMouse_) {
                    Event t{Event::Kind::Touch};
                    t.id = 0;
                    t.phase = TouchPhase::Moved;
                    // No flip here: e.a still counts from the top, as touch events do.
                    t.a = {e.a.x / float(width_), e.a.y / float(height_)};
                    ApplyTouch(t);
                }
                break;
            case Event::Kind::Wheel: wheel_ += e.value; break;
            case Event::Kind::Touch: ApplyTouch(e); break;
            case Event::Kind::PadAxis:
                // Kept until the next event, unlike the wheel and mouse deltas, so a stick held
                // still keeps its value.
                padAxes_[size_t(e.key)] = e.value;
                break;
            case Event::Kind::Back: backDown_ = true; break;
        }
    }
    events_.clear();

    for (Button& b : buttons_) {
        // Read before b.held is overwritten, since the edges below compare against it.
        const bool prev = b.held;
        bool held = false, anyDown = false, anyUp = false;
        for (const int source : b.sources) {
            const KeyState& k = keys_[size_t(source)];
            held |= k.held;
            anyDown |= k.down;
            anyUp |= k.up;
        }
        b.held = held;
        // A second source pressed while the button is already held gives no new down: if Space and
        // a pad button are both bound and Space is held, pressing the pad button changes nothing.
        b.down = anyDown && !prev;
        b.up = !held && (prev || anyDown);  // released, or tapped within the frame
    }

    // Gives 1, -1 or 0; opposite directions pressed together cancel out.
    const float dpadX = float(Held(dpadRight_)) - float(Held(dpadLeft_));
    const float dpadY = float(Held(dpadUp_)) - float(Held(dpadDown_));
    for (Axis& a : axes_) {
        switch (a.source) {
            case Axis::Source::Keys: {
                // Either key of a side is enough, and both sides together give raw 0, so value
                // falls back by gravity.
                const float pos = (Held(a.positive) || Held(a.altPositive)) ? 1.0f : 0.0f;
                const float neg = (Held(a.negative) || Held(a.altNegative)) ? 1.0f : 0.0f;
                a.raw = pos - neg;
                if (a.raw != 0.0f) {
                    // Snap drops the old direction at once: turning from -0.4 towards 1 restarts
                    // from 0.
                    if (a.snap && a.value * a.raw < 0.0f) a.value = 0.0f;
                    // With sensitivity 3 and dt 0.1, a press from rest moves value from 0 to 0.3
                    // in this step.
                    a.value = Math::MoveTowards(a.value, a.raw, a.sensitivity * dt);
                } else {
                    a.value = Math::MoveTowards(a.value, 0.0f, a.gravity * dt);
                }
                if (std::fabs(a.value) < a.dead) a.value = 0.0f;
                break;
            }
            case Axis::Source::Mouse: {
                float v = 0.0f;
                if (a.input == Axis::Input::MouseX)
                    v = mouseDelta_.x;
                else if (a.input == Axis::Input::MouseY)
                    v = -mouseDelta_.y;  // devices report down as positive
                else if (a.input == Axis::Input::Wheel)
                    v = wheel_;
                // No dt here: the delta is already the movement of one frame.
                a.raw = a.value = v * a.sensitivity;
                break;
            }
            case Axis::Source::Pad: {
                float v = 0.0f;
                if (a.input == Axis::Input::DpadX)
                    v = dpadX;
                else if (a.input == Axis::Input::DpadY)
                    v = dpadY;
                else if (a.padAxis >= 0)
                    v = padAxes_[size_t(a.padAxis)];
                // Values at or beyond dead pass unscaled: with dead 0.2, 0.19 reads 0 and 0.2
                // stays 0.2.
                if (std::fabs(v) < a.dead) v = 0.0f;
                // Pads are inverted here, which is why the step after the switch leaves them out.
                a.raw = a.value = a.invert ? -v : v;
                break;
            }
        }
        if (a.invert && a.source != Axis::Source::Pad) {
            a.raw = -a.raw;
            a.value = -a.value;
        }
    }
}

void InputSystem::ReportMissing(std::string_view name) const {
    // insert tells whether the name is new, so a lookup repeated every frame logs once.
    if (reported_.insert(std::string(name)).second)
        Log::Error("Input: \"", name, "\" is not in the input table (content/input.json); add it there");
}

void InputModule::PollInput() {
    // Uses the unscaled step, so keys axes move at the same pace whatever the game's time scale.
    system_.BeginFrame(World::Current().clock().unscaledDeltaTime);
}

namespace Input {
namespace {
const InputSystem& Sys() {
    // Callers have to test the pointer first, as the assert disappears in builds with NDEBUG.
    assert(Services().input && "no input system is running");
    return *Services().input;
}
}  // namespace
ButtonId FindButtonId(std::string_view name) {
    return Services().input ? Sys().FindButtonId(name) : ButtonId{};
}
AxisId FindAxisId(std::string_view name) {
    return Services().input ? Sys().FindAxisId(name) : AxisId{};
}
KeyId KeyIdOf(std::string_view keyName) {
    // Goes through the pointer and not Sys(), since interning needs a non-const system.
    return Services().input ? Services().input->KeyIdOf(keyName) : KeyId{};
}
bool GetButton(ButtonId id) {
    return Services().input && Sys().GetButton(id);
}
bool GetButtonDown(ButtonId id) {
    return Services().input && Sys().GetButtonDown(id);
}
bool GetButtonUp(ButtonId id) {
    return Services().input && Sys().GetButtonUp(id);
}
float GetAxis(AxisId id) {
    return Services().input ? Sys().GetAxis(id) : 0.0f;
}
float GetAxisRaw(AxisId id) {
    return Services().input ? Sys().GetAxisRaw(id) : 0.0f;
}
bool GetKey(KeyId id) {
    return Services().input && Sys().GetKey(id);
}
bool GetKeyDown(KeyId id) {
    return Services().input && Sys().GetKeyDown(id);
}
bool GetButton(std::string_view name) { return Services().input && Sys().GetButton(name); }
bool GetButtonDown(std::string_view name) { return Services().input && Sys().GetButtonDown(name); }
bool GetButtonUp(std::string_view name) { return Services().input && Sys().GetButtonUp(name); }
float GetAxis(std::string_view name) { return Services().input ? Sys().GetAxis(name) : 0.0f; }
float GetAxisRaw(std::string_view name) { return Services().input ? Sys().GetAxisRaw(name) : 0.0f; }
bool GetKey(std::string_view keyName) { return Services().input && Sys().GetKey(keyName); }
bool GetKeyDown(std::string_view keyName) { return Services().input && Sys().GetKeyDown(keyName); }
bool GetMouseButton(int button) { return Services().input && Sys().GetMouseButton(button); }
bool GetMouseButtonDown(int button) { return Services().input && Sys().GetMouseButtonDown(button); }
Vector2 mousePosition() { return Services().input ? Sys().mousePosition() : Vector2(0.0f); }
InputDevice DeviceInUse() { return Services().input ? Sys().deviceInUse() : InputDevice::Touch; }
int touchCount() { return Services().input ? Sys().touchCount() : 0; }
// Needs a running system and an index below touchCount(), which is 0 when there is none.
Touch GetTouch(int index) { return Sys().GetTouch(index); }
bool BackKeyDown() { return Services().input && Sys().backKeyDown(); }
// The fallback is a full size, so callers dividing by it do not meet zero.
Vector2 ScreenSize() { return Services().input ? Sys().ScreenSize() : Vector2(1280, 720); }
}  // namespace Input

}  // namespace engine
