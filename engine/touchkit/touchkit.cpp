// Touch kit module registration.
#include "engine/touchkit/touchkit.h"
#include "engine/core/registry.h"

namespace engine {

void RegisterTouchkitTypes() {
    RegisterType<Joystick>();
}

}  // namespace engine
