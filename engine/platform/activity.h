// Activity calls: the few requests the game makes of the running Android activity, by the names the
// activity knows them ("moveTaskToBack" sends the app to the background, "finish" closes it). The
// desktop has no activity: its backend logs the call and does nothing else, so a desktop run shows
// in its log what a phone would have done.
//
//   platform::CallActivity("moveTaskToBack");   // the exit dialog's "no": back to the home screen
#pragma once

#include <string_view>

namespace engine::platform {

class ActivityBackend {
public:
    virtual ~ActivityBackend() = default;
    virtual void Call(std::string_view method) = 0;
};

// The names the backends accept.
bool IsKnownActivityCall(std::string_view method);

// Calls `method` on the current activity. An unknown name is refused with a log line (false).
bool CallActivity(std::string_view method);

// Replaces the backend (the Android build, tests); null restores the desktop stub.
void SetActivityBackend(ActivityBackend* backend);

}  // namespace engine::platform
