#include "wayland/Options.h"

#include "hack/StarOptions.h"

const std::vector<TOptionEntry<TWaylandOptions>>& WaylandOptionTable()
{
    using O = TWaylandOptions;
    static const std::vector<TOptionEntry<O>> table = {
        OwnWindowOption<O>("one resizable window instead of covering every output"),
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
    static const std::string usage = UsageWithTable("cosmara-wayland", WaylandOptionTable(), "-window, -delay 20000");
    return usage.c_str();
}

TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args)
{
    return ParseWithTable(WaylandOptionTable(), args);
}
