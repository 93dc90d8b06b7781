// UI module registration.
#include "engine/ui/ui.h"
#include "engine/core/registry.h"

namespace engine {

void RegisterUiTypes() {
    RegisterType<Text>();
    RegisterType<Image>();
}

}  // namespace engine
