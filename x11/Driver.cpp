/*
 * Runs one hack on one X11 window: it finds or makes the window, checks its visual, then
 * alternates events, a frame and a wait until a stop signal, a quit or the loss of the window.
 * X11Main hands Run to the stop-signal watcher. Run and HandleEvents share a TShownWindow: events
 * record the size and the reason to end there, and the loop acts on them between frames. The error
 * handlers must be in place before a window named from outside is queried, and the visual must
 * pass before the hack is made.
 */
#include "x11/Driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hack/Clock.h"
#include "hack/OwnWindow.h"
#include "hack/Pacing.h"
#include "hack/ProgramEnd.h"
#include "hack/SignalPipe.h"
#include "x11/Visual.h"
#include "x11/XErrors.h"

namespace {
const char kProgram[] = "cosmara";

int Fail(const std::string& reason) { return FailureLine(kProgram, reason); }

// The window the daemon made for us, or the root window when started by hand.
bool RootTarget(Display* display, Window& window, std::string& error)
{
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    if (!named || !*named) {
        window = DefaultRootWindow(display);
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(named, &end, 0);
    // Errno, zeroed above, is how strtoul reports overflow; a leftover character rejects text such
    // as "12abc", and zero is no window. Base 0 takes hexadecimal and decimal alike: "0x1a00007"
    // and "27262983" name the same window.
    if (errno != 0 || !end || *end != '\0' || id == 0) {
        error = std::string("XSCREENSAVER_WINDOW \"") + named + "\" is not a window number";
        return false;
    }
    window = Window(id);
    return true;
}

// Of the screen's default visual, which it is given; mapped only once the
// caller has checked that visual.
Window MakeOwnWindow(Display* display, Atom deleteWindow)
{
    const int screen = DefaultScreen(display);
    const int width = std::min(DisplayWidth(display, screen), OwnWindowWidth);
    const int height = std::min(DisplayHeight(display, screen), OwnWindowHeight);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | StructureNotifyMask | ExposureMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, OwnWindowTitle);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(OwnWindowTitle), int(sizeof OwnWindowTitle - 1));
    // Desktops group windows by the class hint's name, as they do by a
    // Wayland window's app id.
    XClassHint hint;
    // XClassHint wants writable strings, hence the local copies; sizeof counts the closing zero,
    // so the copy stays terminated.
    char name[sizeof OwnWindowAppId];
    std::memcpy(name, OwnWindowAppId, sizeof name);
    char className[] = "Cosmara";
    hint.res_name = name;
    hint.res_class = className;
    XSetClassHint(display, window, &hint);
    Atom protocols[] = {deleteWindow};
    XSetWMProtocols(display, window, protocols, 1);
    return window;
}

// Closes the connection on each early return of Run, unless the pointer was released first.
struct TDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

enum class TRunState { Running, Quit, WindowLost };

// The window and what the driver itself does with its events.
struct TShownWindow {
    Window Id = 0;
    bool Own = false;
    Atom Protocols = 0;
    Atom DeleteWindow = 0;
    int Width = 0;
    int Height = 0;
    // Set by a change of size and cleared by the loop just before Reshape, so several changes
    // between two frames cost one Reshape, to the last size.
    bool Resized = false;
    TRunState End = TRunState::Running;
};

void HandleEvents(Display* display, TShownWindow& target, TX11Hack& hack)
{
    // XPending keeps XNextEvent from blocking when the queue is empty. Once End is set, the
    // remaining events stay unread.
    while (target.End == TRunState::Running && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // Cases that continue keep their event from the hack; those that break pass it on, even a
        // key that has just set Quit.
        switch (event.type) {
        case ConfigureNotify:
            // A move also sends ConfigureNotify, so the size is compared with the last one known.
            if (event.xconfigure.window == target.Id &&
                (event.xconfigure.width != target.Width || event.xconfigure.height != target.Height)) {
                target.Width = event.xconfigure.width;
                target.Height = event.xconfigure.height;
                target.Resized = true;
            }
            continue;
        case DestroyNotify:
            if (event.xdestroywindow.window == target.Id) target.End = TRunState::WindowLost;
            continue;
        case KeyPress:
            if (target.Own) {
                // Index 0 is the key's unshifted symbol, so Shift does not stop q from quitting.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_q || key == XK_Q || key == XK_Escape) target.End = TRunState::Quit;
            }
            break;
        case ClientMessage:
            // Anyone can send a window any message: only the window manager's
            // close request of the protocol the window signed up for counts.
            if (target.Own && event.xclient.message_type == target.Protocols && event.xclient.format == 32 &&
                Atom(event.xclient.data.l[0]) == target.DeleteWindow)
                target.End = TRunState::Quit;
            break;
        default:
            break;
        }
        (void)hack.Event(event);
    }
    // Asked on each call, even when no event was waiting; a loss outranks a Quit set above.
    if (WatchedWindowLost()) target.End = TRunState::WindowLost;
}

