// The synthesiser's building blocks: see synth.h.
#include "tools/sfxgen/synth.h"

#include <algorithm>

namespace sfxgen {

// Builds clips by adding enveloped sources into a Sound's float buffer, then reshaping that buffer
// in place. AddNoise, AddTone and AddVoice compute one sample at a time, through filters that
// start fresh on each call, and hand it to Sound::Add, so layers mix by summing. Drive, Reverb,
// Crush and Seamless work on the whole buffer and so affect only what has been added by then.
// Finish sets the level, and EncodeWav packs the samples into bytes.
Rng::Rng(std::string_view seed) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // The cast keeps characters above 127 from being sign-extended where char is signed, which
    // would make the noise differ between platforms.
    for (char c : seed) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    // A zero state would stay zero through every shift and xor in Next.
    state_ = h ? h : 1;
}

uint32_t Rng::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 2685821657736338717ull) >> 32);
}

// Dividing by a0 here saves Process a division per sample. The history x1_ to y2_ is left alone,
// so a sweep can change coefficients without restarting the filter.
void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

namespace {
// Limits the cutoff to 10 to 9922.5 Hz, so 11000 becomes 9922.5. At 0 Hz or half the sample rate
// the sine in the Set functions would vanish, and the filter would ring without dying away.
float Omega(float hz) {
    return 2.0f * kPi * std::clamp(hz, 10.0f, kSampleRate * 0.45f) / kSampleRate;
}
}  // namespace

