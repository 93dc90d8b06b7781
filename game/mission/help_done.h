// HelpDone: marks a tutorial help panel with the half of the screen it teaches (`right` for the look
// half, otherwise the move half). It is data for designers and tools; nothing reads it at run time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class HelpDone : public engine::Behaviour {
    CS_TYPE(HelpDone)
public:
    bool right = false;
};

}  // namespace game
