// TouchDragControll and MoveObject: see touch_drag_controll.h.
#include "game/menus/touch_drag_controll.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/player/input_control.h"

namespace game {

namespace {
// The start point catches up with a moving finger at this rate, and with a resting one much slower.
constexpr float kFollowRate = 4.0f;
constexpr float kRestingFollowRate = 0.05f;
// Look per screen fraction of drag, and its bound either way.
constexpr float kDragGain = 10.0f;
// A gap of 0.4 of the screen already reaches this bound, since 0.4 * 10 = 4.
constexpr float kMaxLook = 4.0f;
// MoveObject's push per unit of the control's axis, per second.
constexpr float kPushForce = 1000.0f;
}  // namespace

CS_DEFINE_TYPE(TouchDragControll, engine::Behaviour)
void TouchDragControll::Reflect(engine::TypeBuilder<TouchDragControll>& t) {
    t.Field("X1", &TouchDragControll::X1)
        .Field("Y1", &TouchDragControll::Y1)
        .Field("X2", &TouchDragControll::X2)
        .Field("Y2", &TouchDragControll::Y2)
        .Field("offsetX", &TouchDragControll::offsetX)
        .Field("offsetY", &TouchDragControll::offsetY)
        .Field("Dragging", &TouchDragControll::Dragging);
}

void TouchDragControll::Start() {
    input_ = GetComponent<InputControl>();
}

void TouchDragControll::Update() {
    InputControl* input = input_.Get();
    if (!input) return;
    // Sent before the touches are read, so that a Moved touch in the same frame can still replace
    // the zero.
    if (!Dragging && input->mobileControls) input->lookMobile(engine::Vector2(0.0f));
    const float dt = engine::Time::deltaTime();
    // The start point closes a share of its gap on each frame: with dt 0.02 the share is 0.08, so
    // a gap of 0.1 shrinks to 0.092.
    X1 = engine::Math::Lerp(X1, X2, dt * kFollowRate);
    Y1 = engine::Math::Lerp(Y1, Y2, dt * kFollowRate);
    const int count = engine::Input::touchCount();
    // Also ends a drag whose touch was cancelled. The Dragging test above has already run, so the
    // zero look goes out on the next frame.
    if (count == 0) Dragging = false;
    const engine::Vector2 screen = engine::Input::ScreenSize();
    // Halved as an integer: a width of 1081 gives 540, and a touch at exactly 540 still belongs to
    // the left half.
    const float half = static_cast<float>(static_cast<int>(screen.x) / 2);
    for (int i = 0; i < count; ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        if (touch.position.x <= half) continue;
        const float x = touch.position.x / screen.x, y = touch.position.y / screen.y;
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                Dragging = true;
                // Both points start together, so a new touch begins with no gap and the look
                // cannot jump from the place of the last drag.
                X1 = X2 = x;
                Y1 = Y2 = y;
                break;
            case engine::TouchPhase::Moved:
                Dragging = true;
                X2 = x;
                Y2 = y;
                // From 0.5 to 0.6 the look is 0.1 * 10 = 1; a gap of 0.5 would give 5 and is held
                // at 4.
                offsetX = std::clamp((X2 - X1) * kDragGain, -kMaxLook, kMaxLook);
                offsetY = std::clamp((Y2 - Y1) * kDragGain, -kMaxLook, kMaxLook);
                input->lookMobile(engine::Vector2(offsetX, offsetY));
                break;
            case engine::TouchPhase::Stationary:
                X1 = engine::Math::Lerp(X1, X2, dt * kRestingFollowRate);
                Y1 = engine::Math::Lerp(Y1, Y2, dt * kRestingFollowRate);
                break;
            case engine::TouchPhase::Ended:
                Dragging = false;
                // With all four equal, the catch-up above has no gap to close until a new touch
                // sets them.
                X1 = Y1 = X2 = Y2 = 0.0f;
                input->lookMobile(engine::Vector2(0.0f));
                break;
            case engine::TouchPhase::Canceled:
                break;  // a cancelled touch leaves the drag as it was
        }
    }
}

CS_DEFINE_TYPE(MoveObject, engine::Behaviour)
void MoveObject::Reflect(engine::TypeBuilder<MoveObject>&) {}

void MoveObject::Move(const engine::Vector2& axis) {
    // The control's second axis becomes z, so the push has no vertical part: axis (0, 1) in a
    // frame of 0.02 s gives (0, 0, 20). Without a Rigidbody nothing happens.
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->AddForce(engine::Vector3(axis.x, 0.0f, axis.y) * engine::Time::deltaTime() * kPushForce);
}

}  // namespace game
