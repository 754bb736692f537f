#pragma once
// When a surface's next frame is due, and how often its frame rate is told.
#include <algorithm>
#include <cstdint>
#include <limits>

// The frame due at `due` was drawn at `now` and asks for `delay` before the
// next: a slow frame lowers the rate, and frames never pile up to catch up.
inline int64_t NextFrameDue(int64_t due, int64_t delay, int64_t now) { return std::max(due + delay, now); }

// poll's timeout for a wake-up due at `due` microseconds, seen at `now`:
// whole milliseconds rounded up, so that it never wakes before it is due and
// then spins; 0 once it is due or past.
inline int PollTimeoutMs(int64_t due, int64_t now)
{
    if (due <= now) return 0;
    // Rounded up without the overflow of adding 999 to a far due time.
    const int64_t milliseconds = (due - now - 1) / 1000 + 1;
    return int(std::min<int64_t>(milliseconds, std::numeric_limits<int>::max()));
}

// Frames shown, turned into a rate once a second (--fps).
class TFrameCounter {
public:
    explicit TFrameCounter(int64_t now) : Since(now) {}
    // One frame shown at `now`; true when a second has passed and Rate() has
    // just been worked out anew.
    bool Count(int64_t now)
    {
        ++Frames;
        if (now - Since < 1000000) return false;
        FRate = double(Frames) * 1e6 / double(now - Since);
        Frames = 0;
        Since = now;
        return true;
    }
    // Frames a second over the last second measured; 0 before the first.
    double Rate() const { return FRate; }

private:
    int64_t Since;
    int Frames = 0;
    double FRate = 0.0;
};
