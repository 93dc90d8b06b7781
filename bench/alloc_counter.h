// Counts heap allocations made by this process, so a benchmark can show a steady frame makes none.
// Linking alloc_counter.cpp replaces the global operator new/delete for the benchmark binary only.
#pragma once

#include <cstdint>

namespace bench {
int64_t AllocationCount();
}
