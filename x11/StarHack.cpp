#include "x11/StarHack.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <vector>

#include "engine/StarField.h"
#include "hack/Clock.h"
#include "x11/SendList.h"
#include "x11/XFrame.h"

namespace {
// The frame rate, drawn straight on the window over the frame in the lower
// left corner. The rectangle it covers is sent again with the next frame.
class TFpsOverlay {
public:
    // White on black in the window's own visual: the screen's white and black
    // are of the default visual and carry no opacity, so on a window with an
    // opacity byte (a compositor's) the box would be see-through while the
    // stars are not.
    TFpsOverlay(Display* display, Window window, const Visual* visual, int depth) : FDisplay(display), FWindow(window)
    {
        const unsigned long colours = visual->red_mask | visual->green_mask | visual->blue_mask;
        const unsigned long opaque = depth == 32 ? ~colours & 0xFFFFFFFFul : 0;
        Font = XLoadQueryFont(display, "fixed");
        Gc = XCreateGC(display, window, 0, nullptr);
        XSetForeground(display, Gc, colours | opaque);
        XSetBackground(display, Gc, opaque);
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

class TStarHack : public TX11Hack {
public:
    TStarHack(Display* display, Window window, const XWindowAttributes& attributes, const TDriverOptions& options,
              const TSettings& stars, const TSendGrid& grid)
        : FDisplay(display), Delay(options.DelayMicroseconds), Field(stars, attributes.width, attributes.height),
          Frame(display, window, attributes.visual, attributes.depth, options.UseShm)
    {
        Field.Changes().SetGrid(grid);
        Frame.Resize(attributes.width, attributes.height);
        Sending.Resize(attributes.width, attributes.height);
        if (options.ShowFps) Fps = std::make_unique<TFpsOverlay>(display, window, attributes.visual, attributes.depth);
    }

    int64_t DrawFrame() override
    {
        const TPixelView surface = Frame.Surface();
        Frame.Send(Sending.Rects(Field.DrawFrame(surface)));
        Drawn = true;
        if (Fps) Sending.DrawnOver(Fps->Draw(surface.Height));
        // The field draws in the shared image again next frame: the server
        // must be done with it.
        XSync(FDisplay, False);
        return Delay;
    }

    void Reshape(int width, int height) override
    {
        Frame.Resize(width, height);
        Field.Resize(width, height);
        Sending.Resize(width, height);
        Drawn = false;
    }

    bool Event(const XEvent& event) override
    {
        if (event.type != Expose) return false;
        // The image still holds the picture the window lost: it goes back at
        // once, not a whole --delay later. The frame-rate text drawn over it
        // comes back with the next frame, which goes whole.
        Sending.Exposed();
        if (!Drawn) return true;
        const XExposeEvent& e = event.xexpose;
        const TPixelView surface = Frame.Surface();
        const TRect lost = Intersect(Rect(e.x, e.y, e.x + e.width, e.y + e.height), surface.Bounds());
        if (lost.Empty()) return true;
        Exposed.assign(1, lost);
        Frame.Send(Exposed);
        XSync(FDisplay, False);
        return true;
    }

private:
    Display* FDisplay;
    int64_t Delay;
    TStarField Field;
    TXFrame Frame;
    TSendList Sending;
    std::unique_ptr<TFpsOverlay> Fps;
    // The image holds a frame to show again.
    bool Drawn = false;
    std::vector<TRect> Exposed;
};
} // namespace

std::unique_ptr<TX11Hack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                       const TDriverOptions& options, const TSettings& stars)
{
    return MakeStarHackOnGrid(display, window, attributes, options, stars, SharedImageGrid);
}

std::unique_ptr<TX11Hack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                             const TDriverOptions& options, const TSettings& stars,
                                             const TSendGrid& grid)
{
    return std::make_unique<TStarHack>(display, window, attributes, options, stars, grid);
}
