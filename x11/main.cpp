// cosmara, the X11 edition: the star field as an XScreenSaver hack. The
// saver's rules are engine/SaverRules.h's; this is what the edition does
// with them, in the same rows as the other editions' main files
// (app/Cosmara.cpp, wayland/main.cpp, web/page.js) and the README's table of
// the editions (tests/scripts/edition_rows_test.py holds them equal):
//   Started by   the XScreenSaver daemon (--root: the window it names in
//                XSCREENSAVER_WINDOW, or the root window), or by hand: in a
//                window given by its id (--window-id) or in a window of its own
//                (the default)
//   Ends on      SIGTERM or SIGINT, between two frames (the daemon watches the
//                input); in its own window q, Escape or closing it; a lost
//                window or display ends it with one line
//   Frame rate   --fps draws it in the lower left corner
//   Settings     the command line only (cosmara.xml offers them to
//                xscreensaver-settings); it never reads or writes Cosmara.ini
//   A bad value  refused before anything is drawn: one line saying why (a count
//                in the saver's own sentence) and the usage on standard error,
//                exit code 1
//   Pacing       --delay between frames, the frame period (40 ms) by default; a
//                slow frame lowers the rate
#include "x11/Driver.h"
#include "x11/Options.h"
#include "x11/ProgramName.h"
#include "x11/StarHack.h"

int main(int argc, char** argv)
{
    TX11Options options;
    if (const int code = ReadCommandLine(ProgramName, ParseX11Options, X11UsageText(), argc, argv, options); code >= 0)
        return code;
    return X11Main(options, MakeStarHack);
}
