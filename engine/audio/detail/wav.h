// WAV decoding: RIFF WAVE files of 16-bit PCM, mono or stereo, as the content ships them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

struct WavData {
    int channels = 0;
    int frequency = 0;
    std::vector<int16_t> samples;  // interleaved
};

// False, with `error` saying what is wrong in words a content author can act on, when `bytes` is not
// a WAV file this engine plays.
bool ParseWav(std::string_view bytes, WavData& out, std::string& error);

}  // namespace engine::detail
