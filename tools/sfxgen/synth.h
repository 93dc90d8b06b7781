// The synthesiser's building blocks: a seeded noise source, envelopes, oscillators, filters, a small
// reverb and the WAV writer. Everything works on float buffers at kSampleRate.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sfxgen/sfxgen.h"

namespace sfxgen {

constexpr float kPi = 3.14159265358979f;

// xorshift64*: the same name always gives the same noise.
class Rng {
public:
    explicit Rng(std::string_view seed);
    uint32_t Next();
    float Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float Signed() { return Uniform() * 2.0f - 1.0f; }
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint64_t state_;
};

// RBJ biquad; Set* may be called per sample for sweeps.
class Biquad {
public:
    void SetLowPass(float hz, float q = 0.707f);
    void SetHighPass(float hz, float q = 0.707f);
    void SetBandPass(float hz, float q);
    float Process(float x);

private:
    void Set(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

enum class Wave { Sine, Square, Saw, Triangle };
float Oscillator(Wave wave, float phase);  // phase in cycles

struct Sound {
    std::vector<float> samples;
    explicit Sound(float seconds) : samples(static_cast<size_t>(seconds * kSampleRate), 0.0f) {}
    size_t size() const { return samples.size(); }
    float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
    // Adds into sample `i`; a looping sound wraps what runs past its end to its start.
    void Add(long i, float v, bool wrap = false);
};

// A percussive envelope: linear attack, exponential decay to -60 dB in `decay` seconds.
inline float Perc(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-6.9f * (t - attack) / decay);
}

// Noise: white noise through a band (low-pass sweeping from lpStart to lpEnd, high-pass at hp).
struct NoiseShape {
    float start = 0.0f, length = 0.2f;
    float attack = 0.002f, decay = 0.1f;
    float level = 1.0f;
    float lpStart = 8000.0f, lpEnd = 8000.0f;
    float hp = 20.0f;
    float bandHz = 0.0f, bandQ = 1.0f;  // an extra band-pass when bandHz > 0
};
void AddNoise(Sound& s, Rng& rng, const NoiseShape& shape, bool wrap = false);

// A tone gliding exponentially from hzStart to hzEnd, with vibrato, through an optional low-pass.
struct ToneShape {
    float start = 0.0f, length = 0.2f;
    float attack = 0.005f, decay = 0.2f;
    float level = 1.0f;
    float hzStart = 440.0f, hzEnd = 440.0f;
    Wave wave = Wave::Sine;
    float vibratoHz = 0.0f, vibratoDepth = 0.0f;  // depth as a fraction of the pitch
    float lowPass = 0.0f;                         // off when 0
    float release = 0.0f;                         // sustain at full, then fall over this long
};
void AddTone(Sound& s, const ToneShape& shape, bool wrap = false);

// A voice: a buzzing glottal source through three formants, gliding from one vowel to another.
struct Vowel {
    float f1, f2, f3;
};
struct VoiceShape {
    float start = 0.0f, length = 0.4f;
    float attack = 0.03f, release = 0.15f;
    float level = 1.0f;
    float hzStart = 140.0f, hzEnd = 110.0f;
    Vowel from{800, 1150, 2900}, to{800, 1150, 2900};
    float breath = 0.15f;       // noise mixed into the source
    float jitter = 0.02f;       // pitch wander
    float ringHz = 0.0f;        // ring modulation, for voices that are not human
    float formantShift = 1.0f;  // scales the formants: small throats are higher
};
void AddVoice(Sound& s, Rng& rng, const VoiceShape& shape);

void Drive(Sound& s, float amount);  // tanh saturation
void Reverb(Sound& s, float mix, float roomSeconds);
void Crush(Sound& s, int holdSamples);  // sample-rate reduction, for electronic grit
// Folds the last `fade` seconds of a sound over its start and cuts them off: what ran on past the
// loop point blends into the beginning, so a loop of filtered noise has no seam.
void Seamless(Sound& s, float fade);
// Scales to `peak` and fades the last few milliseconds so no clip ends on a click.
void Finish(Sound& s, float peak, bool loop = false);

std::string EncodeWav(const Sound& s);

}  // namespace sfxgen
