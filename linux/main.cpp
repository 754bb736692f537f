// cosmara: the star field as an XScreenSaver hack. It draws on the window the
// daemon names, on a window given by its id, or on a window of its own, until
// a signal, a key or the window's close button ends it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/TCosmara.h"
#include "graphics/Image.h"
#include "linux/ChangeFinder.h"
#include "linux/Options.h"
#include "linux/SignalPipe.h"
#include "linux/Visual.h"
#include "linux/XErrors.h"
#include "linux/XFrame.h"

namespace {
const char kTitle[] = "Cosmara XE";

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "cosmara: %s\n", reason.c_str());
    return 1;
}

int64_t NowMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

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
    if (errno != 0 || !end || *end != '\0' || id == 0) {
        error = std::string("XSCREENSAVER_WINDOW \"") + named + "\" is not a window number";
        return false;
    }
    window = Window(id);
    return true;
}

Window MakeOwnWindow(Display* display, Atom deleteWindow)
{
    const int screen = DefaultScreen(display);
    const int width = std::min(DisplayWidth(display, screen), 800);
    const int height = std::min(DisplayHeight(display, screen), 600);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | StructureNotifyMask | ExposureMask;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(width), unsigned(height),
                                        0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, kTitle);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kTitle), int(sizeof kTitle - 1));
    XClassHint hint;
    char name[] = "cosmara";
    char className[] = "Cosmara";
    hint.res_name = name;
    hint.res_class = className;
    XSetClassHint(display, window, &hint);
    Atom protocols[] = {deleteWindow};
    XSetWMProtocols(display, window, protocols, 1);
    XMapWindow(display, window);
    return window;
}

// The frame rate, drawn straight on the window over the frame in the lower
// left corner. The rectangle it covers is sent again with the next frame.
class TFpsOverlay {
public:
    TFpsOverlay(Display* display, Window window) : FDisplay(display), FWindow(window)
    {
        Font = XLoadQueryFont(display, "fixed");
        Gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, Gc, WhitePixel(display, DefaultScreen(display)));
        XSetBackground(display, Gc, BlackPixel(display, DefaultScreen(display)));
        if (Font) XSetFont(display, Gc, Font->fid);
        Since = NowMicroseconds();
    }
    ~TFpsOverlay()
    {
        if (Font) XFreeFont(FDisplay, Font);
        XFreeGC(FDisplay, Gc);
    }
    TFpsOverlay(const TFpsOverlay&) = delete;
    TFpsOverlay& operator=(const TFpsOverlay&) = delete;

    // Draws the rate for the frame just shown; returns the rectangle covered.
    TRect Draw(int height)
    {
        ++Frames;
        const int64_t now = NowMicroseconds();
        if (now - Since >= 1000000) {
            Rate = double(Frames) * 1e6 / double(now - Since);
            Frames = 0;
            Since = now;
        }
        if (!Font) return TRect{};
        char text[32];
        const int length = std::snprintf(text, sizeof text, "FPS: %.1f", Rate);
        const int ascent = Font->ascent, descent = Font->descent;
        const int x = 10, baseline = height - 10 - descent;
        XDrawImageString(FDisplay, FWindow, Gc, x, baseline, text, length);
        return Rect(x, baseline - ascent, x + XTextWidth(Font, text, length), baseline + descent);
    }

private:
    Display* FDisplay;
    Window FWindow;
    XFontStruct* Font = nullptr;
    GC Gc;
    int64_t Since = 0;
    int Frames = 0;
    double Rate = 0.0;
};

struct TDisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

enum class TEnd { Running, Quit, WindowLost };

