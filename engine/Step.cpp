#include "engine/Step.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
const double TwoPi = 2.0 * std::acos(-1.0);

// Beyond this distance from an arc's end the table is certain: the error of
// reducing a heading of up to Largest into one turn, and of the library's
// cosine, are many orders of magnitude smaller.
constexpr double Margin = 1e-7;
constexpr double Largest = 1e5;
// Fine enough that nearly every cell lies inside one arc with room to spare.
constexpr int Cells = 4096;

class StepTable {
public:
    StepTable()
    {
        const double pi = TwoPi / 2;
        std::vector<double> ends = {0.0, pi / 2, pi, 3 * pi / 2};
        for (int k = -9; k <= 9; ++k) {
            if (k == 0) continue;
            const double c = std::acos(k / 10.0);
            const double s = std::asin(k / 10.0);
            for (double t : {c, TwoPi - c, s, pi - s}) ends.push_back(t < 0 ? t + TwoPi : t);
        }
        std::sort(ends.begin(), ends.end());
        ends.push_back(TwoPi);
        Ends = ends;
        for (size_t i = 0; i + 1 < Ends.size(); ++i)
            Arcs.push_back({Ends[i] + Margin, Ends[i + 1] - Margin, StepReference((Ends[i] + Ends[i + 1]) / 2)});
        for (int cell = 0; cell < Cells; ++cell) {
            // A cell is sure when no arc end comes near it: everything in it
            // lies in one arc.
            const double start = TwoPi * cell / Cells - 2 * Margin;
            const double end = TwoPi * (cell + 1) / Cells + 2 * Margin;
            const auto arc = std::upper_bound(Ends.begin(), Ends.end(), start) - Ends.begin() - 1;
            const bool sure = arc >= 0 && Ends[size_t(arc) + 1] > end;
            CellArcs[size_t(cell)] = sure ? uint8_t(arc) : Unsure;
        }
    }

    TStep FindWithRange(double angle, double& from, double& until) const
    {
        from = until = angle; // empty: ask again next time
        if (!(std::fabs(angle) <= Largest)) return StepReference(angle);
        const double turns = angle * (1.0 / TwoPi);
        // Rounded down without a call to floor: a turn count this small fits
        // an integer exactly.
        double whole = double(int64_t(turns));
        if (whole > turns) whole -= 1.0;
        const int cell = int((turns - whole) * Cells);
        size_t arc = cell < Cells ? CellArcs[size_t(cell)] : Unsure;
        if (arc == Unsure) {
            arc = ArcAround(angle);
            if (arc == Unsure) return StepReference(angle);
        }
        // The whole arc but its margins, in this turn: a turning star crosses
        // it without asking again. Near a margin the rounding of these lines
        // may leave the heading just outside; it then asks again next time.
        const double turnStart = whole * TwoPi;
        const double first = turnStart + Arcs[arc].From;
        const double last = turnStart + Arcs[arc].Until;
        if (first <= angle && angle < last) {
            from = first;
            until = last;
        }
        return Arcs[arc].Step;
    }

private:
    // Near an arc's end: the arc the heading lies in, or Unsure where it is
    // too close to an end to call.
    size_t ArcAround(double angle) const
    {
        const double t = angle - TwoPi * std::floor(angle / TwoPi);
        const auto arc = std::upper_bound(Ends.begin(), Ends.end(), t) - Ends.begin() - 1;
        if (arc < 0 || size_t(arc) + 1 >= Ends.size() || t - Ends[size_t(arc)] < Margin ||
            Ends[size_t(arc) + 1] - t < Margin)
            return Unsure;
        return size_t(arc);
    }

    // The part of an arc, within one turn, that is surely inside it.
    struct Arc {
        double From;
        double Until;
        TStep Step;
    };
    static constexpr uint8_t Unsure = 255;
    std::vector<double> Ends; // sorted arc ends in [0, 2 pi], 2 pi last
    std::vector<Arc> Arcs;    // between each end and the next
    // The arc of each cell, or Unsure. One byte a cell: the frame's pixels
    // push most of the cache out between two looks, and a small table keeps
    // more of itself there.
    std::array<uint8_t, Cells> CellArcs{};
};

const StepTable Table;
} // namespace

TStep StepReference(double angle) { return {int(10.0 * std::cos(angle)), int(10.0 * std::sin(angle))}; }

TStep StepFor(double angle)
{
    double from, until;
    return Table.FindWithRange(angle, from, until);
}

TStep StepAndRange(double angle, double& from, double& until) { return Table.FindWithRange(angle, from, until); }