void Biquad::SetLowPass(float hz, float q) {
    const float w = Omega(hz), c = std::cos(w), a = std::sin(w) / (2 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::SetHighPass(float hz, float q) {
    const float w = Omega(hz), c = std::cos(w), a = std::sin(w) / (2 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::SetBandPass(float hz, float q) {
    const float w = Omega(hz), c = std::cos(w), a = std::sin(w) / (2 * q);
    Set(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

float Biquad::Process(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

float Oscillator(Wave wave, float phase) {
    // Keeps only the fraction of a cycle, also for negative phases: -0.25 becomes 0.75.
    const float p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0f * kPi * p);
        case Wave::Square:
            return p < 0.5f ? 1.0f : -1.0f;
        case Wave::Saw:
            return 2.0f * p - 1.0f;
        case Wave::Triangle:
            return 1.0f - 4.0f * std::fabs(p - 0.5f);
    }
    return 0.0f;
}

void Sound::Add(long i, float v, bool wrap) {
    const long n = static_cast<long>(samples.size());
    // The remainder takes the sign of i, hence the second step: with n = 100, -1 becomes 99 and
    // 105 becomes 5. Wrapping needs a non-empty sound, as n is the divisor.
    if (wrap) i = ((i % n) + n) % n;
    if (i >= 0 && i < n) samples[static_cast<size_t>(i)] += v;
}

void AddNoise(Sound& s, Rng& rng, const NoiseShape& n, bool wrap) {
    Biquad lp, hp, band;
    hp.SetHighPass(n.hp);
    if (n.bandHz > 0) band.SetBandPass(n.bandHz, n.bandQ);
    const long first = static_cast<long>(n.start * kSampleRate);
    const long count = static_cast<long>(n.length * kSampleRate);
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // The cutoff moves by equal ratios, so 7000 to 3000 passes about 4583 halfway; lpStart
        // must not be 0. Updating every 16 samples saves work, and i = 0 sets the filter before
        // its first use.
        if ((i & 15) == 0) lp.SetLowPass(n.lpStart * std::pow(n.lpEnd / n.lpStart, t / n.length));
        float v = hp.Process(lp.Process(rng.Signed()));
        if (n.bandHz > 0) v = band.Process(v);
        s.Add(first + i, v * n.level * Perc(t, n.attack, n.decay), wrap);
    }
}

void AddTone(Sound& s, const ToneShape& t, bool wrap) {
    Biquad lp;
    if (t.lowPass > 0) lp.SetLowPass(t.lowPass);
    const long first = static_cast<long>(t.start * kSampleRate);
    const long count = static_cast<long>(t.length * kSampleRate);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        const float time = static_cast<float>(i) / kSampleRate;
        float hz = t.hzStart * std::pow(t.hzEnd / t.hzStart, time / t.length);
        if (t.vibratoHz > 0) hz *= 1.0f + t.vibratoDepth * std::sin(2.0f * kPi * t.vibratoHz * time);
        // Summing the phase keeps the wave continuous while the pitch glides; multiplying the
        // current hz by time would give the wrong pitch.
        phase += hz / kSampleRate;
        float v = Oscillator(t.wave, static_cast<float>(phase));
        if (t.lowPass > 0) v = lp.Process(v);
        float env;
        // A release above 0 selects attack, hold and linear fall, and decay is then ignored. An
        // attack of 0 becomes a 0.1 ms ramp instead of a division by zero.
        if (t.release > 0) {
            env = std::min(1.0f, time / std::max(t.attack, 1e-4f));
            const float untilEnd = t.length - time;
            if (untilEnd < t.release) env *= untilEnd / t.release;
        } else {
            env = Perc(time, t.attack, t.decay);
        }
        s.Add(first + i, v * t.level * env, wrap);
    }
}

void AddVoice(Sound& s, Rng& rng, const VoiceShape& v) {
    Biquad formants[3];
    const float gains[3] = {1.0f, 0.6f, 0.3f};
    const long first = static_cast<long>(v.start * kSampleRate);
    const long count = static_cast<long>(v.length * kSampleRate);
    double phase = 0.0;
    float wander = 0.0f;
    for (long i = 0; i < count; ++i) {
        const float time = static_cast<float>(i) / kSampleRate;
        const float k = time / v.length;
        if ((i & 31) == 0) {
            const float f[3] = {v.from.f1 + (v.to.f1 - v.from.f1) * k, v.from.f2 + (v.to.f2 - v.from.f2) * k,
                                v.from.f3 + (v.to.f3 - v.from.f3) * k};
            for (int j = 0; j < 3; ++j) formants[j].SetBandPass(f[j] * v.formantShift, 6.0f + 2.0f * j);
            // Moves 5% of the way towards a new random target within 0.5 of zero, so wander drifts
            // slowly and stays in that range. A jitter of 0.02 shifts the pitch by at most 1%.
            wander += (rng.Signed() * 0.5f - wander) * 0.05f;
        }
        const float hz = v.hzStart * std::pow(v.hzEnd / v.hzStart, k) * (1.0f + v.jitter * wander);
        phase += hz / kSampleRate;
        const float p = static_cast<float>(phase - std::floor(phase));
        // A half-sine hump fills 60% of the cycle and the rest is flat. Doubling it averages about
        // 0.76, so subtracting 0.8 leaves the source nearly centred on zero.
        const float glottal =
            (p < 0.6f ? std::sin(kPi * p / 0.6f) : 0.0f) * 2.0f - 0.8f;  // a soft pulse train
        const float source = glottal * (1.0f - v.breath) + rng.Signed() * v.breath;
        float out = 0.0f;
        for (int j = 0; j < 3; ++j) out += formants[j].Process(source) * gains[j];
        if (v.ringHz > 0) out *= std::sin(2.0f * kPi * v.ringHz * time) * 0.7f + 0.3f;
        float env = std::min(1.0f, time / v.attack);
        if (v.length - time < v.release) env *= (v.length - time) / v.release;
        s.Add(first + i, out * v.level * env * 3.0f);
    }
}

void Drive(Sound& s, float amount) {
    for (float& x : s.samples) x = std::tanh(x * amount);
}

void Reverb(Sound& s, float mix, float roomSeconds) {
    // Four combs and two all-passes: enough of a room for tails, cheap enough for every clip.
    const float combTimes[4] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    const float allTimes[2] = {0.005f, 0.0017f};
    // The combs all read the dry samples, so their output gathers here until the end. Echoes past
    // the end of the sound are dropped, so a tail needs silence left for it.
    std::vector<float> wet(s.size(), 0.0f);
    for (float ct : combTimes) {
        const size_t d = static_cast<size_t>(ct * kSampleRate);
        // Feedback that drops an echo by 60 dB after roomSeconds: 0.0297 s in a 0.5 s room gives
        // about 0.66 per pass. roomSeconds must be above 0.
        const float g = std::pow(0.001f, ct / roomSeconds);
        std::vector<float> line(d, 0.0f);
        size_t at = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const float y = line[at];
            line[at] = s.samples[i] + y * g;
            at = (at + 1) % d;
            wet[i] += y * 0.25f;
        }
    }
    for (float at : allTimes) {
        const size_t d = static_cast<size_t>(at * kSampleRate);
        std::vector<float> line(d, 0.0f);
        size_t p = 0;
        for (float& x : wet) {
            const float y = line[p];
            line[p] = x + y * 0.5f;
            x = y - x * 0.5f;
            p = (p + 1) % d;
        }
    }
    for (size_t i = 0; i < s.size(); ++i) s.samples[i] += wet[i] * mix;
}

void Crush(Sound& s, int holdSamples) {
    float held = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        // Reading in place works because each block's first sample is read before it is
        // overwritten. holdSamples must be at least 1; 4 repeats every fourth sample.
        if (i % static_cast<size_t>(holdSamples) == 0) held = s.samples[i];
        s.samples[i] = held;
    }
}

void Seamless(Sound& s, float fade) {
    const size_t n = static_cast<size_t>(fade * kSampleRate);
    // The fade must not exceed the sound, or this unsigned subtraction wraps round. The clip gets
    // shorter: 2 s with a 0.5 s fade leaves 1.5 s. The new first sample is the old samples[keep],
    // which directly followed the new last one.
    const size_t keep = s.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / n;  // equal-power: noise keeps its level through the fold
        s.samples[i] = s.samples[i] * std::sqrt(k) + s.samples[keep + i] * std::sqrt(1.0f - k);
    }
    s.samples.resize(keep);
}

void Finish(Sound& s, float peak, bool loop) {
    float max = 0.0f;
    for (float x : s.samples) max = std::max(max, std::fabs(x));
    // A silent clip has no peak to divide by and stays as it is.
    if (max > 0.0f)
        for (float& x : s.samples) x *= peak / max;
    if (loop) return;  // a loop's end runs into its start
    const size_t fade = std::min(s.size(), static_cast<size_t>(0.004f * kSampleRate));
    for (size_t i = 0; i < fade; ++i) s.samples[s.size() - 1 - i] *= static_cast<float>(i) / fade;
}

std::string EncodeWav(const Sound& s) {
    std::string out;
    // Writing byte by byte, lowest first, gives WAV's little-endian order on any host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    out.reserve(44 + bytes);
    out += "RIFF";
    // Counts what follows this field: the other 36 header bytes plus the data. One second is 44100
    // data bytes, so 44136.
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    for (float x : s.samples) {
        // Clamping first keeps the value inside 16 bits, from -32767 to 32767, where a louder
        // sample would otherwise wrap to the opposite sign.
        const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

}  // namespace sfxgen
