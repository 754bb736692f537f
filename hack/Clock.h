/*
 * Reads the monotonic clock, which setting the system time does not move.
 */
#pragma once
#include <time.h>

#include <cstdint>

inline int64_t NowMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
