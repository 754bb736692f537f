#include "engine/Step.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
const double kTwoPi = 2.0 * std::acos(-1.0);

// Beyond this distance from an arc's end the table is certain: the error of
// reducing a heading of up to kLargest into one turn, and of the library's
// cosine, are many orders of magnitude smaller.
constexpr double kMargin = 1e-7;
constexpr double kLargest = 1e5;
// Fine enough that nearly every cell lies inside one arc with room to spare.
constexpr int kCells = 4096;

class StepTable {
public:
    StepTable()
    {
        const double pi = kTwoPi / 2;
        std::vector<double> ends = {0.0, pi / 2, pi, 3 * pi / 2};
        for (int k = -9; k <= 9; ++k) {
            if (k == 0) continue;
            const double c = std::acos(k / 10.0);
            const double s = std::asin(k / 10.0);
            for (double t : {c, kTwoPi - c, s, pi - s}) ends.push_back(t < 0 ? t + kTwoPi : t);
        }
        std::sort(ends.begin(), ends.end());
        ends.push_back(kTwoPi);
        Ends = ends;
        for (size_t i = 0; i + 1 < Ends.size(); ++i)
            Arcs.push_back({Ends[i] + kMargin, Ends[i + 1] - kMargin, StepReference((Ends[i] + Ends[i + 1]) / 2)});
        for (int cell = 0; cell < kCells; ++cell) {
            // A cell is sure when no arc end comes near it: everything in it
            // lies in one arc.
            const double start = kTwoPi * cell / kCells - 2 * kMargin;
            const double end = kTwoPi * (cell + 1) / kCells + 2 * kMargin;
            const auto arc = std::upper_bound(Ends.begin(), Ends.end(), start) - Ends.begin() - 1;
            const bool sure = arc >= 0 && Ends[size_t(arc) + 1] > end;
            CellArcs[size_t(cell)] = sure ? uint8_t(arc) : kUnsure;
        }
    }

    TStep FindWithRange(double angle, double& from, double& until) const
    {
        from = until = angle; // empty: ask again next time
        if (!(std::fabs(angle) <= kLargest)) return StepReference(angle);
        const double turns = angle * (1.0 / kTwoPi);
        // Rounded down without a call to floor: a turn count this small fits
        // an integer exactly.
        double whole = double(int64_t(turns));
        if (whole > turns) whole -= 1.0;
        const int cell = int((turns - whole) * kCells);
        size_t arc = cell < kCells ? CellArcs[size_t(cell)] : kUnsure;
        if (arc == kUnsure) {
            arc = ArcAround(angle);
            if (arc == kUnsure) return StepReference(angle);
        }
        // The whole arc but its margins, in this turn: a turning star crosses
        // it without asking again. Near a margin the rounding of these lines
        // may leave the heading just outside; it then asks again next time.
        const double turnStart = whole * kTwoPi;
        const double first = turnStart + Arcs[arc].From;
        const double last = turnStart + Arcs[arc].Until;
        if (first <= angle && angle < last) {
            from = first;
            until = last;
        }
        return Arcs[arc].Step;
    }

private:
    // Near an arc's end: the arc the heading lies in, or kUnsure where it is
    // too close to an end to call.
    size_t ArcAround(double angle) const
    {
        const double t = angle - kTwoPi * std::floor(angle / kTwoPi);
        const auto arc = std::upper_bound(Ends.begin(), Ends.end(), t) - Ends.begin() - 1;
        if (arc < 0 || size_t(arc) + 1 >= Ends.size() || t - Ends[size_t(arc)] < kMargin ||
            Ends[size_t(arc) + 1] - t < kMargin)
            return kUnsure;
        return size_t(arc);
    }

    // The part of an arc, within one turn, that is surely inside it.
    struct Arc {
        double From;
        double Until;
        TStep Step;
    };
    static constexpr uint8_t kUnsure = 255;
    std::vector<double> Ends; // sorted arc ends in [0, 2 pi], 2 pi last
    std::vector<Arc> Arcs;    // between each end and the next
    // The arc of each cell, or kUnsure. One byte a cell: the frame's pixels
    // push most of the cache out between two looks, and a small table keeps
    // more of itself there.
    std::array<uint8_t, kCells> CellArcs{};
};

const StepTable kTable;
} // namespace

TStep StepReference(double angle) { return {int(10.0 * std::cos(angle)), int(10.0 * std::sin(angle))}; }

TStep StepFor(double angle)
{
    double from, until;
    return kTable.FindWithRange(angle, from, until);
}

TStep StepAndRange(double angle, double& from, double& until) { return kTable.FindWithRange(angle, from, until); }
