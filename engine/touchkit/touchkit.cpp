// Touch kit: finger ownership, the controls' response, and the lookup by name.
#include "engine/touchkit/touchkit.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/services.h"
#include "engine/input/input.h"

namespace engine {

namespace {
// Shares fingers and the captured mouse out among the on-screen controls and answers reads of
// their axes. Controls join this state when enabled, and PollInput() calls Process() on them in
// that order. Process() follows the finger a control owns, takes a newly begun one or reports that
// there is none, and the hooks of Joystick and Touchpad turn that into two axes. Readers resolve a
// name to an id and pass it to GetAxis(). A claim has to be made before a control takes the touch,
// since it is checked only then.
struct TouchKitState {
    std::vector<TouchControl*> controls;  // enabled, in the order they were
    std::vector<TouchControl*> known;     // alive, enabled or not
    // Control names by id, and whether a read of that name found nothing and said so.
    std::vector<std::string> names;
    std::vector<bool> reported;
    std::unordered_set<int> claimed;
    bool mouseCaptured = false;
};
TouchKitState& State() {
    return ServiceState<TouchKitState>(Services().touchkit);
}
constexpr float kReferenceHeight = 720.0f;
}  // namespace

CS_DEFINE_TYPE(TouchControl, Behaviour)
void TouchControl::Reflect(TypeBuilder<TouchControl>& t) {
    t.Field("controlName", &TouchControl::controlName)
        .Field("zone", &TouchControl::zone)
        .Field("horizontal", &TouchControl::horizontal)
        .Field("vertical", &TouchControl::vertical);
}

CS_DEFINE_TYPE(Joystick, TouchControl)
void Joystick::Reflect(TypeBuilder<Joystick>& t) {
    t.Field("radius", &Joystick::radius)
        .Field("keyboardAxes", &Joystick::keyboardAxes)
        .Method("ResetJoystick", &Joystick::ResetJoystick);
}

CS_DEFINE_TYPE(Touchpad, TouchControl)
void Touchpad::Reflect(TypeBuilder<Touchpad>& t) {
    t.Field("sensitivity", &Touchpad::sensitivity).Field("mouseLook", &Touchpad::mouseLook);
}

CS_DEFINE_TYPE(GunSwipe, Touchpad)
void GunSwipe::Reflect(TypeBuilder<GunSwipe>&) {}

TouchControl::~TouchControl() {
    Forget();
}

void TouchControl::OnEnable() {
    // The id is taken from the name at this moment, so a controlName changed later counts from the
    // next enable.
    id_ = TouchKit::FindControlId(controlName);
    State().controls.push_back(this);
    // A disabled control stays in `known`, which is how GetAxis() tells a sleeping control from a
    // missing one; the flag prevents a second entry.
    if (!known_) State().known.push_back(this);
    known_ = true;
}

void TouchControl::OnDisable() {
    std::erase(State().controls, this);
    finger_ = -1;
    horizontal = vertical = 0.0f;
}

void TouchControl::OnDestroy() {
    Forget();
}

// Runs from both OnDestroy() and the destructor, so it has to bear being called twice. Without it
// the lists would keep a pointer to a dead control.
void TouchControl::Forget() {
    std::erase(State().controls, this);
    if (known_) std::erase(State().known, this);
    known_ = false;
}

float TouchControl::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") return horizontal;
    if (axis == "Vertical") return vertical;
    return 0.0f;
}

bool TouchControl::InZone(const Vector2& p) const {
    const Vector2 screen = Input::ScreenSize();
    // Bounds are inclusive, so a shared edge belongs to both zones. On a 1280x720 screen the point
    // (576, 300) has x = 0.45 and lies in the default zones of Joystick and Touchpad; the one
    // enabled first gets the finger.
    const float x = p.x / screen.x, y = p.y / screen.y;
    return x >= zone.x && x <= zone.z && y >= zone.y && y <= zone.w;
}

void TouchControl::Process(float dt) {
    const int count = Input::touchCount();
    // A held finger is followed wherever it goes; zone and claims count only when a touch begins.
    if (finger_ >= 0) {
        for (int i = 0; i < count; ++i) {
            const Touch t = Input::GetTouch(i);
            if (t.fingerId != finger_) continue;
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                finger_ = -1;
                OnFingerUp();
            } else {
                OnFingerMove(t.position, t.deltaPosition, dt);
            }
            return;
        }
        finger_ = -1;  // the finger vanished without an end
        // No return here, so a touch that begins in this same frame can still be taken.
        OnFingerUp();
    }
    for (int i = 0; i < count; ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase != TouchPhase::Began || TouchKit::IsClaimed(t.fingerId) || !InZone(t.position)) continue;
        const std::vector<TouchControl*>& controls = State().controls;
        // Zones may overlap, as GunSwipe's does with both others; without this check one finger
        // would drive two controls.
        const bool taken = std::any_of(controls.begin(), controls.end(),
                                       [&](const TouchControl* c) { return c->finger_ == t.fingerId; });
        if (taken) continue;
        finger_ = t.fingerId;
        OnFingerDown(t.position);
        return;
    }
    OnNoFinger(dt);
}

// ---------------------------------------------------------------------------------------------

void Joystick::OnEnable() {
    TouchControl::OnEnable();
    // The axis ids are looked up only if the flag is already set when the control is enabled.
    if (keyboardAxes) {
        horizontalAxis_ = Input::FindAxisId("Horizontal");
        verticalAxis_ = Input::FindAxisId("Vertical");
    }
}

