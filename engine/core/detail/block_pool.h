// BlockPool: size-classed free lists for blocks the engine makes and frees all the time (scene
// objects, routine frames), so that neither pays the general heap on every create and destroy.
#pragma once

#include <array>
#include <cstddef>
#include <new>

namespace engine::detail {

// Under AddressSanitizer every block comes from the heap, so a use after free is caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolBlocks = false;
#else
inline constexpr bool kPoolBlocks = true;
#endif

// Sizes up to Granule * Classes are rounded up to a multiple of Granule, each multiple a free list
// carved out of SlabBytes slabs in address order, so consecutive blocks are neighbours. Larger sizes
// go to the heap. Freed blocks go back to their list; slabs are never returned, so a block freed
// during static destruction still lands in live memory. One thread only.
template <std::size_t Granule, std::size_t Classes, std::size_t SlabBytes>
class BlockPool {
    static_assert(Granule >= sizeof(void*) && Granule % alignof(void*) == 0, "a free block holds a pointer");
    static_assert(SlabBytes >= Granule * Classes, "a slab must hold at least one block of each class");

public:
    void* Allocate(std::size_t size) {
        const std::size_t cls = ClassOf(size);
        if (cls == 0) return ::operator new(size);
        Block*& head = free_[cls - 1];
        if (!head) head = CarveSlab(cls * Granule);
        Block* b = head;
        head = b->next;
        return b;
    }

    void Free(void* p, std::size_t size) {
        const std::size_t cls = ClassOf(size);
        if (cls == 0) {
            ::operator delete(p);
            return;
        }
        auto* b = static_cast<Block*>(p);
        b->next = free_[cls - 1];
        free_[cls - 1] = b;
    }

private:
    struct Block {
        Block* next;
    };

    // The 1-based class of `size`, or 0 when it is not pooled.
    static std::size_t ClassOf(std::size_t size) {
        const std::size_t cls = (size + Granule - 1) / Granule;
        return kPoolBlocks && cls <= Classes ? cls : 0;
    }

    static Block* CarveSlab(std::size_t block) {
        auto* base = static_cast<std::byte*>(::operator new(SlabBytes));
        Block* head = nullptr;
        for (std::size_t i = SlabBytes / block; i-- > 0;) {
            auto* b = reinterpret_cast<Block*>(base + i * block);
            b->next = head;
            head = b;
        }
        return head;
    }

    std::array<Block*, Classes> free_{};
};

}  // namespace engine::detail
