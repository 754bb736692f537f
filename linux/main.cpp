// cosmara: the star field as an XScreenSaver hack. It draws on the window the
// daemon names, on a window given by its id, or on a window of its own, until
// a signal, a key or the window's close button ends it.
#include "linux/Driver.h"
#include "linux/Options.h"
#include "linux/StarHack.h"

int main(int argc, char** argv)
{
    TOptions options;
    if (const int code = ReadCommandLine("cosmara", ParseOptions, UsageText(), argc, argv, options); code >= 0)
        return code;
    const TSettings stars = options.Settings;
    return HackMain(options, [&stars](Display* display, Window window, const XWindowAttributes& attributes,
                                      const TDriverOptions& driver) {
        return MakeStarHack(display, window, attributes, driver, stars);
    });
}
