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
        : FDisplay(display), FDelay(options.DelayMicroseconds),
          FField(options.Settings, attributes.width, attributes.height),
          FFrame(display, window, attributes.visual, attributes.depth, options.UseShm)
    {
        FField.Changes().SetGrid(grid);
        FFrame.Resize(attributes.width, attributes.height);
        FSending.Resize(attributes.width, attributes.height);
        if (options.ShowFps) FFps = std::make_unique<TFrameCounter>(NowMicroseconds());
    }

    int64_t DrawFrame() override
    {
        const TPixelView surface = FFrame.Surface();
        // The frame rate is drawn in the image over the frame: its box goes
        // back to black before the field draws (which then leaves the
        // picture it would have left anyway), and both boxes are sent.
        if (FFps) {
            FillRect(surface, FRateBox, 0);
            FSending.DrawnOver(FRateBox);
        }
        const TChangedArea& changes = FField.DrawFrame(surface);
        if (FFps) {
            (void)FFps->Count(NowMicroseconds());
            FRateBox = DrawFrameRate(surface, FFps->Rate());
            FSending.DrawnOver(FRateBox);
        }
        FFrame.Send(FSending.Rects(changes));
        FDrawn = true;
        // The field draws in the shared image again next frame: the server
        // must be done with it.
        XSync(FDisplay, False);
        return FDelay;
    }

    void Reshape(int width, int height) override
    {
        FFrame.Resize(width, height);
        FField.Resize(width, height);
        FSending.Resize(width, height);
        FRateBox = TRect{};
        FDrawn = false;
    }

    bool Event(const XEvent& event) override
    {
        if (event.type != Expose) return false;
        // The image still holds the picture the window lost, the frame rate
        // included: it goes back at once, not a whole --delay later.
        FSending.Exposed();
        if (!FDrawn) return true;
        const XExposeEvent& e = event.xexpose;
        const TPixelView surface = FFrame.Surface();
        const TRect lost = Intersect(Rect(e.x, e.y, e.x + e.width, e.y + e.height), surface.Bounds());
        if (lost.Empty()) return true;
        FExposed.assign(1, lost);
        FFrame.Send(FExposed);
        XSync(FDisplay, False);
        return true;
    }

private:
    Display* FDisplay;
    int64_t FDelay;
    TStarField FField;
    TXFrame FFrame;
    TSendList FSending;
    // Frames counted for --fps, and where the rate was drawn last.
    std::unique_ptr<TFrameCounter> FFps;
    TRect FRateBox{};
    // The image holds a frame to show again.
    bool FDrawn = false;
    std::vector<TRect> FExposed;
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
