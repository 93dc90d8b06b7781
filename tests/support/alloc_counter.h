// Counts the heap allocations a test makes between a start and a stop, so a test can show that a
// path makes none. Linking alloc_counter.cpp replaces the global operator new/delete of that test
// binary only: add it to the SOURCES of the binary that needs it, never to the shared support library.
#pragma once

namespace test_support {

// Allocations are counted only while counting is on; the count runs on until it is reset.
void ResetAllocationCount();
void CountAllocations(bool on);
long AllocationCount();

}  // namespace test_support
