// Activity calls: see activity.h.
#include "engine/platform/activity.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/services.h"

namespace engine::platform {

namespace {

class DesktopActivity final : public ActivityBackend {
public:
    void Call(std::string_view method) override {
        Log::Info("activity call ", method, ": no Android activity on the desktop");
    }
};

ActivityBackend& Backend() {
    // The desktop's backend has no state: one shared instance serves every run.
    static DesktopActivity desktop;
    // Looked up on every call, so a backend set or cleared by SetActivityBackend counts from the
    // next call on.
    ActivityBackend* backend = Services().activity;
    return backend ? *backend : desktop;
}

// The warning in CallActivity spells these names out again, so change both together.
constexpr std::string_view kKnownCalls[] = {"moveTaskToBack", "finish"};

}  // namespace

bool IsKnownActivityCall(std::string_view method) {
    for (std::string_view known : kKnownCalls)
        if (method == known) return true;
    return false;
}

bool CallActivity(std::string_view method) {
    if (!IsKnownActivityCall(method)) {
        Log::Warning("activity call \"", method, "\" is not one of moveTaskToBack, finish");
        return false;
    }
    // Call returns nothing, so true means that the name was known and handed over, not that the
    // activity obeyed.
    Backend().Call(method);
    return true;
}

// Only the pointer is kept: the caller must keep the backend alive until it is replaced.
void SetActivityBackend(ActivityBackend* backend) {
    Services().activity = backend;
}

}  // namespace engine::platform
