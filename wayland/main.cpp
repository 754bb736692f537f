// cosmara-wayland, the Wayland edition: the star field on every output of a
// Wayland compositor. The saver's rules are engine/SaverRules.h's; this is
// what the edition does with them, in the same rows as the other editions'
// main files (app/Cosmara.cpp, x11/main.cpp, web/page.js) and the README's
// table of the editions (tests/scripts/edition_rows_test.py holds them equal):
//   Started by   itself with --when-idle or --idle (the desktop's idle protocol
//                or GNOME's idle monitor; a user unit ships for it, which the
//                settings window turns on and off), an idle daemon
//                (swayidle), or by hand; it covers every output with a surface
//                of its own (an overlay of the layer shell where offered, else
//                a full-screen window), outputs that come while it runs too,
//                and on GNOME leaves the Overview first
//   Ends on      a key, a button, a touch or the eleventh pointer motion, as
//                SIGTERM and SIGINT do; when idle started it, that input only hides it
//                until the next idle, and while it waits it has no surface and
//                no timer
//   Frame rate   --fps prints it on standard error
//   Settings     the user's settings file (~/.config/cosmara/settings, which
//                the settings window writes), an option on the command line
//                winning; a waiting saver follows the file without a restart
//   A bad value  refused before anything is shown: one line saying why (a count
//                in the saver's own sentence) and the usage on standard error,
//                exit code 1
//   Pacing       a frame every --delay (the frame period, 40 ms, by default),
//                each only after the compositor showed the last, so an output
//                that is not shown (or switched off) gets none and the program
//                sleeps in poll
// Idle is learnt in wayland/Idle.h, the input rule kept by TSaverEnding, the
// loop in wayland/Driver.cpp.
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