int Run(const TX11Options& options, const TMakeX11Hack& make)
{
    std::unique_ptr<Display, TDisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        return Fail(std::string("cannot open display \"") + (name ? name : "") + "\"");
    }
    Display* display = connection.get();
    InstallXErrorHandlers();

    TShownWindow target;
    target.Protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    target.DeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    std::string error;
    if (options.WindowId != 0) {
        target.Id = Window(options.WindowId);
    } else if (options.Target == TTarget::Root) {
        if (!RootTarget(display, target.Id, error)) return Fail(error);
    } else {
        const int screen = DefaultScreen(display);
        // The own window copies the default visual, so that is checked before the window exists;
        // the later check covers all targets by their actual attributes.
        const std::string unsupported =
            UnsupportedVisual(DefaultVisual(display, screen), DefaultDepth(display, screen));
        if (!unsupported.empty()) return Fail(unsupported);
        target.Id = MakeOwnWindow(display, target.DeleteWindow);
        target.Own = true;
    }

    XWindowAttributes attributes;
    // This waits for the server's answer, so a wrong window number shows up here, before any
    // drawing.
    if (!XGetWindowAttributes(display, target.Id, &attributes)) {
        (void)TakeXError();
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(target.Id));
        return Fail(std::string("there is no window ") + id);
    }
    const std::string unsupported = UnsupportedVisual(attributes.visual, attributes.depth);
    if (!unsupported.empty()) return Fail(unsupported);
    // The own window chose its events when created. Another's window is asked for size,
    // destruction and exposure but not keys, which HandleEvents would not act on there.
    if (target.Own)
        XMapWindow(display, target.Id);
    else
        XSelectInput(display, target.Id, StructureNotifyMask | ExposureMask);
    WatchWindowForLoss(target.Id);
    target.Width = attributes.width;
    target.Height = attributes.height;

    // Declared after the connection, so the hack is destroyed first, while the display is still
    // open.
    std::unique_ptr<TX11Hack> hack = make(display, target.Id, attributes, options);

    // Polling the signal descriptor beside the connection lets a stop signal cut the wait short.
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    int64_t due = NowMicroseconds();
    while (!StopRequested()) {
        HandleEvents(display, target, *hack);
        if (target.End != TRunState::Running) break;
        if (target.Resized) {
            target.Resized = false;
            hack->Reshape(target.Width, target.Height);
        }
        const int64_t delay = hack->DrawFrame();
        (void)TakeXError();

        int64_t now = NowMicroseconds();
        due = NextFrameDue(due, delay, now);
        // An event can wake poll early, so the wait resumes for what is left: with 20 ms to go and
        // an event after 5, about 15 remain. A resize arriving here is applied before the next
        // frame.
        while (now < due && !StopRequested() && target.End == TRunState::Running) {
            const int timeout = PollTimeoutMs(due, now);
            if (poll(waits, 2, timeout) > 0 && (waits[0].revents & POLLIN)) HandleEvents(display, target, *hack);
            now = NowMicroseconds();
        }
        if (target.End != TRunState::Running) break;
    }
    if (target.End == TRunState::WindowLost) {
        // The daemon stops a hack with SIGTERM and destroys its window at
        // about the same moment, in either order. A loss followed at once by
        // the signal is an orderly stop, not a fault to report.
        pollfd stop = {StopSignalFd(), POLLIN, 0};
        // Waits at most 250 ms; poll's own result is ignored because StopRequested is asked again
        // below to choose between a normal end and a failure.
        if (!StopRequested()) (void)poll(&stop, 1, 250);
        // Nothing more may be sent about the lost window: let the end of the
        // process take the connection down.
        (void)connection.release();
        if (!StopRequested()) return Fail("the window it was drawing in is gone");
    }
    return 0;
}
} // namespace

int X11Main(const TX11Options& options, const TMakeX11Hack& make)
{
    return RunWatchingStopSignals(kProgram, [&] { return Run(options, make); });
}
