// Joystick: the movement stick's axes and their reset.
#include "engine/core/reflect.h"
#include "engine/touchkit/touchkit.h"

namespace engine {

// Lists the stick's fields and its reset for reflection, zeroes both axes on reset, and reads an
// axis by its exact, case-sensitive name; a name other than the two gives 0.
CS_DEFINE_TYPE(Joystick, Behaviour)
void Joystick::Reflect(TypeBuilder<Joystick>& t) {
    t.Field("controlName", &Joystick::controlName)
        .Field("horizontal", &Joystick::horizontal)
        .Field("vertical", &Joystick::vertical)
        .Method("ResetJoystick", &Joystick::ResetJoystick);
}

void Joystick::ResetJoystick() {
    horizontal = 0.0f;
    vertical = 0.0f;
}

float Joystick::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") return horizontal;
    if (axis == "Vertical") return vertical;
    return 0.0f;
}

}  // namespace engine
