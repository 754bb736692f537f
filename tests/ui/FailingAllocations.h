#pragma once
// The ui tests' own global operator new, which fails on demand to show where a
// failure goes: armed only around the call a test looks at, it throws
// std::bad_alloc for that many allocations.
#include <atomic>

extern std::atomic<int> FailingAllocations;
