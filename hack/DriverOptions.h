#pragma once
// What a driver takes from the command line, whatever it draws on: where to
// draw, the pace, the frame rate, and the help. A program's own options
// (the star field's settings, what only its window system knows) are not
// here; a program's table (OptionTable.h) sets both.
#include <cstdint>

#include "engine/SaverRules.h"
#include "hack/OptionTable.h"

// A window of its own, or what a daemon blanks: the window it names or the
// root window on X11, every output on Wayland.
enum class TTarget { OwnWindow, Root };

// The longest delay taken: ten seconds between frames. The default is the
// saver's frame period.
constexpr int32_t MaxDelayMicroseconds = 10000000;

struct TDriverOptions {
    TTarget Target = TTarget::OwnWindow;
    int32_t DelayMicroseconds = FramePeriodMicroseconds;
    bool ShowFps = false;
    bool Help = false;
};

// Each entry's fields stay on a line or two, read as a row of the table.
// clang-format off
// The entries every driver's table shares, for a TValues that is a
// TDriverOptions.
template <class TValues>
TOptionEntry<TValues> DelayOption()
{
    return {{"delay", nullptr, nullptr, TValueKind::Microseconds, "US", 0, MaxDelayMicroseconds,
             FramePeriodMicroseconds, "microseconds from one frame to the next", {"delay", 10000, 100000}, nullptr},
            [](TValues& o, long long v) { static_cast<TDriverOptions&>(o).DelayMicroseconds = int32_t(v); }};
}

template <class TValues>
TOptionEntry<TValues> FpsOption(const char* help)
{
    return {{"fps", "no-fps", nullptr, TValueKind::Switch, nullptr, 0, 1, 0, help, {"showfps", 0, 1}, nullptr},
            [](TValues& o, long long v) { static_cast<TDriverOptions&>(o).ShowFps = v != 0; }};
}

template <class TValues>
TOptionEntry<TValues> OwnWindowOption(const char* help)
{
    return {{"window", nullptr, nullptr, TValueKind::Switch, nullptr, 0, 1, -1, help, {nullptr, 0, 0}, nullptr},
            [](TValues& o, long long) { static_cast<TDriverOptions&>(o).Target = TTarget::OwnWindow; }};
}

template <class TValues>
TOptionEntry<TValues> HelpOption()
{
    return {{"help", nullptr, "h", TValueKind::Switch, nullptr, 0, 1, -1, "show this text", {nullptr, 0, 0}, nullptr},
            [](TValues& o, long long) { static_cast<TDriverOptions&>(o).Help = true; }};
}
// clang-format on
