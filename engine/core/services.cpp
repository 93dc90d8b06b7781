// Services: see services.h.
#include "engine/core/services.h"

namespace engine {

namespace {
// The one piece of engine state at file scope: everything else hangs off it.
ServiceTable gServices;
}  // namespace

ServiceTable& Services() {
    return gServices;
}

void ResetServices() {
    gServices = ServiceTable{};
}

}  // namespace engine
