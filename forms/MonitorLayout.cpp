/*
 * Picks the primary monitor and the others that need a window, then compares two lists of
 * rectangles to find which windows to close and which to open. Both functions work on their
 * arguments alone and keep no state. Windows are matched by exact rectangle, so a monitor that
 * moved or changed size gives one close and one open.
 */
#include "forms/MonitorLayout.h"

#include <algorithm>

namespace {

bool Covers(const TRect& outer, const TRect& inner) { return Intersect(outer, inner) == inner; }

// Right and bottom are exclusive: 0 to 1920 holds the origin, -1920 to 0 does not.
bool HoldsOrigin(const TRect& r) { return r.Left <= 0 && r.Top <= 0 && r.Right > 0 && r.Bottom > 0; }

} // namespace

TMonitorLayout LayOutMonitors(const std::vector<TRect>& monitors)
{
    std::vector<TRect> shown;
    for (const TRect& monitor : monitors)
        if (!monitor.Empty()) shown.push_back(monitor);

    TMonitorLayout layout;
    if (shown.empty()) return layout;
    // Windows puts the primary monitor's top-left corner at the origin.
    const auto primary = std::find_if(shown.begin(), shown.end(), HoldsOrigin);
    const size_t primaryIndex = primary == shown.end() ? 0 : size_t(primary - shown.begin());
    layout.Primary = shown[primaryIndex];

    for (size_t i = 0; i < shown.size(); ++i) {
        if (i == primaryIndex) continue;
        const TRect& monitor = shown[i];
        // Covered by a larger monitor, or by an equal one listed before it
        // (the primary comes first whatever its place in the list).
        bool covered = false;
        // Of two equal monitors at 1 and 2, neither primary, 1 stays because 2 is not earlier, and
        // 2 is dropped.
        for (size_t j = 0; j < shown.size() && !covered; ++j) {
            if (j == i || !Covers(shown[j], monitor)) continue;
            const bool earlier = j == primaryIndex || j < i;
            covered = shown[j] != monitor || earlier;
        }
        if (!covered) layout.Others.push_back(monitor);
    }
    return layout;
}

TWindowChanges ChangeWindows(const std::vector<TRect>& current, const std::vector<TRect>& wanted)
{
    TWindowChanges changes;
    // Each wanted rectangle serves one window: with A twice in current and once in wanted, index 1
    // is closed.
    std::vector<bool> taken(wanted.size(), false);
    for (size_t i = 0; i < current.size(); ++i) {
        size_t match = 0;
        while (match < wanted.size() && (taken[match] || wanted[match] != current[i])) ++match;
        if (match < wanted.size())
            taken[match] = true;
        else
            changes.Close.push_back(i);
    }
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!taken[i]) changes.Open.push_back(wanted[i]);
    return changes;
}
