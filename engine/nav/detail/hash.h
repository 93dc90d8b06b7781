// A streaming 64-bit hash for the navigation cache: keys a baked mesh by its input (geometry and
// settings) and checks a cache file's payload. Not cryptographic: it tells a changed level or a torn
// file from the one that was written, which is all the cache needs. Eight bytes at a time, so
// hashing a level's vertices or a mesh file stays well under a millisecond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::detail {

class Hash64 {
public:
    explicit Hash64(uint64_t seed = 0) : state_(seed ^ kPrime1) {}

    void Add(const void* data, size_t size) {
        auto* bytes = static_cast<const unsigned char*>(data);
        length_ += size;
        // Finish a word left over from the previous call first, so the result does not depend on
        // how the input was split between calls.
        while (pending_ > 0 && pending_ < 8 && size > 0) {
            tail_ |= static_cast<uint64_t>(*bytes++) << (8 * pending_++);
            --size;
        }
        if (pending_ == 8) {
            Mix(tail_);
            tail_ = 0;
            pending_ = 0;
        }
        for (; size >= 8; size -= 8, bytes += 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            Mix(word);
        }
        for (; size > 0; --size) tail_ |= static_cast<uint64_t>(*bytes++) << (8 * pending_++);
    }
    template <class T>
    void AddValue(const T& value) {
        Add(&value, sizeof(T));
    }

    uint64_t Finish() const {
        uint64_t h = state_;
        if (pending_ > 0) h = Step(h, tail_);
        h ^= length_;
        // The final avalanche of MurmurHash3: every input bit reaches every output bit.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }

private:
    static constexpr uint64_t kPrime1 = 0x9e3779b185ebca87ull;
    static constexpr uint64_t kPrime2 = 0xc2b2ae3d27d4eb4full;
    static uint64_t Rotl(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
    static uint64_t Step(uint64_t h, uint64_t word) {
        word *= kPrime2;
        word = Rotl(word, 31);
        word *= kPrime1;
        h ^= word;
        return Rotl(h, 27) * kPrime1 + 0x52dce729;
    }
    void Mix(uint64_t word) { state_ = Step(state_, word); }

    uint64_t state_;
    uint64_t tail_ = 0;
    uint64_t length_ = 0;
    int pending_ = 0;
};

}  // namespace engine::detail
