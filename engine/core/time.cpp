// Time: the static view of the running World's clock.
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine::Time {

// Reads and sets the current World's clock directly, keeping no state here. While a fixed step
// runs, deltaTime() and time() switch to the fixed-step values; the other readers do not.
Clock& Current() { return World::Current().clock(); }
float deltaTime() {
    const Clock& c = Current();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float unscaledDeltaTime() { return Current().unscaledDeltaTime; }
float time() {
    const Clock& c = Current();
    return static_cast<float>(c.inFixedStep ? c.fixedTime : c.time);
}
// Stays on frame time even inside a fixed step, unlike time().
double timeAsDouble() { return Current().time; }
float unscaledTime() { return static_cast<float>(Current().unscaledTime); }
float fixedDeltaTime() { return Current().fixedDeltaTime; }
void SetFixedDeltaTime(float seconds) {
    // Zero or a negative length is ignored and the old step stays.
    if (seconds > 0.0f) Current().fixedDeltaTime = seconds;
}
float timeScale() { return Current().timeScale; }
void SetTimeScale(float scale) { Current().timeScale = scale < 0.0f ? 0.0f : scale; }
int64_t frameCount() { return Current().frameCount; }
float realtimeSinceStartup() { return static_cast<float>(Current().unscaledTime); }
double audioTime() { return Current().audioTime; }

}  // namespace engine::Time
