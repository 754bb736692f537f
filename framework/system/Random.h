#pragma once
// Two independent generators. The colour generator is re-seeded from the clock
// by Randomize; the position generator starts from a fixed seed when the
// process starts, so birth points repeat from run to run.
#include <cstdint>

// Seeds the colour generator from the high-resolution counter (or the tick
// count when there is none).
void Randomize();
// A uniform integer in 0 ... n-1 from the colour generator; 0 when n <= 0.
int Random(int n);

// A uniform integer in 0 ... 2^31-1 from the position generator.
int32_t PositionRandom();

// Only for tests: puts a generator back to a known state.
void SetRandSeed(uint32_t seed);
void SeedPositionRandom(uint64_t seed);
constexpr uint64_t PositionSeed = 0x5DEECE66DULL;
