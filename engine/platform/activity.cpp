// Activity calls: see activity.h.
#include "engine/platform/activity.h"

#include <string>

#include "engine/core/log.h"

namespace engine::platform {

namespace {

class DesktopActivity final : public ActivityBackend {
public:
    void Call(std::string_view method) override {
        Log::Info("activity call ", method, ": no Android activity on the desktop");
    }
};

DesktopActivity gDesktop;
ActivityBackend* gBackend = &gDesktop;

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
    gBackend->Call(method);
    return true;
}

void SetActivityBackend(ActivityBackend* backend) {
    gBackend = backend ? backend : &gDesktop;
}

}  // namespace engine::platform
