#include "graphics/RepaintBands.h"

#include <algorithm>

TRepaintBands::TRepaintBands(size_t mostRects, int bandHeight)
    : MostRects(std::max<size_t>(mostRects, 1)), BandHeight(std::max(bandHeight, 1))
{
}

const std::vector<TRect>& TRepaintBands::Merge(const std::vector<TRect>& parts)
{
    // Every part's piece in each band it crosses.
    Runs.clear();
    for (const TRect& r : parts) {
        if (r.Empty()) continue;
        for (int band = r.Top / BandHeight; band * BandHeight < r.Bottom; ++band) {
            const int top = std::max(r.Top, band * BandHeight);
            const int bottom = std::min(r.Bottom, (band + 1) * BandHeight);
            Runs.push_back({band, r.Left, r.Right, top, bottom});
        }
    }
    std::sort(Runs.begin(), Runs.end(),
              [](const TRun& a, const TRun& b) { return a.Band != b.Band ? a.Band < b.Band : a.Left < b.Left; });

    // Pieces of a band that overlap or touch become one run.
    size_t count = 0;
    for (const TRun& run : Runs) {
        if (count > 0 && Runs[count - 1].Band == run.Band && run.Left <= Runs[count - 1].Right) {
            TRun& last = Runs[count - 1];
            last.Right = std::max(last.Right, run.Right);
            last.Top = std::min(last.Top, run.Top);
            last.Bottom = std::max(last.Bottom, run.Bottom);
        } else {
            Runs[count++] = run;
        }
    }
    Runs.resize(count);

    // The gaps that cost the least area to fill are filled: as many as keep
    // the area asked for within a tenth more than the parts', and more while
    // there are too many runs. A gap costs its width times the band's
    // height; one between bands cannot be filled.
    Gaps.clear();
    for (size_t i = 1; i < count; ++i)
        if (Runs[i].Band == Runs[i - 1].Band)
            Gaps.push_back((long long)(Runs[i].Left - Runs[i - 1].Right) * BandHeight);
    std::sort(Gaps.begin(), Gaps.end());
    long long budget = 0;
    for (const TRect& r : parts)
        if (!r.Empty()) budget += (long long)r.Width() * r.Height();
    budget /= 10;
    // More runs than allowed may stay only when the bands alone are too many,
    // which a picture taller than mostRects bands gives.
    size_t fill = 0;
    for (long long added = 0; fill < Gaps.size(); ++fill) {
        if (count - fill <= MostRects && added + Gaps[fill] > budget) break;
        added += Gaps[fill];
    }
    long long fillBelow = 0; // gaps cheaper than this are filled
    size_t fillAtLimit = 0;  // and this many of those costing exactly that
    if (fill > 0) {
        fillBelow = Gaps[fill - 1];
        fillAtLimit = fill - size_t(std::lower_bound(Gaps.begin(), Gaps.end(), fillBelow) - Gaps.begin());
    }

    FRects.clear();
    TRun joined = Runs.empty() ? TRun{} : Runs[0];
    for (size_t i = 1; i <= count; ++i) {
        bool join = false;
        if (i < count && Runs[i].Band == joined.Band) {
            const long long gap = (long long)(Runs[i].Left - joined.Right) * BandHeight;
            if (gap < fillBelow) {
                join = true;
            } else if (gap == fillBelow && fillAtLimit > 0) {
                join = true;
                --fillAtLimit;
            }
        }
        if (join) {
            joined.Right = Runs[i].Right;
            joined.Top = std::min(joined.Top, Runs[i].Top);
            joined.Bottom = std::max(joined.Bottom, Runs[i].Bottom);
            continue;
        }
        if (count > 0) FRects.push_back(Rect(joined.Left, joined.Top, joined.Right, joined.Bottom));
        if (i < count) joined = Runs[i];
    }
    return FRects;
}
