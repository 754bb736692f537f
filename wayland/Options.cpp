/*
 * Builds the program's option table, mostly from entries shared through templates, and derives
 * both the usage text and the parsing from it, so an option added to the table reaches both.
 */
#include "wayland/Options.h"

#include "hack/StarOptions.h"

namespace {
// clang-format off
TOptionEntry<TWaylandOptions> IdleOption()
{
    // The bounds are 1 and 86400, which leaves 0 to mean that the option was not given. The
    // largest value is 86400000 in milliseconds, which still fits WatchIdle's uint32_t.
    return {{"idle", nullptr, nullptr, TValueKind::Count, "SECONDS", 1, kMaxIdleSeconds, -1,
             "stay for the whole session: show the saver each time the user has been idle that long (1 to 86400)",
             {nullptr, 0, 0}, nullptr},
            [](TWaylandOptions& o, long long v) { o.IdleSeconds = int(v); }};
}
// clang-format on
} // namespace

const std::vector<TOptionEntry<TWaylandOptions>>& WaylandOptionTable()
{
    using O = TWaylandOptions;
    static const std::vector<TOptionEntry<O>> table = {
        OwnWindowOption<O>("one resizable window instead of covering every output"),
        IdleOption(),
        DelayOption<O>(),
        StarsOption<O>(),
        ColorOption<O>(),
        RotateOption<O>(),
        FpsOption<O>("print the frame rate on standard error once a second"),
        HelpOption<O>(),
    };
    return table;
}

const char* WaylandUsageText()
{
    // Static, because the returned pointer refers to this string's own buffer.
    static const std::string usage = UsageWithTable("cosmara-wayland", WaylandOptionTable(), "-window, -delay 20000");
    return usage.c_str();
}

TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args)
{
    return ParseWithTable(WaylandOptionTable(), args);
}
