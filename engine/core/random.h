// Random: the engine's seeded generator. All game randomness comes from here so a headless run with
// the same seed and input repeats bit for bit.
#pragma once

#include <cstdint>

namespace engine {

// xoshiro128** with a splitmix64 seeding; small, fast and the same on every platform.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    float Value();                        // [0, 1)
    float Range(float min, float max);    // [min, max)
    int Range(int min, int maxExclusive); // [min, max), min when the range is empty

private:
    uint32_t s_[4];
};

namespace Random {
void InitState(uint64_t seed);
float value();
float Range(float min, float max);
int Range(int min, int maxExclusive);
RandomGenerator& Generator();
}  // namespace Random

}  // namespace engine
