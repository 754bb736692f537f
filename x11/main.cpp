// cosmara: the star field as an XScreenSaver hack. It draws on the window the
// daemon names, on a window given by its id, or on a window of its own, until
// a signal, a key or the window's close button ends it.
#include "x11/Driver.h"
#include "x11/Options.h"
#include "x11/StarHack.h"

int main(int argc, char** argv)
{
    TX11Options options;
    if (const int code = ReadCommandLine("cosmara", ParseX11Options, X11UsageText(), argc, argv, options); code >= 0)
        return code;
    const TSettings stars = options.Settings;
    return X11Main(options, [&stars](Display* display, Window window, const XWindowAttributes& attributes,
                                     const TDriverOptions& driver) {
        return MakeStarHack(display, window, attributes, driver, stars);
    });
}
