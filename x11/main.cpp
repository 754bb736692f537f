// cosmara, the X11 edition: the star field as an XScreenSaver hack. The
// saver's rules are engine/SaverRules.h's; this is what the edition does
// with them, beside the other editions (app/Cosmara.cpp, wayland/Driver.cpp,
// web/page.js):
//   Draws on    the window the daemon names in XSCREENSAVER_WINDOW, or the
//               root window (--root); a window given by its id (--window-id);
//               or a window of its own (the default).
//   Ends on     SIGTERM or SIGINT, between two frames: the daemon watches the
//               input and stops the hack. In its own window q, Escape or the
//               close button end it. A lost window or display ends it with
//               one line.
//   Frame rate  --fps draws it in the lower left corner of the window.
//   Settings    the command line only, offered to xscreensaver-settings by
//               cosmara.xml; it never reads or writes Cosmara.ini.
//   Bad value   refused before anything is drawn: one line saying why (a
//               count in the saver's own sentence) and the usage on standard
//               error, exit code 1.
//   Pacing      --delay between frames, the frame period by default; a slow
//               frame lowers the rate.
#include "x11/Driver.h"
#include "x11/Options.h"
#include "x11/StarHack.h"

int main(int argc, char** argv)
{
    TX11Options options;
    if (const int code = ReadCommandLine("cosmara", ParseX11Options, X11UsageText(), argc, argv, options); code >= 0)
        return code;
    return X11Main(options, MakeStarHack);
}
