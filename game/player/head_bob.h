// The walk cycle the two head bobs share: one sine period per step, paced by the stronger stick axis
// and wrapped every full turn.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace game::head_bob {

constexpr float kCycle = 2.0f * engine::Math::PI;

// The stronger stick axis: a half push steps at half pace.
inline float InputSpeed(float horizontal, float vertical) {
    return std::max(std::fabs(horizontal), std::fabs(vertical));
}

// How much of the bob shows: both axes together, at most all of it.
inline float TotalAxes(float horizontal, float vertical) {
    return engine::Math::Clamp01(std::fabs(horizontal) + std::fabs(vertical));
}

// Moves `timer` on by `step`; true when that completes a cycle (the timer is wrapped back).
inline bool Advance(float& timer, float step) {
    timer += step;
    if (!(timer > kCycle)) return false;
    timer -= kCycle;
    return true;
}

}  // namespace game::head_bob
