// Touch kit: the on-screen controls read by name — for now the movement joystick, whose two axes
// the input mapping reads and which the mission resets to rest when play is paused or resumed.
// The touch handling that moves the stick comes with engine/input. Needs: engine/core.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class Joystick : public Behaviour {
    CS_TYPE(Joystick)
public:
    // The name the input mapping asks for ("Joystick").
    std::string controlName = "Joystick";
    // Stick deflection, each in [-1, 1]; 0 at rest.
    float horizontal = 0.0f;
    float vertical = 0.0f;

    // Lets go of the stick: both axes back to rest, so no movement carries over a pause.
    void ResetJoystick();
    // "Horizontal" or "Vertical"; any other name reads 0.
    float GetAxis(std::string_view axis) const;
};

// Adds the touch kit types to the type registry.
void RegisterTouchkitTypes();

}  // namespace engine
