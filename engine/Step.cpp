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
        for (size_t i = 0; i + 1 < Ends.size(); ++i) Steps.push_back(StepReference((Ends[i] + Ends[i + 1]) / 2));
        for (int cell = 0; cell < kCells; ++cell) {
            // A cell is sure when no arc end comes near it: everything in it
            // takes the same step.
            const double start = kTwoPi * cell / kCells - 2 * kMargin;
            const double end = kTwoPi * (cell + 1) / kCells + 2 * kMargin;
            const auto arc = std::upper_bound(Ends.begin(), Ends.end(), start) - Ends.begin() - 1;
            const bool sure = arc >= 0 && Ends[size_t(arc) + 1] > end;
            Cells[size_t(cell)] = sure ? Cell{int8_t(Steps[size_t(arc)].dx), int8_t(Steps[size_t(arc)].dy)}
                                       : Cell{kUnsure, 0};
        }
        // Runs of sure cells with the same step, which a turning star crosses
        // without asking again.
        for (int cell = 0; cell < kCells; ++cell) {
            const bool continues = cell > 0 && Same(cell - 1, cell);
            RunFirst[size_t(cell)] = uint16_t(continues ? RunFirst[size_t(cell) - 1] : cell);
        }
        for (int cell = kCells - 1; cell >= 0; --cell) {
            const bool continues = cell + 1 < kCells && Same(cell, cell + 1);
            RunLast[size_t(cell)] = uint16_t(continues ? RunLast[size_t(cell) + 1] : cell);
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
        const double t = turns - whole;
        const int cell = int(t * kCells);
        if (cell >= kCells || Cells[size_t(cell)].Dx == kUnsure) return Slow(angle);
        // The run's ends lie at least kMargin inside the arc; a hair more is
        // given up for the rounding of these two lines.
        const double turnStart = turns - t;
        from = (turnStart + double(RunFirst[size_t(cell)]) / kCells) * kTwoPi + 1e-9;
        until = (turnStart + double(RunLast[size_t(cell)] + 1) / kCells) * kTwoPi - 1e-9;
        return {Cells[size_t(cell)].Dx, Cells[size_t(cell)].Dy};
    }

private:
    bool Same(int a, int b) const
    {
        return Cells[size_t(a)].Dx != kUnsure && Cells[size_t(a)].Dx == Cells[size_t(b)].Dx &&
               Cells[size_t(a)].Dy == Cells[size_t(b)].Dy;
    }

    // Near an arc's end: find the arc, and where it is too close to call, ask
    // the library.
    TStep Slow(double angle) const
    {
        const double t = angle - kTwoPi * std::floor(angle / kTwoPi);
        const auto arc = std::upper_bound(Ends.begin(), Ends.end(), t) - Ends.begin() - 1;
        if (arc < 0 || size_t(arc) + 1 >= Ends.size() || t - Ends[size_t(arc)] < kMargin ||
            Ends[size_t(arc) + 1] - t < kMargin)
            return StepReference(angle);
        return Steps[size_t(arc)];
    }

    // Two bytes a cell keep the whole table in the first-level cache.
    struct Cell {
        int8_t Dx;
        int8_t Dy;
    };
    static constexpr int8_t kUnsure = -128;
    std::vector<double> Ends; // sorted arc ends in [0, 2 pi], 2 pi last
    std::vector<TStep> Steps; // the step inside each arc
    std::array<Cell, kCells> Cells{};
    std::array<uint16_t, kCells> RunFirst{};
    std::array<uint16_t, kCells> RunLast{};
};

const StepTable kTable;
} // namespace

TStep StepReference(double angle)
{
    return {int(10.0 * std::cos(angle)), int(10.0 * std::sin(angle))};
}

TStep StepFor(double angle)
{
    double from, until;
    return kTable.FindWithRange(angle, from, until);
}

TStep StepAndRange(double angle, double& from, double& until) { return kTable.FindWithRange(angle, from, until); }
