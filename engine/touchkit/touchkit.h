// Touch kit: the on-screen controls the game reads by name — a virtual joystick ("Joystick"), a
// look touchpad ("Touchpad") and a swipe area ("GunSwipe") — each with the axes "Horizontal" and
// "Vertical". A control owns one finger at a time: the first touch that begins in its zone (a
// rectangle in screen fractions, origin bottom left) and that no button has claimed.
//
// On the desktop the same controls play with keyboard and mouse: the joystick also follows the
// "Horizontal" and "Vertical" axes of the input table (WASD and the arrows), and the touchpad the
// mouse's motion while the pointer is captured for looking. Controls are processed once per frame
// by the TouchKitModule, right after the input module folds the frame's events.
//
//   stick_ = TouchKit::FindControlId("Joystick");   // once, in Awake
//   const float move = TouchKit::GetAxis(stick_, TouchAxis::Vertical);
//   if (auto* stick = dynamic_cast<Joystick*>(TouchKit::Find("Joystick"))) stick->ResetJoystick();
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace engine {

// A control's name resolved once (see TouchKit::FindControlId), and its two axes.
struct TouchControlId {
    int index = -1;
    bool valid() const { return index >= 0; }
};
enum class TouchAxis { Horizontal, Vertical };

// What every control shares: its name, its zone, the finger it follows and its two axes.
class TouchControl : public Behaviour {
    CS_TYPE(TouchControl)
public:
    std::string controlName;
    Vector4 zone{0.0f, 0.0f, 1.0f, 1.0f};  // xMin, yMin, xMax, yMax in screen fractions
    float horizontal = 0.0f;
    float vertical = 0.0f;

    ~TouchControl() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    float GetAxis(std::string_view axis) const;
    float GetAxis(TouchAxis axis) const { return axis == TouchAxis::Horizontal ? horizontal : vertical; }
    bool HasFinger() const { return finger_ >= 0; }
    TouchControlId id() const { return id_; }
    // Called by the module each frame.
    void Process(float dt);

protected:
    virtual void OnFingerDown(const Vector2& /*pixels*/) {}
    virtual void OnFingerMove(const Vector2& /*pixels*/, const Vector2& /*deltaPixels*/, float /*dt*/) {}
    // A lifted finger leaves both axes at rest.
    virtual void OnFingerUp() { horizontal = vertical = 0.0f; }
    virtual void OnNoFinger(float /*dt*/) {}
    bool InZone(const Vector2& pixels) const;
    int finger_ = -1;

private:
    void Forget();
    TouchControlId id_;
    bool known_ = false;
};

// A virtual stick: deflection from where the finger came down, up to `radius` (a fraction of the
// screen height), read as -1..1 on each axis.
class Joystick : public TouchControl {
    CS_TYPE(Joystick)
public:
    Joystick() {
        controlName = "Joystick";
        zone = {0.0f, 0.0f, 0.45f, 0.6f};
    }
    float radius = 0.12f;
    bool keyboardAxes = true;  // "Horizontal"/"Vertical" of the input table drive it without a finger

    // Lets go of the stick: both axes back to rest, so no movement carries over a pause.
    void ResetJoystick();
    const Vector2& origin() const { return origin_; }
    void OnEnable() override;

protected:
    void OnFingerDown(const Vector2& pixels) override;
    void OnFingerMove(const Vector2& pixels, const Vector2& deltaPixels, float dt) override;
    void OnNoFinger(float dt) override;

private:
    Vector2 origin_{0.0f};
    AxisId horizontalAxis_, verticalAxis_;
};

// A look area: the finger's drag becomes the axes, `sensitivity` per pixel of drag in a frame
// (scaled to a 720-pixel-high screen so phones of every size feel the same).
class Touchpad : public TouchControl {
    CS_TYPE(Touchpad)
public:
    Touchpad() {
        controlName = "Touchpad";
        zone = {0.45f, 0.0f, 1.0f, 1.0f};
    }
    float sensitivity = 0.12f;
    bool mouseLook = true;  // the captured mouse's motion adds to the axes (desktop)
    void OnEnable() override;

protected:
    void OnFingerMove(const Vector2& pixels, const Vector2& deltaPixels, float dt) override;
    void OnNoFinger(float dt) override;

private:
    AxisId mouseX_, mouseY_;
};

// A swipe area: like the touchpad, the drag of the frame becomes the axes.
class GunSwipe : public Touchpad {
    CS_TYPE(GunSwipe)
public:
    GunSwipe() {
        controlName = "GunSwipe";
        zone = {0.0f, 0.2f, 1.0f, 0.8f};
        mouseLook = false;
    }
};

namespace TouchKit {
// The id of a control name, resolved once by whoever reads the control every frame.
TouchControlId FindControlId(std::string_view control);
// The axis of the live control `control`. A control switched off (hidden with its HUD) reads 0;
// one that is not there at all reads 0 and is reported once.
float GetAxis(TouchControlId control, TouchAxis axis);
TouchControl* Find(TouchControlId control);
// By name ("Horizontal" or "Vertical"): each call looks the name up.
float GetAxis(std::string_view control, std::string_view axis);
TouchControl* Find(std::string_view control);
// Buttons claim the fingers they take, so a press on a button is not also a look or move.
void ClaimTouch(int fingerId);
bool IsClaimed(int fingerId);
// The desktop captures the mouse for looking (the touchpad reads its motion only then).
void SetMouseCaptured(bool captured);
bool MouseCaptured();
}  // namespace TouchKit

class TouchKitModule final : public EngineModule {
public:
    void PollInput() override;
};

// Adds the touch kit types to the type registry.
void RegisterTouchkitTypes();

}  // namespace engine