int Run(const TOptions& options)
{
    std::unique_ptr<Display, TDisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        return Fail(std::string("cannot open display \"") + (name ? name : "") + "\"");
    }
    Display* display = connection.get();
    InstallXErrorHandlers();

    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window window = 0;
    bool own = false;
    std::string error;
    switch (options.Target) {
    case TTarget::Root:
        if (!RootTarget(display, window, error)) return Fail(error);
        break;
    case TTarget::WindowId:
        window = Window(options.WindowId);
        break;
    case TTarget::OwnWindow:
        window = MakeOwnWindow(display, deleteWindow);
        own = true;
        break;
    }

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        (void)TakeXError();
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
        return Fail(std::string("there is no window ") + id);
    }
    const std::string unsupported = UnsupportedVisual(attributes.visual, attributes.depth);
    if (!unsupported.empty()) return Fail(unsupported);
    if (!own) XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    WatchWindowForLoss(window);

    int width = attributes.width, height = attributes.height;
    TImage image;
    image.SetBounds(0, 0, width, height);
    TCosmara sky(&image, options.Settings);
    sky.Resize();
    TXFrame frame(display, window, attributes.visual, attributes.depth, options.UseShm);
    frame.Resize(width, height);
    TChangeFinder finder;
    finder.Resize(width, height);
    std::unique_ptr<TFpsOverlay> fps;
    if (options.ShowFps) fps = std::make_unique<TFpsOverlay>(display, window);

    TBitmap* bitmap = image.Picture()->Bitmap();
    const TChangeFinder::TCopy copyToFrame = [&frame, bitmap](const TRect& r) { frame.Copy(*bitmap, r); };

#ifdef COSMARA_SEND_WHOLE_FRAMES
    std::vector<TRect> wholeFrame(1);
#endif

    TEnd end = TEnd::Running;
    auto handleEvents = [&] {
        while (end == TEnd::Running && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case ConfigureNotify:
                if (event.xconfigure.window == window) {
                    width = event.xconfigure.width;
                    height = event.xconfigure.height;
                }
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window) end = TEnd::WindowLost;
                break;
            case Expose:
                finder.Invalidate();
                break;
            case KeyPress:
                if (own) {
                    const KeySym key = XLookupKeysym(&event.xkey, 0);
                    if (key == XK_q || key == XK_Q || key == XK_Escape) end = TEnd::Quit;
                }
                break;
            case ClientMessage:
                if (own && Atom(event.xclient.data.l[0]) == deleteWindow) end = TEnd::Quit;
                break;
            default:
                break;
            }
        }
        if (WatchedWindowLost()) end = TEnd::WindowLost;
    };

    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    int64_t due = NowMicroseconds();
    while (!StopRequested()) {
        handleEvents();
        if (end != TEnd::Running) break;
        if (width != image.Width() || height != image.Height()) {
            image.SetBounds(0, 0, width, height);
            sky.Resize();
            frame.Resize(width, height);
            finder.Resize(width, height);
        }
        sky.DrawFrame();
#ifdef COSMARA_SEND_WHOLE_FRAMES
        // Only in the benchmark's yardstick build: every frame copied and sent
        // whole, with no looking for changes.
        wholeFrame[0] = Rect(0, 0, width, height);
        frame.Copy(*bitmap, wholeFrame[0]);
        frame.Send(wholeFrame);
#else
        frame.Send(finder.Find(*bitmap, copyToFrame));
#endif
        if (fps) finder.Touch(fps->Draw(height));
        // The shared image is written again next frame: the server must be
        // done with it. This also brings any error of the frame home.
        XSync(display, False);
        (void)TakeXError();

        due += options.DelayMicroseconds;
        int64_t now = NowMicroseconds();
        if (due < now) due = now; // a slow frame lowers the rate; frames never pile up
        while (now < due && !StopRequested() && end == TEnd::Running) {
            const int timeout = int((due - now + 999) / 1000);
            if (poll(waits, 2, timeout) > 0 && (waits[0].revents & POLLIN)) handleEvents();
            now = NowMicroseconds();
        }
        if (end != TEnd::Running) break;
    }
    if (end == TEnd::WindowLost) {
        // The daemon stops a hack with SIGTERM and destroys its window at
        // about the same moment, in either order. A loss followed at once by
        // the signal is an orderly stop, not a fault to report.
        pollfd stop = {StopSignalFd(), POLLIN, 0};
        if (!StopRequested()) (void)poll(&stop, 1, 250);
        // Nothing more may be sent about the lost window: let the end of the
        // process take the connection down.
        (void)connection.release();
        if (!StopRequested()) return Fail("the window it was drawing in is gone");
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EOptionError& e) {
        std::fprintf(stderr, "cosmara: %s\n%s", e.what(), UsageText());
        return 1;
    }
    if (options.Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (!InstallStopSignals()) return Fail(std::string("cannot watch for signals: ") + std::strerror(errno));
    try {
        return Run(options);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
