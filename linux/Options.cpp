#include "linux/Options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/TCosmara.h"

namespace {
const char kUsage[] =
    "Usage: cosmara [options]\n"
    "  --root              draw in XSCREENSAVER_WINDOW, or the root window without it\n"
    "  --window-id ID      draw in the window ID (decimal or 0x-hex)\n"
    "  --window            draw in a window of its own (the default; q or Escape ends it)\n"
    "  --delay US          microseconds from one frame to the next (default 40000)\n"
    "  --stars N           number of stars (default 5000)\n"
    "  --color, --no-color           every star in its own colour, or all white\n"
    "  --rotate, --no-rotate         curved paths, or straight ones\n"
    "  --fps, --no-fps               draw the frame rate in a corner\n"
    "  --shm, --no-shm               use shared memory with the X server when it offers it\n"
    "  --help              show this text\n"
    "Every option can also be written with one dash (-root, -delay 20000).\n";

// Digits only, with an optional minus sign; hex after "0x" when allowed.
bool ParseInteger(const std::string& text, bool allowHex, long long& value)
{
    if (text.empty()) return false;
    int base = 10;
    size_t start = 0;
    if (allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (text[0] == '-') {
        start = 1;
    }
    if (start >= text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = (c >= '0' && c <= '9') ||
                           (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, base);
    return errno == 0 && end && *end == '\0';
}

// The engine refuses a count beyond its bounds with this very text; the
// command line says it before any star is made.
std::string StarCountError(long long count)
{
    return "Cannot show " + std::to_string(count) + " stars: the number must be from 0 to " +
           std::to_string(TCosmara::MaxStars);
}
} // namespace

const char* UsageText() { return kUsage; }

TOptions ParseOptions(const std::vector<std::string>& args)
{
    TOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        if (name.compare(0, 2, "--") == 0)
            name.erase(0, 2);
        else if (name.size() > 1 && name[0] == '-')
            name.erase(0, 1);
        else
            throw EOptionError("unexpected argument \"" + arg + "\"");

        std::string inlineValue;
        bool hasInlineValue = false;
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.erase(equals);
            hasInlineValue = true;
        }
        const bool takesValue = name == "delay" || name == "stars" || name == "window-id";
        if (hasInlineValue && !takesValue) throw EOptionError("option \"" + arg + "\" takes no value");
        std::string value;
        if (takesValue) {
            if (hasInlineValue)
                value = inlineValue;
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw EOptionError("option \"" + arg + "\" needs a value");
        }

        long long number = 0;
        if (name == "root") {
            options.Target = TTarget::Root;
        } else if (name == "window") {
            options.Target = TTarget::OwnWindow;
        } else if (name == "window-id") {
            if (!ParseInteger(value, true, number) || number <= 0 || number > 0xFFFFFFFFLL)
                throw EOptionError("window id \"" + value + "\" is not a window number");
            options.Target = TTarget::WindowId;
            options.WindowId = static_cast<unsigned long>(number);
        } else if (name == "delay") {
            if (!ParseInteger(value, false, number) || number < 0 || number > kMaxDelayMicroseconds)
                throw EOptionError("delay \"" + value + "\" must be a number of microseconds from 0 to " +
                                   std::to_string(kMaxDelayMicroseconds));
            options.DelayMicroseconds = int32_t(number);
        } else if (name == "stars") {
            if (!ParseInteger(value, false, number)) throw EOptionError("stars \"" + value + "\" is not a number");
            if (number < 0 || number > static_cast<long long>(TCosmara::MaxStars))
                throw EOptionError(StarCountError(number));
            options.Settings.StarCount = int32_t(number);
        } else if (name == "color" || name == "colour") {
            options.Settings.Colored = true;
        } else if (name == "no-color" || name == "no-colour") {
            options.Settings.Colored = false;
        } else if (name == "rotate") {
            options.Settings.Rotating = true;
        } else if (name == "no-rotate") {
            options.Settings.Rotating = false;
        } else if (name == "fps") {
            options.ShowFps = true;
        } else if (name == "no-fps") {
            options.ShowFps = false;
        } else if (name == "shm") {
            options.UseShm = true;
        } else if (name == "no-shm") {
            options.UseShm = false;
        } else if (name == "help" || name == "h") {
            options.Help = true;
        } else {
            throw EOptionError("unknown option \"" + arg + "\"");
        }
    }
    return options;
}
