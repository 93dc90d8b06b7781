// SoundGame: a headless game whose sound is mixed into the loopback device, so a test hears what the
// game played. It runs over a scratch content folder that the test fills with tones and prefabs, or
// over the build's real content. The shell and the pool tests share it.
//
//   soundtest::SoundGame game;
//   const engine::AssetPath a = game.Tone("a", 440.0f, 1.0f);
//   ASSERT_TRUE(game.h().LoadSceneText(...));
//   const soundtest::Heard heard = game.Listen(6);
//   EXPECT_NEAR(heard.hz, 440.0, 20.0);
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "game/register_types.h"
#include "tests/support/harness.h"

namespace soundtest {

constexpr int kRate = 48000;
// Below this RMS level the mix is silence.
constexpr double kSilent = 1e-4;

// What a stretch of the mix sounded like: its loudness per channel and, for a single tone, its pitch.
struct Heard {
    double left = 0.0, right = 0.0;
    double hz = 0.0;  // from the left channel's sign changes
    double level() const { return std::sqrt((left * left + right * right) / 2.0); }
    bool silent() const { return level() < kSilent; }
};

inline Heard Measure(const std::vector<float>& mix) {
    Heard h;
    const size_t frames = mix.size() / 2;
    if (frames == 0) return h;
    int crossings = 0;
    for (size_t i = 0; i < frames; ++i) {
        h.left += double(mix[2 * i]) * mix[2 * i];
        h.right += double(mix[2 * i + 1]) * mix[2 * i + 1];
        if (i > 0 && (mix[2 * i - 2] < 0.0f) != (mix[2 * i] < 0.0f)) ++crossings;
    }
    h.left = std::sqrt(h.left / double(frames));
    h.right = std::sqrt(h.right / double(frames));
    h.hz = crossings / 2.0 / (double(frames) / kRate);
    return h;
}

// The bytes of a mono 16-bit PCM WAV file holding a sine tone.
inline std::string ToneWav(float hz, float seconds) {
    const uint32_t count = static_cast<uint32_t>(std::lround(seconds * kRate));
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    out += "RIFF";
    u32(36 + count * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(count * 2);
    for (uint32_t i = 0; i < count; ++i)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * i / kRate)))));
    return out;
}

class SoundGame {
public:
    enum class ContentKind { Scratch, Build };

    explicit SoundGame(ContentKind kind = ContentKind::Scratch)
        : dir_(kind == ContentKind::Scratch ? MakeDir() : std::filesystem::path()),
          harness_(test::HarnessOptions{.registerTypes = game::RegisterGameTypes, .contentDir = dir_}),
          audio_(engine::AudioSettings{.headless = true, .sampleRate = kRate}) {
        engine::AudioSystem::SetMasterVolume(1.0f);
        engine::AudioSystem::SetPaused(false);
        harness_.engine().AddModule(&audio_);
    }
    ~SoundGame() {
        harness_.engine().RemoveModule(&audio_);
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    SoundGame(const SoundGame&) = delete;
    SoundGame& operator=(const SoundGame&) = delete;

    test::Harness& h() { return harness_; }
    engine::AudioModule& audio() { return audio_; }

    // Writes audio/NAME.wav, a tone, into the scratch content; returns its asset path.
    engine::AssetPath Tone(const std::string& name, float hz, float seconds) {
        const std::string path = "audio/" + name + ".wav";
        Write(path, ToneWav(hz, seconds));
        return {path};
    }
    // Writes prefabs/NAME.json into the scratch content.
    void Prefab(const std::string& name, const std::string& json) {
        Write("prefabs/" + name + ".json", json);
    }

    // Runs `frames` frames and returns what they sounded like.
    Heard Listen(int frames) {
        std::vector<float> mix;
        for (int i = 0; i < frames; ++i) {
            harness_.Step(1);
            const auto last = audio_.LastMix();
            mix.insert(mix.end(), last.begin(), last.end());
        }
        return Measure(mix);
    }

private:
    static std::filesystem::path MakeDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "cellstrike-sound-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
        return templ;
    }
    void Write(const std::string& path, const std::string& bytes) {
        EXPECT_FALSE(dir_.empty()) << "only the scratch content can be written to";
        const std::filesystem::path file = dir_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;
    test::Harness harness_;
    engine::AudioModule audio_;
};

}  // namespace soundtest
