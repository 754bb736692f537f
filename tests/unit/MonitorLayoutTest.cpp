// Which window covers which monitor, for the layouts people have: the primary
// monitor anywhere in the list, others left of or above it at negative
// coordinates, different sizes, mirrors, and monitors that come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/MonitorLayout.h"

namespace {

// Rectangles are compared as text so that a failure shows them readably: Rect(-1280, 0, 0, 480)
// becomes "-1280,0-0,480".
std::string Text(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

// Keeps the list's order, so comparing two texts compares the order too; an empty list gives an
// empty text.
std::string Text(const std::vector<TRect>& rects)
{
    std::string text;
    for (const TRect& r : rects) text += (text.empty() ? "" : " ") + Text(r);
    return text;
}

const TRect Primary = Rect(0, 0, 1920, 1080);

TEST(MonitorLayout, EveryMonitorButThePrimaryGetsAWindowOfItsOwn)
{
    struct TCase {
        const char* Name;
        // These rectangles are all LayOutMonitors is given, so it has to find the primary from
        // them. In these cases that is the first one with its corner at 0,0, the first in the list
        // when none has it, or an empty rectangle for an empty list.
        std::vector<TRect> Monitors;
        TRect Primary;
        // In the order of Monitors. A rectangle that is empty, lies wholly within the primary or
        // repeats an earlier one gets no window; one that merely overlaps it, such as 2560 x 1440
        // round a primary of 1280 x 720, does.
        std::vector<TRect> Others;
    };
    const TCase cases[] = {
        {"one monitor", {Primary}, Primary, {}},
        {"side by side", {Primary, Rect(1920, 0, 3840, 1080)}, Primary, {Rect(1920, 0, 3840, 1080)}},
        {"stacked", {Primary, Rect(0, 1080, 1920, 2160)}, Primary, {Rect(0, 1080, 1920, 2160)}},
        {"primary not at the left", {Rect(-1280, 0, 0, 480), Primary}, Primary, {Rect(-1280, 0, 0, 480)}},
        {"above and at the left",
         {Rect(-800, -600, 0, 0), Primary, Rect(200, -1024, 1480, 0)},
         Primary,
         {Rect(-800, -600, 0, 0), Rect(200, -1024, 1480, 0)}},
        {"three of different sizes",
         {Primary, Rect(1920, 0, 4480, 1440), Rect(-1024, 200, 0, 968)},
         Primary,
         {Rect(1920, 0, 4480, 1440), Rect(-1024, 200, 0, 968)}},
        {"a mirror of the primary", {Primary, Primary}, Primary, {}},
        {"a mirror of another one",
         {Primary, Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1080)},
         Primary,
         {Rect(1920, 0, 3840, 1080)}},
        {"a smaller mirror inside the primary", {Primary, Rect(0, 0, 1280, 720)}, Primary, {}},
        {"the primary inside a larger mirror",
         {Rect(0, 0, 1280, 720), Rect(0, 0, 2560, 1440)},
         Rect(0, 0, 1280, 720),
         {Rect(0, 0, 2560, 1440)}},
        {"an empty monitor is left out", {Primary, Rect(1920, 0, 1920, 1080), Rect(0, 0, -5, 10)}, Primary, {}},
        {"no monitor at the origin",
         {Rect(100, 100, 900, 700), Rect(900, 100, 1700, 700)},
         Rect(100, 100, 900, 700),
         {Rect(900, 100, 1700, 700)}},
        {"no monitors at all", {}, TRect{}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMonitorLayout layout = LayOutMonitors(c.Monitors);
        EXPECT_EQ(Text(layout.Primary), Text(c.Primary));
        EXPECT_EQ(Text(layout.Others), Text(c.Others));
    }
}

// Mirrored left to right, every layout gives the mirrored answer: nothing
// depends on the monitors being at positive coordinates.
TEST(MonitorLayout, MirroredLayoutsGiveMirroredWindows)
{
    const std::vector<std::vector<TRect>> layouts = {
        {Primary, Rect(1920, 0, 3200, 720)},
        {Primary, Rect(1920, 0, 3840, 1080), Rect(3840, 0, 5120, 1024)},
        {Primary, Rect(1920, 100, 3000, 900), Rect(0, 1080, 1920, 2160)},
    };
    // Turns x into 1920 - x, so the primary maps onto itself and stays at the origin. Left and
    // Right change places to keep Left the smaller: 1920 to 3200 becomes -1280 to 0.
    const auto mirrored = [](const TRect& r) { return Rect(1920 - r.Right, r.Top, 1920 - r.Left, r.Bottom); };
    for (const auto& monitors : layouts) {
        SCOPED_TRACE(Text(monitors));
        std::vector<TRect> flipped;
        // The list order is kept, since the expected windows are compared in order.
        for (const TRect& r : monitors) flipped.push_back(mirrored(r));
        const TMonitorLayout layout = LayOutMonitors(monitors);
        const TMonitorLayout flippedLayout = LayOutMonitors(flipped);
        EXPECT_EQ(Text(flippedLayout.Primary), Text(mirrored(layout.Primary)));
        std::vector<TRect> expected;
        for (const TRect& r : layout.Others) expected.push_back(mirrored(r));
        EXPECT_EQ(Text(flippedLayout.Others), Text(expected));
    }
}

TEST(MonitorLayout, AChangeOfMonitorsClosesOnlyWindowsWhoseMonitorIsGone)
{
    const TRect right = Rect(1920, 0, 3840, 1080);
    const TRect left = Rect(-1280, 0, 0, 720);
    const TRect below = Rect(0, 1080, 1920, 2160);
    // Same corner as right but another size, to show that a window is matched by its whole
    // rectangle.
    const TRect rightLarger = Rect(1920, 0, 4480, 1440);
    struct TCase {
        const char* Name;
        // What each open window covers now, in the order that Close counts in.
        std::vector<TRect> Current;
        std::vector<TRect> Wanted;
        // Indexes into Current, not Wanted, and compared in rising order: with right, left and
        // below open and below gone, Close is {2}. A window that stays is in neither Close nor
        // Open, wherever Wanted lists it.
        std::vector<size_t> Close;
        // A resolution change is a close and an open, not a resize: right becoming rightLarger
        // gives Close {0} and Open {rightLarger}.
        std::vector<TRect> Open;
    };
    const TCase cases[] = {
        {"nothing changed", {right, left}, {right, left}, {}, {}},
        {"listed in another order", {right, left}, {left, right}, {}, {}},
        {"a monitor added", {right}, {right, below}, {}, {below}},
        {"the first one unplugged", {right, left}, {left}, {0}, {}},
        {"the last one unplugged", {right, left, below}, {right, left}, {2}, {}},
        {"all but the primary unplugged", {right, left, below}, {}, {0, 1, 2}, {}},
        {"a monitor's resolution changed", {right, left}, {rightLarger, left}, {0}, {rightLarger}},
        {"from one monitor to two", {}, {right}, {}, {right}},
        {"a window on no monitor at all", {TRect{}, right}, {right}, {0}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWindowChanges changes = ChangeWindows(c.Current, c.Wanted);
        EXPECT_EQ(changes.Close, c.Close);
        EXPECT_EQ(Text(changes.Open), Text(c.Open));
    }
}

} // namespace
