/* Counts the frames a program really shows on an X display, from outside it: every
 * drawing on the screen reaches the X server, which reports it through the DAMAGE
 * extension on the root window. Wine shows a frame as one or a few images put at once,
 * so reports closer together than the gap belong to one frame. A frame rate of 25 per
 * second leaves 40 ms between frames, far more than the gap.
 *
 * The pixels of every report are added up as well: what the program's frames made the
 * server draw, which is what Wine sent it.
 *
 * Usage: count_frames SECONDS [GAP_MS, default 8]
 * Prints "frames F reports R seconds S pixels P". Built and run by scripts/probe.sh. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fputs("usage: count_frames SECONDS [GAP_MS]\n", stderr);
        return 2;
    }
    double seconds = atof(argv[1]);
    unsigned long gap = argc > 2 ? strtoul(argv[2], NULL, 10) : 8;

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fputs("cannot open the display\n", stderr);
        return 1;
    }
    int event_base, error_base;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        fputs("the X server has no DAMAGE extension\n", stderr);
        return 1;
    }
    /* Raw rectangles: one report per drawing, none merged away while we are busy. */
    Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
    XSync(display, False);

    long frames = 0, reports = 0;
    long long pixels = 0;
    Time last = 0;
    int started = 0;
    double end = Now() + seconds;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    for (double left = seconds; left > 0; left = end - Now()) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != event_base + XDamageNotify) continue;
            const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
            ++reports;
            pixels += (long long)notify->area.width * notify->area.height;
            if (!started || notify->timestamp - last > gap) ++frames;
            started = 1;
            last = notify->timestamp;
        }
        (void)poll(&connection, 1, (int)(left * 1000) + 1);
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    printf("frames %ld reports %ld seconds %.3f pixels %lld\n", frames, reports, seconds, pixels);
    return 0;
}
