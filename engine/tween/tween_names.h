// The content names of the easing curves and loop kinds, so designers can pick a tween's feel on a
// component ("effectType": "OutExpo", "loopType": "PingPong").
#pragma once

#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"

namespace engine {

template <>
struct EnumNames<Ease> {
    static constexpr const char* names[] = {
        "Linear",    "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
        "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",
        "OutSine",   "InOutSine", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",    "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce", "InOutBounce"};
};

template <>
struct EnumNames<LoopType> {
    static constexpr const char* names[] = {"None", "Loop", "PingPong"};
};

}  // namespace engine
