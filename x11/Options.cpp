/*
 * Keeps one table of command-line options, each row holding an option's name, limits, help text
 * and the setter that stores its value. The parser and the usage text both read this table, so a
 * row added here is accepted and listed without other changes in this code.
 */
#include "x11/Options.h"

#include "hack/StarOptions.h"
#include "x11/ProgramName.h"

// Built on the first call and kept until the process ends, so the returned reference stays valid.
// The setters capture nothing and write only to the options object passed to them.
const std::vector<TX11OptionEntry>& X11OptionTable()
{
    using V = TValueKind;
    // Each entry's fields stay on a line or two, read as a row of the table.
    // clang-format off
    static const std::vector<TX11OptionEntry> table = {
        {{"root", nullptr, nullptr, V::Switch, nullptr, 0, 1, -1,
          "draw in XSCREENSAVER_WINDOW, or the root window without it", {nullptr, 0, 0}, nullptr},
         [](TX11Options& o, long long) { o.Target = TTarget::Root; }},
        {{"window-id", nullptr, nullptr, V::WindowId, "ID", 1, 0xFFFFFFFFLL, -1,
          "draw in the window ID (decimal or 0x-hex)", {nullptr, 0, 0}, nullptr},
         [](TX11Options& o, long long v) { o.WindowId = static_cast<unsigned long>(v); }},
        OwnWindowOption<TX11Options>("draw in a window of its own (the default; q or Escape ends it)"),
        DelayOption<TX11Options>(),
        StarsOption<TX11Options>(),
        ColorOption<TX11Options>(),
        RotateOption<TX11Options>(),
        FpsOption<TX11Options>("draw the frame rate in the lower left corner"),
        {{"shm", "no-shm", nullptr, V::Switch, nullptr, 0, 1, 1,
          "use shared memory with the X server when it offers it", {nullptr, 0, 0}, nullptr},
         [](TX11Options& o, long long v) { o.UseShm = v != 0; }},
        HelpOption<TX11Options>(),
    };
    // clang-format on
    return table;
}

const char* X11UsageText()
{
    // Static because the caller gets a pointer into this string's buffer, which a local string
    // would leave dangling.
    static const std::string usage = UsageWithTable(ProgramName, X11OptionTable(), "-root, -delay 20000");
    return usage.c_str();
}

TX11Options ParseX11Options(const std::vector<std::string>& args) { return ParseWithTable(X11OptionTable(), args); }
