// TouchDragControll: turns a finger's drag on the right half of the screen into the look values of
// the input mapping on the same object. The drag is measured from a start point that follows the
// finger, so a finger held still slowly stops looking; a lifted finger stops at once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class InputControl;

class TouchDragControll : public engine::Behaviour {
    CS_TYPE(TouchDragControll)
public:
    // The drag's start and current point, in screen fractions.
    float X1 = 0.0f, Y1 = 0.0f, X2 = 0.0f, Y2 = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
    bool Dragging = false;

    void Start() override;
    void Update() override;

private:
    engine::Ref<InputControl> input_;
};

// MoveObject: pushes its object's physics body from a two-axis control (a joystick's axes).
class MoveObject : public engine::Behaviour {
    CS_TYPE(MoveObject)
public:
    void Move(const engine::Vector2& axis);
};

}  // namespace game
