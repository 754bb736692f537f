#include "framework/system/Random.h"

#include "framework/system/Platform.h"

namespace {
// The colour generator: a 32-bit linear congruential generator; Random(n)
// scales its state into 0 ... n-1 with a multiply rather than a modulo.
uint32_t gRandSeed = 0;

// The position generator: xorshift64*, started from a fixed seed.
uint64_t gPositionState = PositionSeed;
} // namespace

void Randomize() { gRandSeed = platform::ClockSeed(); }

void SetRandSeed(uint32_t seed) { gRandSeed = seed; }

int Random(int n)
{
    gRandSeed = gRandSeed * 0x08088405u + 1u;
    if (n <= 0) return 0;
    return int((uint64_t(gRandSeed) * uint64_t(n)) >> 32);
}

void SeedPositionRandom(uint64_t seed) { gPositionState = seed ? seed : PositionSeed; }

int32_t PositionRandom()
{
    gPositionState ^= gPositionState >> 12;
    gPositionState ^= gPositionState << 25;
    gPositionState ^= gPositionState >> 27;
    return int32_t((gPositionState * 0x2545F4914F6CDD1DULL) >> 33);
}
