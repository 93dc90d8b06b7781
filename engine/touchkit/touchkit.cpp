// Touch kit: finger ownership, the controls' response, and the lookup by name.
#include "engine/touchkit/touchkit.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"

namespace engine {

namespace {
std::vector<TouchControl*> gControls;  // enabled, in the order they were
std::vector<TouchControl*> gKnown;     // alive, enabled or not
// Control names by id, and whether a read of that name found nothing and said so.
std::vector<std::string> gNames;
std::vector<bool> gReported;
std::unordered_set<int> gClaimed;
bool gMouseCaptured = false;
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
    id_ = TouchKit::FindControlId(controlName);
    gControls.push_back(this);
    if (!known_) gKnown.push_back(this);
    known_ = true;
}

void TouchControl::OnDisable() {
    std::erase(gControls, this);
    finger_ = -1;
    horizontal = vertical = 0.0f;
}

void TouchControl::OnDestroy() {
    Forget();
}

void TouchControl::Forget() {
    std::erase(gControls, this);
    if (known_) std::erase(gKnown, this);
    known_ = false;
}

float TouchControl::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") return horizontal;
    if (axis == "Vertical") return vertical;
    return 0.0f;
}

bool TouchControl::InZone(const Vector2& p) const {
    const Vector2 screen = Input::ScreenSize();
    const float x = p.x / screen.x, y = p.y / screen.y;
    return x >= zone.x && x <= zone.z && y >= zone.y && y <= zone.w;
}

void TouchControl::Process(float dt) {
    const int count = Input::touchCount();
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
        OnFingerUp();
    }
    for (int i = 0; i < count; ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase != TouchPhase::Began || TouchKit::IsClaimed(t.fingerId) || !InZone(t.position)) continue;
        const bool taken = std::any_of(gControls.begin(), gControls.end(),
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
    if (keyboardAxes) {
        horizontalAxis_ = Input::FindAxisId("Horizontal");
        verticalAxis_ = Input::FindAxisId("Vertical");
    }
}

void Joystick::ResetJoystick() {
    horizontal = vertical = 0.0f;
    finger_ = -1;
}

void Joystick::OnFingerDown(const Vector2& pixels) {
    origin_ = pixels;
    horizontal = vertical = 0.0f;
}

void Joystick::OnFingerMove(const Vector2& pixels, const Vector2&, float) {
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
    const float scale = sensitivity * kReferenceHeight / std::max(1.0f, Input::ScreenSize().y);
    horizontal = delta.x * scale;
    vertical = delta.y * scale;
}

void Touchpad::OnNoFinger(float) {
    if (mouseLook && TouchKit::MouseCaptured()) {
        horizontal = Input::GetAxisRaw(mouseX_);
        vertical = Input::GetAxisRaw(mouseY_);
    } else {
        horizontal = vertical = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------

namespace TouchKit {

TouchControlId FindControlId(std::string_view control) {
    for (size_t i = 0; i < gNames.size(); ++i)
        if (gNames[i] == control) return {static_cast<int>(i)};
    gNames.emplace_back(control);
    gReported.push_back(false);
    return {static_cast<int>(gNames.size() - 1)};
}

TouchControl* Find(TouchControlId control) {
    for (TouchControl* c : gControls)
        if (c->id().index == control.index) return c;
    return nullptr;
}

float GetAxis(TouchControlId control, TouchAxis axis) {
    if (!control.valid()) return 0.0f;
    if (TouchControl* c = Find(control)) return c->GetAxis(axis);
    // Switched off with its HUD (a pause, a panel): at rest, and nothing wrong.
    const bool sleeping = std::any_of(gKnown.begin(), gKnown.end(),
                                      [&](const TouchControl* c) { return c->id().index == control.index; });
    const size_t i = static_cast<size_t>(control.index);
    if (!sleeping && !gReported[i]) {
        gReported[i] = true;
        Log::Error("TouchKit: no live control named \"", gNames[i], "\"; its axes read 0");
    }
    return 0.0f;
}

TouchControl* Find(std::string_view control) {
    return Find(FindControlId(control));
}

float GetAxis(std::string_view control, std::string_view axis) {
    const float value =
        GetAxis(FindControlId(control), axis == "Vertical" ? TouchAxis::Vertical : TouchAxis::Horizontal);
    return axis == "Horizontal" || axis == "Vertical" ? value : 0.0f;
}

void ClaimTouch(int fingerId) { gClaimed.insert(fingerId); }
bool IsClaimed(int fingerId) { return gClaimed.count(fingerId) > 0; }
void SetMouseCaptured(bool captured) { gMouseCaptured = captured; }
bool MouseCaptured() { return gMouseCaptured; }

}  // namespace TouchKit

void TouchKitModule::PollInput() {
    const float dt = World::Current().clock().unscaledDeltaTime;
    for (size_t i = 0; i < gControls.size(); ++i) gControls[i]->Process(dt);
    // A claim lasts as long as its finger.
    std::erase_if(gClaimed, [](int id) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            if (t.fingerId == id) return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        }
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
