/*
 * Turns the command line into a TOptions by way of one table, which also yields the usage text.
 * ParseOptions first runs the setters of the entries that have a default, then takes the arguments
 * left to right: it strips the dashes, splits off a value after '=', finds the entry with Lookup,
 * reads a number with ValueOf where one is needed and hands it to the entry's setter. A later
 * argument therefore overrides an earlier one. The first argument that cannot be read raises
 * EOptionError, so the caller gets no half-filled options.
 */
#include "linux/Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/StarField.h"

namespace {
// Digits only, with an optional minus sign; hex after "0x" when allowed.
bool ParseInteger(const std::string& text, bool allowHex, long long& value)
{
    if (text.empty()) return false;
    int base = 10;
    size_t start = 0;
    // The length test leaves a bare "0x" to the decimal scan, which refuses the x. The sign is
    // looked for only when there is no hex prefix, so "-0x10" is refused as well.
    if (allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (text[0] == '-') {
        start = 1;
    }
    if (start >= text.size()) return false;
    // strtoll alone would skip leading blanks and take a plus sign; this scan refuses both.
    // Without the hex prefix the base stays 10, so "010" is ten, not octal eight.
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = (c >= '0' && c <= '9') ||
                           (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) return false;
    }
    // strtoll reports a number too large for long long through errno and does not clear it on
    // success, so a value left by an earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0';
}

// The value of `entry` written as `text`, or the reason it is refused. The
// star count is refused with the very text the engine uses for a count
// beyond its bounds: the command line says it before any star is made.
long long ValueOf(const TOptionSpec& entry, const std::string& text)
{
    const std::string quoted = "\"" + text + "\"";
    const std::string range = std::to_string(entry.Min) + " to " + std::to_string(entry.Max);
    long long number = 0;
    switch (entry.Value) {
    case TValueKind::Microseconds:
        if (!ParseInteger(text, false, number) || number < entry.Min || number > entry.Max)
            throw EOptionError(std::string(entry.Name) + " " + quoted + " must be a number of microseconds from " +
                               range);
        return number;
    case TValueKind::StarCount:
        // A negative count is still a number here; whether it is acceptable is up to
        // StarCountProblem, not to the entry's Min and Max.
        if (!ParseInteger(text, false, number)) throw EOptionError(std::string(entry.Name) + " " + quoted + " is not a number");
        // The same bound and words as the Windows saver's.
        if (const std::string problem = StarCountProblem(number); !problem.empty()) throw EOptionError(problem);
        return number;
    case TValueKind::WindowId:
        // Hex is allowed here alone: "0x1F" gives 31. The table's Min of 1 refuses window 0 and
        // negative ids.
        if (!ParseInteger(text, true, number) || number < entry.Min || number > entry.Max)
            throw EOptionError("window id " + quoted + " is not a window number");
        return number;
    case TValueKind::Switch:
        break;
    }
    return 1;
}

// The option `name` (dashes and value taken off) stands for: its table
// entry, and 1 or 0 for a switch.
const TOptionSpec* Lookup(const std::string& name, long long& switchValue)
{
    // Names must match in full; a shortened one is not found. The pointer returned stays valid
    // because the table is static.
    for (const TOptionSpec& entry : OptionTable()) {
        const bool pair = entry.Negation != nullptr;
        if (name == entry.Name || (entry.Alias && name == entry.Alias)) {
            switchValue = 1;
            return &entry;
        }
        // A negated alias counts too: "no-colour" finds the color entry and gives 0. An entry
        // without a Negation, such as help, has no "no-" form.
        if (pair && (name == entry.Negation || (entry.Alias && name == std::string("no-") + entry.Alias))) {
            switchValue = 0;
            return &entry;
        }
    }
    return nullptr;
}

std::string MakeUsage()
{
    std::string text = "Usage: cosmara [options]\n";
    for (const TOptionSpec& entry : OptionTable()) {
        std::string left = std::string("  --") + entry.Name;
        if (entry.Negation) left += std::string(", --") + entry.Negation;
        if (entry.ValueName) left += std::string(" ") + entry.ValueName;
        // Help texts start at column 26. A left part of 26 characters or more would still get one
        // space before its help.
        left.resize(std::max<size_t>(left.size() + 1, 26), ' ');
        std::string help = entry.Help;
        // A negative Default means there is none to show, so window-id prints its help without a
        // range.
        if (entry.Value != TValueKind::Switch && entry.Default >= 0)
            help += ", " + std::to_string(entry.Min) + " to " + std::to_string(entry.Max) + " (default " +
                    std::to_string(entry.Default) + ")";
        else if (entry.Negation)
            help += entry.Default ? " (default on)" : " (default off)";
        text += left + help + "\n";
    }
    text += "Every option can also be written with one dash (-root, -delay 20000).\n";
    return text;
}
} // namespace

