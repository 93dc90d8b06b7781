// A colour channel in [0, 1] as the 8-bit value textures and vertex colours store; shared by the
// texture pixels, the overlay canvas and the particle vertices so they round alike.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/math/math.h"

namespace engine::detail {

inline uint8_t ChannelByte(float v) {
    return static_cast<uint8_t>(std::lround(Math::Clamp01(v) * 255.0f));
}

}  // namespace engine::detail
