/*
 * Replaces the global operator new and delete with versions on malloc and free, and adds one to a
 * shared atomic total for each request made while a flag is on.
 */
#include "tests/support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

namespace test_support {

void ResetAllocationCount() {
    gAllocations = 0;
}

void CountAllocations(bool on) {
    gCounting = on;
}

long AllocationCount() {
    return gAllocations.load();
}

}  // namespace test_support

void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
