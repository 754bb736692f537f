#pragma once
// The star field's own settings on a command line: the entries a program's
// table takes for a TValues with a TSettings member named Settings. The
// defaults, the count's ranges, how a count is read and the sentence for one
// that cannot be shown are the saver's rules (engine/SaverRules.h).
#include "engine/SaverRules.h"
#include "engine/Settings.h"
#include "hack/OptionTable.h"

// Each entry's fields stay on a line or two, read as a row of the table.
// clang-format off
template <class TValues>
TOptionEntry<TValues> StarsOption()
{
    return {{"stars", nullptr, nullptr, TValueKind::Count, "N", MinStars, MaxStars, DefaultStarCount, "number of stars",
             {"stars", SliderMinStars, SliderMaxStars},
             [](const std::string& text, long long& count) {
                 const TStarCountReading reading = ReadStarCount(text);
                 count = reading.Count;
                 return reading.Problem;
             }},
            [](TValues& o, long long v) { o.Settings.StarCount = int32_t(v); }};
}

template <class TValues>
TOptionEntry<TValues> ColorOption()
{
    return {{"color", "no-color", "colour", TValueKind::Switch, nullptr, 0, 1, DefaultColored,
             "every star in its own colour, or all white", {"color", 0, 1}, nullptr},
            [](TValues& o, long long v) { o.Settings.Colored = v != 0; }};
}

template <class TValues>
TOptionEntry<TValues> RotateOption()
{
    return {{"rotate", "no-rotate", nullptr, TValueKind::Switch, nullptr, 0, 1, DefaultRotating,
             "curved paths, or straight ones", {"rotate", 0, 1}, nullptr},
            [](TValues& o, long long v) { o.Settings.Rotating = v != 0; }};
}
// clang-format on
