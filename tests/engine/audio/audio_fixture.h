// The audio tests' fixture: a headless engine with the audio module on its loopback device, a
// content folder the test writes its clips into, and the mix of the frames it runs, so a test can
// hear what played.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "tests/support/harness.h"

namespace audiotest {

constexpr int kRate = 48000;
constexpr int kFrameSamples = kRate / 60;  // one headless frame

// The bytes of a 16-bit PCM WAV file.
inline std::string EncodeWav(const std::vector<int16_t>& samples, int channels, int frequency) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(frequency));
    u32(static_cast<uint32_t>(frequency * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataBytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

// A sine tone, mono; `silentTail` seconds of silence follow it.
inline std::vector<int16_t> Tone(float hz, float seconds, float silentTail = 0.0f, int frequency = kRate) {
    const int sound = static_cast<int>(std::lround(seconds * frequency));
    const int total = sound + static_cast<int>(std::lround(silentTail * frequency));
    std::vector<int16_t> out(static_cast<size_t>(total), 0);
    for (int i = 0; i < sound; ++i)
        out[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * hz * i / frequency)));
    return out;
}

struct Levels {
    double left = 0.0, right = 0.0;
    double both() const { return std::sqrt((left * left + right * right) / 2.0); }
};

// RMS of each channel of an interleaved stereo mix.
inline Levels Measure(const std::vector<float>& mix) {
    Levels l;
    const size_t frames = mix.size() / 2;
    if (frames == 0) return l;
    for (size_t i = 0; i < frames; ++i) {
        l.left += double(mix[2 * i]) * mix[2 * i];
        l.right += double(mix[2 * i + 1]) * mix[2 * i + 1];
    }
    l.left = std::sqrt(l.left / frames);
    l.right = std::sqrt(l.right / frames);
    return l;
}

// Sign changes of the left channel: twice the frequency of a tone, per second of mix.
inline double CrossingsPerSecond(const std::vector<float>& mix) {
    int crossings = 0;
    for (size_t i = 2; i < mix.size(); i += 2)
        if ((mix[i - 2] < 0.0f) != (mix[i] < 0.0f)) ++crossings;
    return crossings / (double(mix.size() / 2) / kRate);
}

constexpr double kSilent = 1e-4;

inline std::filesystem::path MakeContentDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "cellstrike-audio-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
    return templ;
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest()
        : dir_(MakeContentDir()),
          harness_(test::HarnessOptions{.registerTypes = engine::RegisterAudioTypes, .contentDir = dir_}),
          audio_(engine::AudioSettings{.headless = true, .sampleRate = kRate}) {
        engine::AudioSystem::SetMasterVolume(1.0f);
        engine::AudioSystem::SetPaused(false);
        harness_.engine().AddModule(&audio_);
    }
    ~AudioTest() override {
        harness_.engine().RemoveModule(&audio_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes a clip into the content; returns its asset path.
    engine::AssetPath Clip(const std::string& name, const std::vector<int16_t>& samples, int channels = 1,
                           int frequency = kRate) {
        WriteFile(name, EncodeWav(samples, channels, frequency));
        return {name};
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A listener at the origin looking down +Z (so +X is on its right).
    engine::AudioListener* Listener(engine::Vector3 position = {0, 0, 0}, float yawDegrees = 0.0f) {
        auto* go = engine::GameObject::Create("Listener");
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles({0, yawDegrees, 0});
        return go->AddComponent<engine::AudioListener>();
    }

    engine::AudioSource* Source(const engine::AssetPath& clip, engine::Vector3 position = {0, 0, 0},
                                float spatialBlend = 0.0f) {
        auto* go = engine::GameObject::Create("Source");
        go->transform()->SetPosition(position);
        auto* s = go->AddComponent<engine::AudioSource>();
        s->clip = clip;
        s->spatialBlend = spatialBlend;
        return s;
    }

    // Runs `frames` engine frames and returns their mix.
    std::vector<float> Run(int frames) {
        std::vector<float> mix;
        for (int i = 0; i < frames; ++i) {
            harness_.Step(1);
            const auto last = audio_.LastMix();
            mix.insert(mix.end(), last.begin(), last.end());
        }
        return mix;
    }
    Levels Hear(int frames) { return Measure(Run(frames)); }

    std::filesystem::path dir_;
    test::Harness harness_;
    engine::AudioModule audio_;
};

}  // namespace audiotest
