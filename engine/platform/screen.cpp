// Screen: see screen.h.
#include "engine/platform/screen.h"

#include <algorithm>

#include "engine/core/services.h"

namespace engine::Screen {

static_assert(ScreenMetrics{}.width == kHeadlessWidth && ScreenMetrics{}.height == kHeadlessHeight &&
                  ScreenMetrics{}.sleepTimeout == kSystemSetting,
              "a fresh service table holds the headless screen and leaves sleep to the system");

int width() {
    return Services().screen.width;
}
int height() {
    return Services().screen.height;
}
float dpi() {
    return Services().screen.dpi;
}

void SetSize(int w, int h) {
    // A minimised window reports 0 x 0; layouts divide by the size, so keep at least one pixel.
    Services().screen.width = std::max(1, w);
    Services().screen.height = std::max(1, h);
}

void SetSleepTimeout(int timeout) {
    Services().screen.sleepTimeout = timeout;
}
int sleepTimeout() {
    return Services().screen.sleepTimeout;
}

void SetDpi(float value) {
    Services().screen.dpi = value > 0.0f ? value : 96.0f;
}

}  // namespace engine::Screen
