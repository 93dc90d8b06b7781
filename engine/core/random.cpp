// The engine's seeded random generator.
#include "engine/core/random.h"

#include "engine/core/services.h"

namespace engine {

namespace {
// Expands one 64-bit seed into four 32-bit state words and steps them to give a repeatable stream.
// NextU32 is the sole source of bits: the float and int draws scale its result. The free functions
// share the generator held by Services, so one caller's extra draw shifts what later callers get.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x), b = SplitMix64(x);
    // The mix is one-to-one and sees two different counters, so a and b are never both zero; an
    // all-zero state would yield zeros forever.
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t RandomGenerator::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

// Keeps 24 bits, which a float holds exactly, so the largest result stays below 1.
float RandomGenerator::Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint32_t span = static_cast<uint32_t>(maxExclusive - min);
    // Scales by the high half of a 64-bit product: with span 10, a draw of 0x80000000 gives 5.
    return min + static_cast<int>(static_cast<uint64_t>(NextU32()) * span >> 32);
}

namespace Random {
void InitState(uint64_t seed) {
    Services().random.Seed(seed);
}
float value() {
    return Services().random.Value();
}
float Range(float min, float max) {
    return Services().random.Range(min, max);
}
int Range(int min, int maxExclusive) {
    return Services().random.Range(min, maxExclusive);
}
RandomGenerator& Generator() {
    return Services().random;
}
}  // namespace Random

}  // namespace engine
