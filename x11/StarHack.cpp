#include "x11/StarHack.h"

#include <X11/Xlib.h>

#include <vector>

#include "engine/StarField.h"
#include "hack/Clock.h"
#include "hack/FrameRate.h"
#include "hack/Pacing.h"
#include "x11/SendList.h"
#include "x11/XFrame.h"

namespace {
class TStarHack : public TX11Hack {
public:
    TStarHack(Display* display, Window window, const XWindowAttributes& attributes, const TX11Options& options,
              const TSendGrid& grid)
        : FDisplay(display), Delay(options.DelayMicroseconds),
          Field(options.Settings, attributes.width, attributes.height),
          Frame(display, window, attributes.visual, attributes.depth, options.UseShm)
    {
        Field.Changes().SetGrid(grid);
        Frame.Resize(attributes.width, attributes.height);
        Sending.Resize(attributes.width, attributes.height);
        if (options.ShowFps) Fps = std::make_unique<TFrameCounter>(NowMicroseconds());
    }

    int64_t DrawFrame() override
    {
        const TPixelView surface = Frame.Surface();
        // The frame rate is drawn in the image over the frame: its box goes
        // back to black before the field draws (which then leaves the
        // picture it would have left anyway), and both boxes are sent.
        if (Fps) {
            FillRect(surface, RateBox, 0);
            Sending.DrawnOver(RateBox);
        }
        const TChangedArea& changes = Field.DrawFrame(surface);
        if (Fps) {
            (void)Fps->Count(NowMicroseconds());
            RateBox = DrawFrameRate(surface, Fps->Rate());
            Sending.DrawnOver(RateBox);
        }
        Frame.Send(Sending.Rects(changes));
        Drawn = true;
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
        RateBox = TRect{};
        Drawn = false;
    }

    bool Event(const XEvent& event) override
    {
        if (event.type != Expose) return false;
        // The image still holds the picture the window lost, the frame rate
        // included: it goes back at once, not a whole --delay later.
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
    // Frames counted for --fps, and where the rate was drawn last.
    std::unique_ptr<TFrameCounter> Fps;
    TRect RateBox{};
    // The image holds a frame to show again.
    bool Drawn = false;
    std::vector<TRect> Exposed;
};
} // namespace

std::unique_ptr<TX11Hack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                       const TX11Options& options)
{
    return MakeStarHackOnGrid(display, window, attributes, options, SharedImageGrid);
}

std::unique_ptr<TX11Hack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                             const TX11Options& options, const TSendGrid& grid)
{
    return std::make_unique<TStarHack>(display, window, attributes, options, grid);
}
