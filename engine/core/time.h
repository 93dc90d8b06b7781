// Time: what the running frame knows about time. Frame time is scaled by the time scale (0 freezes
// game time, delayed calls, routines and physics); unscaled time and the audio clock are not.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct Clock {
    float deltaTime = 0.0f;          // scaled; inside physics steps, the step length
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;               // scaled seconds since start
    double unscaledTime = 0.0;
    float fixedDeltaTime = 0.02f;    // scaled physics step length
    double fixedTime = 0.0;
    float timeScale = 1.0f;
    float maximumDeltaTime = 0.3333f;  // a long stall never runs more physics than this
    int64_t frameCount = 0;
    bool inFixedStep = false;
    double audioTime = 0.0;
    // The audio module drives the audio clock when it runs; otherwise it follows unscaled time.
    std::function<double()> audioClock;
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
double timeAsDouble();
float unscaledTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float timeScale();
void SetTimeScale(float scale);
int64_t frameCount();
// Seconds since the engine started, unaffected by the time scale.
float realtimeSinceStartup();
double audioTime();
Clock& Current();
}  // namespace Time

}  // namespace engine
