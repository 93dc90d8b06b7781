// Screen: see screen.h.
#include "engine/platform/screen.h"

#include <algorithm>

namespace engine::Screen {

namespace {
int gWidth = kHeadlessWidth;
int gHeight = kHeadlessHeight;
float gDpi = 96.0f;
int gSleepTimeout = kSystemSetting;
}  // namespace

int width() {
    return gWidth;
}
int height() {
    return gHeight;
}
float dpi() {
    return gDpi;
}

void SetSize(int w, int h) {
    // A minimised window reports 0 x 0; layouts divide by the size, so keep at least one pixel.
    gWidth = std::max(1, w);
    gHeight = std::max(1, h);
}

void SetSleepTimeout(int timeout) {
    gSleepTimeout = timeout;
}
int sleepTimeout() {
    return gSleepTimeout;
}

void SetDpi(float value) {
    gDpi = value > 0.0f ? value : 96.0f;
}

}  // namespace engine::Screen
