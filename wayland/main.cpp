// cosmara-wayland: the star field on every output of a Wayland compositor,
// as an idle daemon starts it, until a key, a button, a touch, the pointer
// moving on or a stop signal ends it.
#include "wayland/Driver.h"
#include "wayland/Options.h"
#include "wayland/WaylandStarHack.h"

int main(int argc, char** argv)
{
    TWaylandOptions options;
    if (const int code =
            ReadCommandLine("cosmara-wayland", ParseWaylandOptions, WaylandUsageText(), argc, argv, options);
        code >= 0)
        return code;
    const TSettings stars = options.Settings;
    return WaylandMain(
        options, options.IdleSeconds,
        [&stars](wl_shm* shm, wl_surface* surface, const TSurfaceLayout& layout, const TDriverOptions& driver) {
            return MakeWaylandStarHack(shm, surface, layout, driver, stars);
        });
}
