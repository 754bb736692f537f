// cosmara-wayland: the star field on every output of a Wayland compositor,
// as an idle daemon starts it, until a key, a button, a touch, the pointer
// moving on or a stop signal ends it.
#include <cstdio>

#include "wayland/Driver.h"
#include "wayland/Options.h"
#include "wayland/SettingsFile.h"
#include "wayland/WaylandStarHack.h"

int main(int argc, char** argv)
{
    TWaylandOptions commandLine;
    if (const int code = ReadCommandLine(ProgramName, ParseWaylandOptions, WaylandUsageText(), argc, argv, commandLine);
        code >= 0)
        return code;
    // An --idle saver stays for the session and follows the file as it
    // changes; one shown at once reads it once.
    const bool idle = commandLine.IdleSeconds > 0 || commandLine.IdleFromSettings;
    TSettingsFile file(std::vector<std::string>(argv + 1, argv + argc), UserSettingsPath(), idle,
                       [](const std::string& line) { std::fprintf(stderr, "%s: %s\n", ProgramName, line.c_str()); });
    const TWaylandOptions& options = file.Options();
    const TSettings& shown = file.Shown();
    return WaylandMain(
        options, options.IdleSeconds,
        [&shown](wl_shm* shm, wl_surface* surface, const TSurfaceLayout& layout, const TDriverOptions& driver) {
            return MakeWaylandStarHack(shm, surface, layout, driver, shown);
        },
        idle ? &file : nullptr);
}
