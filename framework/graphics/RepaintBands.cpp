#include "framework/graphics/RepaintBands.h"

#include <algorithm>

TRepaintBands::TRepaintBands(size_t mostRects, int bandHeight)
    : FMostRects(std::max<size_t>(mostRects, 1)), FBandHeight(std::max(bandHeight, 1))
{
}

const std::vector<TRect>& TRepaintBands::Merge(const std::vector<TRect>& parts)
{
    // Every part's piece in each band it crosses.
    FRuns.clear();
    for (const TRect& r : parts) {
        if (r.Empty()) continue;
        for (int band = r.Top / FBandHeight; band * FBandHeight < r.Bottom; ++band) {
            const int top = std::max(r.Top, band * FBandHeight);
            const int bottom = std::min(r.Bottom, (band + 1) * FBandHeight);
            FRuns.push_back({band, r.Left, r.Right, top, bottom});
        }
    }
    std::sort(FRuns.begin(), FRuns.end(),
              [](const TRun& a, const TRun& b) { return a.Band != b.Band ? a.Band < b.Band : a.Left < b.Left; });

    // Pieces of a band that overlap or touch become one run.
    size_t count = 0;
    for (const TRun& run : FRuns) {
        if (count > 0 && FRuns[count - 1].Band == run.Band && run.Left <= FRuns[count - 1].Right) {
            TRun& last = FRuns[count - 1];
            last.Right = std::max(last.Right, run.Right);
            last.Top = std::min(last.Top, run.Top);
            last.Bottom = std::max(last.Bottom, run.Bottom);
        } else {
            FRuns[count++] = run;
        }
    }
    FRuns.resize(count);

    // The gaps that cost the least area to fill are filled: as many as keep
    // the area asked for within a tenth more than the parts', and more while
    // there are too many runs. A gap costs its width times the band's
    // height; one between bands cannot be filled.
    FGaps.clear();
    for (size_t i = 1; i < count; ++i)
        if (FRuns[i].Band == FRuns[i - 1].Band)
            FGaps.push_back((long long)(FRuns[i].Left - FRuns[i - 1].Right) * FBandHeight);
    std::sort(FGaps.begin(), FGaps.end());
    long long budget = 0;
    for (const TRect& r : parts)
        if (!r.Empty()) budget += (long long)r.Width() * r.Height();
    budget /= 10;
    // More runs than allowed may stay only when the bands alone are too many,
    // which a picture taller than mostRects bands gives.
    size_t fill = 0;
    for (long long added = 0; fill < FGaps.size(); ++fill) {
        if (count - fill <= FMostRects && added + FGaps[fill] > budget) break;
        added += FGaps[fill];
    }
    long long fillBelow = 0; // gaps cheaper than this are filled
    size_t fillAtLimit = 0;  // and this many of those costing exactly that
    if (fill > 0) {
        fillBelow = FGaps[fill - 1];
        fillAtLimit = fill - size_t(std::lower_bound(FGaps.begin(), FGaps.end(), fillBelow) - FGaps.begin());
    }

    FRects.clear();
    TRun joined = FRuns.empty() ? TRun{} : FRuns[0];
    for (size_t i = 1; i <= count; ++i) {
        bool join = false;
        if (i < count && FRuns[i].Band == joined.Band) {
            const long long gap = (long long)(FRuns[i].Left - joined.Right) * FBandHeight;
            if (gap < fillBelow) {
                join = true;
            } else if (gap == fillBelow && fillAtLimit > 0) {
                join = true;
                --fillAtLimit;
            }
        }
        if (join) {
            joined.Right = FRuns[i].Right;
            joined.Top = std::min(joined.Top, FRuns[i].Top);
            joined.Bottom = std::max(joined.Bottom, FRuns[i].Bottom);
            continue;
        }
        if (count > 0) FRects.push_back(Rect(joined.Left, joined.Top, joined.Right, joined.Bottom));
        if (i < count) joined = FRuns[i];
    }
    return FRects;
}
