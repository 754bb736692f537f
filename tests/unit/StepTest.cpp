#include <cmath>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "engine/Step.h"

namespace {
// Reports the first heading where the fast answer and the plain one differ.
void ExpectSame(double angle, int& mismatches)
{
    const TStep fast = StepFor(angle);
    const TStep plain = StepReference(angle);
    if ((fast.dx != plain.dx || fast.dy != plain.dy) && mismatches++ == 0)
        ADD_FAILURE() << "heading " << angle << ": table (" << fast.dx << "," << fast.dy << ") plain (" << plain.dx
                      << "," << plain.dy << ")";
}
} // namespace

TEST(Step, TableAgreesWithTheTruncatedCosineAndSine)
{
    int mismatches = 0;
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> turn(-7.0, 7.0), wide(-2e5, 2e5);
    for (int i = 0; i < 2000000; ++i) ExpectSame(turn(rng), mismatches);
    for (int i = 0; i < 200000; ++i) ExpectSame(wide(rng), mismatches);

    // Right at and around every place where a step changes, where rounding
    // would show first.
    const double pi = std::acos(-1.0);
    for (int k = -10; k <= 10; ++k) {
        const double c = std::acos(k / 10.0), s = std::asin(k / 10.0);
        for (double base : {c, -c, s, pi - s, c + 2 * pi, s - 2 * pi, c + 200 * pi})
            for (double d = -1e-6; d <= 1e-6; d += 1e-9) {
                ExpectSame(base + d, mismatches);
                ExpectSame(std::nextafter(base + d, 10.0), mismatches);
            }
    }

    // A rotating star adds 0.015 at every step for as long as it lives.
    for (double start : {0.0, 0.1, -3.0, 1.2345678}) {
        double angle = start;
        for (int i = 0; i < 500000; ++i, angle += 0.015) ExpectSame(angle, mismatches);
    }

    for (double odd : {0.0, -0.0, 0.1, 1e300, -1e300}) ExpectSame(odd, mismatches);
    EXPECT_EQ(mismatches, 0);
}

TEST(Step, EveryHeadingInAStepsRangeTakesThatStep)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> turn(-50.0, 50.0), share(0.0, 1.0);
    int mismatches = 0, empty = 0;
    for (int i = 0; i < 200000; ++i) {
        double from, until;
        const double angle = turn(rng);
        const TStep step = StepAndRange(angle, from, until);
        const TStep plain = StepReference(angle);
        ASSERT_TRUE(step.dx == plain.dx && step.dy == plain.dy) << angle;
        if (!(from < until)) {
            ++empty;
            continue;
        }
        ASSERT_LE(from, angle);
        ASSERT_LT(angle, until);
        // The ends themselves and a few points between them.
        for (double probe : {from, std::nextafter(until, from), from + share(rng) * (until - from)}) {
            const TStep inside = StepReference(probe);
            if ((inside.dx != step.dx || inside.dy != step.dy) && mismatches++ == 0)
                ADD_FAILURE() << "heading " << probe << " in [" << from << ", " << until << ") steps (" << inside.dx
                              << "," << inside.dy << ") not (" << step.dx << "," << step.dy << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Only headings right next to a change of step go without a range.
    EXPECT_LT(empty, 200000 / 20);
}
