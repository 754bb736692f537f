#pragma once
// Which monitors the saver covers with which window: the primary monitor with
// the main form, every other one with a window of its own. Portable, so that
// the rules can be tried on any list of monitors.
#include <cstddef>
#include <vector>

#include "framework/graphics/Rect.h"

struct TMonitorLayout {
    TRect Primary;
    // Every other monitor that needs a window of its own, in the order given.
    std::vector<TRect> Others;
};

// The layout for the monitors' rectangles in virtual-screen coordinates, as
// the system lists them. The primary monitor is the one at the origin (or
// the first, if none is). Empty rectangles are left out, and so is a monitor
// that another one already covers (a mirror shows the same pixels).
TMonitorLayout LayOutMonitors(const std::vector<TRect>& monitors);

// What turns the windows that cover `current` into windows for `wanted`:
// the indices (into `current`, ascending) of the windows to close, and the
// rectangles that need a new window. A window whose monitor is still there
// keeps running undisturbed.
struct TWindowChanges {
    std::vector<size_t> Close;
    std::vector<TRect> Open;
};
TWindowChanges ChangeWindows(const std::vector<TRect>& current, const std::vector<TRect>& wanted);