const std::vector<TOptionSpec>& OptionTable()
{
    using V = TValueKind;
    const TSettings settings;
    // Built on the first call and kept, so settings supplies the defaults just once. A Default of
    // -1 keeps ParseOptions from running a setter up front: root, window-id and window all write
    // Target, and help's setter ignores its number, so even a default of 0 would turn it on.
    static const std::vector<TOptionSpec> table = {
        {"root", nullptr, nullptr, V::Switch, nullptr, 0, 1, -1,
         "draw in XSCREENSAVER_WINDOW, or the root window without it", {nullptr, 0, 0},
         [](TOptions& o, long long) { o.Target = TTarget::Root; }},
        {"window-id", nullptr, nullptr, V::WindowId, "ID", 1, 0xFFFFFFFFLL, -1,
         "draw in the window ID (decimal or 0x-hex)", {nullptr, 0, 0},
         [](TOptions& o, long long v) {
             o.Target = TTarget::WindowId;
             o.WindowId = static_cast<unsigned long>(v);
         }},
        {"window", nullptr, nullptr, V::Switch, nullptr, 0, 1, -1,
         "draw in a window of its own (the default; q or Escape ends it)", {nullptr, 0, 0},
         [](TOptions& o, long long) { o.Target = TTarget::OwnWindow; }},
        {"delay", nullptr, nullptr, V::Microseconds, "US", 0, kMaxDelayMicroseconds, kDefaultDelayMicroseconds,
         "microseconds from one frame to the next", {"delay", 10000, 100000},
         [](TOptions& o, long long v) { o.DelayMicroseconds = int32_t(v); }},
        {"stars", nullptr, nullptr, V::StarCount, "N", 0, MaxStars, settings.StarCount,
         "number of stars", {"stars", 10, 10000},
         [](TOptions& o, long long v) { o.Settings.StarCount = int32_t(v); }},
        {"color", "no-color", "colour", V::Switch, nullptr, 0, 1, settings.Colored,
         "every star in its own colour, or all white", {"color", 0, 1},
         [](TOptions& o, long long v) { o.Settings.Colored = v != 0; }},
        {"rotate", "no-rotate", nullptr, V::Switch, nullptr, 0, 1, settings.Rotating,
         "curved paths, or straight ones", {"rotate", 0, 1},
         [](TOptions& o, long long v) { o.Settings.Rotating = v != 0; }},
        {"fps", "no-fps", nullptr, V::Switch, nullptr, 0, 1, 0,
         "draw the frame rate in the lower left corner", {"showfps", 0, 1},
         [](TOptions& o, long long v) { o.ShowFps = v != 0; }},
        {"shm", "no-shm", nullptr, V::Switch, nullptr, 0, 1, 1,
         "use shared memory with the X server when it offers it", {nullptr, 0, 0},
         [](TOptions& o, long long v) { o.UseShm = v != 0; }},
        {"help", nullptr, "h", V::Switch, nullptr, 0, 1, -1, "show this text", {nullptr, 0, 0},
         [](TOptions& o, long long) { o.Help = true; }},
    };
    return table;
}

const char* UsageText()
{
    // Kept for the life of the program, since the caller gets a pointer into it.
    static const std::string usage = MakeUsage();
    return usage.c_str();
}

TOptions ParseOptions(const std::vector<std::string>& args)
{
    TOptions options;
    for (const TOptionSpec& entry : OptionTable())
        if (entry.Default >= 0) entry.Set(options, entry.Default);

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        // A lone "-" or an empty argument is refused here. A bare "--" leaves an empty name, which
        // Lookup does not find.
        if (name.compare(0, 2, "--") == 0)
            name.erase(0, 2);
        else if (name.size() > 1 && name[0] == '-')
            name.erase(0, 1);
        else
            throw EOptionError("unexpected argument \"" + arg + "\"");

        std::string inlineValue;
        // Kept apart from the text, so that "--stars=" counts as an empty value and is refused
        // instead of taking the next argument.
        bool hasInlineValue = false;
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.erase(equals);
            hasInlineValue = true;
        }
        long long value = 0;
        const TOptionSpec* entry = Lookup(name, value);
        if (!entry) throw EOptionError("unknown option \"" + arg + "\"");
        if (entry->Value == TValueKind::Switch) {
            if (hasInlineValue) throw EOptionError("option \"" + arg + "\" takes no value");
        } else {
            std::string text;
            // The next argument is taken whatever it looks like: "--delay --fps" fails because
            // "--fps" is not a number. Stepping i past it keeps it from being read as an option
            // too.
            if (hasInlineValue)
                text = inlineValue;
            else if (i + 1 < args.size())
                text = args[++i];
            else
                throw EOptionError("option \"" + arg + "\" needs a value");
            value = ValueOf(*entry, text);
        }
        entry->Set(options, value);
    }
    return options;
}
