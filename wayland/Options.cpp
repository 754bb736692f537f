/*
 * Builds the table of options and reads the command line with it, alone or over the settings file.
 * The table serves the parser and the usage text alike, so an option added there appears in both.
 * Over a file, values are laid down in layers, each overwriting the one before, and the idle delay
 * is settled last.
 */
#include "wayland/Options.h"

#include "hack/StarOptions.h"

namespace {
// clang-format off
TOptionEntry<TWaylandOptions> IdleOption()
{
    return {{"idle", nullptr, nullptr, TValueKind::Count, "SECONDS", 1, MaxIdleSeconds, -1,
             "stay for the whole session: show the saver each time the user has been idle that long (1 to 86400)",
             {nullptr, 0, 0}, nullptr},
            [](TWaylandOptions& o, long long v) { o.IdleSeconds = int(v); }};
}

TOptionEntry<TWaylandOptions> WhenIdleOption()
{
    // The switch only sets a flag: the delay is not known here, and --idle may still follow on the
    // command line.
    return {{"when-idle", nullptr, nullptr, TValueKind::Switch, nullptr, 0, 1, -1,
             "the same, after the delay of the settings file (5 minutes where it names none)", {nullptr, 0, 0},
             nullptr},
            [](TWaylandOptions& o, long long) { o.IdleFromSettings = true; }};
}
// clang-format on
} // namespace

const std::vector<TOptionEntry<TWaylandOptions>>& WaylandOptionTable()
{
    using O = TWaylandOptions;
    static const std::vector<TOptionEntry<O>> table = {
        OwnWindowOption<O>("one resizable window instead of covering every output"),
        IdleOption(),
        WhenIdleOption(),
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
    // Static because the caller gets a pointer into the string, which must outlive the call.
    static const std::string usage = UsageWithTable(ProgramName, WaylandOptionTable(), "-window, -delay 20000");
    return usage.c_str();
}

TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args)
{
    return ParseWithTable(WaylandOptionTable(), args);
}

TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args, const TUserSettings& file)
{
    TWaylandOptions values;
    // A negative default means the entry has none; the value from the struct's own initialiser
    // then stays.
    for (const auto& entry : WaylandOptionTable())
        if (entry.Default >= 0) entry.Set(values, entry.Default);
    values.Settings.Colored = file.Colored;
    values.Settings.Rotating = file.Rotating;
    values.Settings.StarCount = file.StarCount;
    values = ParseOverValues(WaylandOptionTable(), args, values);
    // Done after all arguments are read, so the order of the two options does not matter. With 5
    // minutes in the file, --when-idle gives 300; with --idle 60 beside it, 60 stays.
    if (values.IdleFromSettings && values.IdleSeconds == 0) values.IdleSeconds = file.IdleMinutes * 60;
    return values;
}
