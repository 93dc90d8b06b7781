// WAV decoding: walks the RIFF chunks, checks the format chunk and copies the samples out.
#include "engine/audio/detail/wav.h"

#include <cstring>

namespace engine::detail {

namespace {

// Turns the bytes of a WAV file into interleaved 16-bit samples. The chunk walk notes where the
// "fmt " and "data" bodies lie, and the checks after it decide whether they can be played. The two
// readers put little-endian numbers together byte by byte, so the machine's byte order and
// alignment do not matter; they check no bounds, so the caller must know the range is there. `out`
// is written once the last check has passed, so a refused file leaves it as it was.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// The cast back to 16 bits is needed because the shift works on int: the bytes 44 AC (hex) read as
// 0xAC44, which is 44100.
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxFrequency = 384000;

}  // namespace

bool ParseWav(std::string_view bytes, WavData& out, std::string& error) {
    if (bytes.size() < 12) {
        error = "too short to be a WAV file (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return false;
    }

    std::string_view fmt, data;
    bool haveFmt = false, haveData = false;
    size_t at = 12;
    // A chunk header takes 8 bytes; fewer bytes than that at the end are ignored, not refused.
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        // Kept in 64 bits so that `body + size` cannot wrap around where size_t has only 32.
        const uint64_t size = U32(bytes, at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) {
            error = "the \"" + std::string(id) + "\" chunk is cut short (" +
                    std::to_string(bytes.size() - body) + " of " + std::to_string(size) + " bytes)";
            return false;
        }
        if (id == "fmt ") {
            fmt = bytes.substr(body, size);
            haveFmt = true;
        } else if (id == "data") {
            data = bytes.substr(body, size);
            haveData = true;
        }
        // A 5-byte body at 20 ends at 25, so the next header is at 26. When the last padding byte
        // is missing, `at` lands one past the end and the loop stops.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFmt) {
        error = "no \"fmt \" chunk";
        return false;
    }
    if (fmt.size() < 16) {
        error = "the \"fmt \" chunk is " + std::to_string(fmt.size()) + " bytes (at least 16 expected)";
        return false;
    }

    uint16_t format = U16(fmt, 0);
    // The GUID starts with the plain format code, so 26 bytes must be there to read it. A shorter
    // chunk keeps 0xFFFE and is refused below.
    if (format == kFormatExtensible && fmt.size() >= 26) format = U16(fmt, 24);  // the sub-format GUID
    const int channels = U16(fmt, 2);
    const uint32_t frequency = U32(fmt, 4);
    const int blockAlign = U16(fmt, 12);
    const int bits = U16(fmt, 14);
    if (format == kFormatFloat) {
        error = "floating-point samples (16-bit PCM expected)";
        return false;
    }
    if (format != kFormatPcm) {
        error = "compressed samples, format " + std::to_string(format) + " (16-bit PCM expected)";
        return false;
    }
    if (bits != 16) {
        error = std::to_string(bits) + "-bit samples (16-bit PCM expected)";
        return false;
    }
    if (channels != 1 && channels != 2) {
        error = std::to_string(channels) + " channels (mono or stereo expected)";
        return false;
    }
    if (frequency == 0 || frequency > kMaxFrequency) {
        error = "a sample rate of " + std::to_string(frequency) + " Hz";
        return false;
    }
    // Channels are 1 or 2 by now, so passing this also means the division below is by 2 or 4, not
    // by zero.
    if (blockAlign != channels * 2) {
        error = "a block size of " + std::to_string(blockAlign) + " bytes for " + std::to_string(channels) +
                " 16-bit channels";
        return false;
    }
    if (!haveData) {
        error = "no \"data\" chunk";
        return false;
    }
    const size_t frames =
        data.size() / static_cast<size_t>(blockAlign);  // a trailing partial frame is dropped
    if (frames == 0) {
        error = "no samples";
        return false;
    }

    out.channels = channels;
    out.frequency = static_cast<int>(frequency);
    out.samples.resize(frames * static_cast<size_t>(channels));
    // The cast restores the sign: 0xFFFF becomes -1.
    for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(U16(data, i * 2));
    return true;
}

}  // namespace engine::detail