void Joystick::ResetJoystick() {
    horizontal = vertical = 0.0f;
    // A thumb still resting on the screen is past its Began phase, so it has to lift and touch
    // again to move the stick. With keyboardAxes on, held keys set the axes again at the next
    // poll.
    finger_ = -1;
}

void Joystick::OnFingerDown(const Vector2& pixels) {
    origin_ = pixels;
    horizontal = vertical = 0.0f;
}

void Joystick::OnFingerMove(const Vector2& pixels, const Vector2&, float) {
    // With the default radius on a 720-pixel-high screen r is 86.4, so a drag of 43.2 to the right
    // reads 0.5. Longer drags are cut to length 1 and keep their direction. The lower limit of 1
    // prevents a division by zero.
    const float r = std::max(1.0f, radius * Input::ScreenSize().y);
    Vector2 d = (pixels - origin_) / r;
    const float len = glm::length(d);
    if (len > 1.0f) d /= len;
    horizontal = d.x;
    vertical = d.y;
}

void Joystick::OnNoFinger(float) {
    if (!keyboardAxes) {
        horizontal = vertical = 0.0f;
        return;
    }
    Vector2 d(Input::GetAxis(horizontalAxis_), Input::GetAxis(verticalAxis_));
    const float len = glm::length(d);
    if (len > 1.0f) d /= len;  // diagonals move no faster than straight lines
    horizontal = d.x;
    vertical = d.y;
}

// ---------------------------------------------------------------------------------------------

void Touchpad::OnEnable() {
    TouchControl::OnEnable();
    if (mouseLook) {
        mouseX_ = Input::FindAxisId("Mouse X");
        mouseY_ = Input::FindAxisId("Mouse Y");
    }
}

void Touchpad::OnFingerMove(const Vector2&, const Vector2& delta, float) {
    // At the default sensitivity a 1440-pixel-high screen gives a scale of 0.06, so a drag of 10
    // pixels reads 0.6, the same as 5 pixels at 720.
    const float scale = sensitivity * kReferenceHeight / std::max(1.0f, Input::ScreenSize().y);
    horizontal = delta.x * scale;
    vertical = delta.y * scale;
}

void Touchpad::OnNoFinger(float) {
    if (mouseLook && TouchKit::MouseCaptured()) {
        // Mouse motion is taken as the input table gives it; `sensitivity` applies to fingers
        // only.
        horizontal = Input::GetAxisRaw(mouseX_);
        vertical = Input::GetAxisRaw(mouseY_);
    } else {
        horizontal = vertical = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------

namespace TouchKit {

// An unseen name is added, so a reader may ask before its control exists. Names are only appended,
// and an id is an index into them, so it holds as long as this state does. `reported` has to grow
// in step.
TouchControlId FindControlId(std::string_view control) {
    TouchKitState& state = State();
    for (size_t i = 0; i < state.names.size(); ++i)
        if (state.names[i] == control) return {static_cast<int>(i)};
    state.names.emplace_back(control);
    state.reported.push_back(false);
    return {static_cast<int>(state.names.size() - 1)};
}

TouchControl* Find(TouchControlId control) {
    for (TouchControl* c : State().controls)
        if (c->id().index == control.index) return c;
    return nullptr;
}

float GetAxis(TouchControlId control, TouchAxis axis) {
    if (!control.valid()) return 0.0f;
    if (TouchControl* c = Find(control)) return c->GetAxis(axis);
    // Switched off with its HUD (a pause, a panel): at rest, and nothing wrong.
    TouchKitState& state = State();
    const bool sleeping = std::any_of(state.known.begin(), state.known.end(),
                                      [&](const TouchControl* c) { return c->id().index == control.index; });
    const size_t i = static_cast<size_t>(control.index);
    assert(i < state.names.size() && "a control id from before the services were reset");
    if (!sleeping && !state.reported[i]) {
        state.reported[i] = true;
        Log::Error("TouchKit: no live control named \"", state.names[i], "\"; its axes read 0");
    }
    return 0.0f;
}

TouchControl* Find(std::string_view control) {
    return Find(FindControlId(control));
}

float GetAxis(std::string_view control, std::string_view axis) {
    // An unknown axis name is looked up as horizontal and then discarded for 0, so a missing
    // control is still reported.
    const float value =
        GetAxis(FindControlId(control), axis == "Vertical" ? TouchAxis::Vertical : TouchAxis::Horizontal);
    return axis == "Horizontal" || axis == "Vertical" ? value : 0.0f;
}

void ClaimTouch(int fingerId) {
    State().claimed.insert(fingerId);
}
bool IsClaimed(int fingerId) {
    return State().claimed.count(fingerId) > 0;
}
void SetMouseCaptured(bool captured) {
    State().mouseCaptured = captured;
}
bool MouseCaptured() {
    return State().mouseCaptured;
}

}  // namespace TouchKit

void TouchKitModule::PollInput() {
    const float dt = World::Current().clock().unscaledDeltaTime;
    std::vector<TouchControl*>& controls = State().controls;
    for (size_t i = 0; i < controls.size(); ++i) controls[i]->Process(dt);
    // A claim lasts as long as its finger.
    std::erase_if(State().claimed, [](int id) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            if (t.fingerId == id) return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        }
        // The finger is no longer among the touches. Its claim has to go too, or a later touch
        // with the same id would be ignored.
        return true;
    });
}

void RegisterTouchkitTypes() {
    RegisterType<TouchControl>();
    RegisterType<Joystick>();
    RegisterType<Touchpad>();
    RegisterType<GunSwipe>();
}

}  // namespace engine
