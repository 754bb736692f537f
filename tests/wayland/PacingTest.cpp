#include "hack/Pacing.h"

#include <gtest/gtest.h>

#include <limits>

// A poll that wakes a little early finds nothing due and polls again with 0:
// the timeout rounds up, and a due time already reached waits not at all.
TEST(PollTimeoutMs, RoundsUpToWholeMillisecondsAndNeverWaitsPastDue)
{
    constexpr int64_t Now = 5000000;
    const struct {
        int64_t Due;
        int Expected;
    } cases[] = {
        {Now - 1500, 0}, // due in the past
        {Now, 0},        // due exactly now
        {Now + 1, 1},    // 1 microsecond ahead
        {Now + 1000, 1}, // 1000 microseconds ahead
        {Now + 1001, 2}, {Now + 10000000, 10000},
    };
    for (const auto& c : cases) EXPECT_EQ(PollTimeoutMs(c.Due, Now), c.Expected) << "due " << c.Due - Now;
}

TEST(PollTimeoutMs, AWakeUpBeyondIntsRangeWaitsTheLongestPollCan)
{
    EXPECT_EQ(PollTimeoutMs(std::numeric_limits<int64_t>::max(), 0), std::numeric_limits<int>::max());
}
