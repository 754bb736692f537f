#include "wayland/WaylandStarHack.h"

#include <array>
#include <cstdio>

#include "engine/StarField.h"
#include "hack/Clock.h"
#include "hack/Pacing.h"
#include "wayland/Program.h"
#include "wayland/ShmBuffer.h"

namespace {
// One buffer on screen while the next is drawn. Each field remembers what it
// painted on each, so each frame erases what its own buffer held.
constexpr int BufferCount = 2;

// One region's field and where it lies in the buffers.
struct TRegionField {
    TRect Region;
    std::unique_ptr<TStarField> Field;

    TPixelView On(const TPixelView& buffer) const
    {
        TPixelView part = buffer;
        part.Pixels = buffer.Row(Region.Top) + Region.Left;
        part.Width = Region.Width();
        part.Height = Region.Height();
        return part;
    }
};

class TWaylandStarHack : public TWaylandHack {
public:
    TWaylandStarHack(wl_shm* shm, wl_surface* surface, const TSurfaceLayout& layout, const TDriverOptions& options,
                     const TSettings& stars)
        : Shm(shm), FSurface(surface), Stars(stars), Delay(options.DelayMicroseconds), ShowFps(options.ShowFps),
          Counter(NowMicroseconds())
    {
        Lay(layout);
    }

    int64_t DrawFrame() override
    {
        TShmBuffer* buffer = nullptr;
        for (auto& candidate : Buffers)
            if (!candidate->Busy()) {
                buffer = candidate.get();
                break;
            }
        if (!buffer) {
            // Nothing to draw on: the commit only carries the frame request.
            wl_surface_commit(FSurface);
            return Delay;
        }
        if (!ShownBlack) {
            // The buffers start black: the first thing the output shows is
            // the dark screen, never the desktop and never half a picture.
            ShownBlack = true;
            wl_surface_damage_buffer(FSurface, 0, 0, Layout.Width, Layout.Height);
        } else {
            for (const TRegionField& region : Fields) {
                // The area is counted from the buffer on screen, as damage is.
                const TChangedArea& area = region.Field->DrawFrame(region.On(buffer->Surface()));
                const TRect& r = region.Region;
                if (area.Whole())
                    wl_surface_damage_buffer(FSurface, r.Left, r.Top, r.Width(), r.Height());
                else
                    for (const TRect& c : area.Rects())
                        wl_surface_damage_buffer(FSurface, r.Left + c.Left, r.Top + c.Top, c.Width(), c.Height());
            }
        }
        wl_surface_attach(FSurface, buffer->Buffer(), 0, 0);
        wl_surface_commit(FSurface);
        buffer->Committed();
        if (ShowFps && Counter.Count(NowMicroseconds()))
            std::fprintf(stderr, "%s: %dx%d: FPS: %.1f\n", ProgramName, Layout.Width, Layout.Height, Counter.Rate());
        return Delay;
    }

    void Lay(const TSurfaceLayout& layout) override
    {
        if (layout == Layout) return;
        if (layout.Width != Layout.Width || layout.Height != Layout.Height) {
            for (auto& buffer : Buffers) buffer.reset();
            for (auto& buffer : Buffers) {
                buffer = std::make_unique<TShmBuffer>(Shm, layout.Width, layout.Height);
                // What lies outside every region is never drawn again.
                FillRect(buffer->Surface(), buffer->Surface().Bounds(), buffer->Surface().PixelOf(clBlack));
            }
        }
        Layout = layout;
        Fields.resize(layout.Regions.size());
        for (size_t i = 0; i < Fields.size(); ++i) {
            TRegionField& region = Fields[i];
            region.Region = layout.Regions[i];
            if (!region.Field)
                region.Field = std::make_unique<TStarField>(Stars, region.Region.Width(), region.Region.Height());
            else
                region.Field->Resize(region.Region.Width(), region.Region.Height());
            region.Field->Changes().SetGrid(RequestGrid);
            // New memory, maybe at an address an old buffer had: forget them all.
            region.Field->RememberSurfaces(BufferCount);
        }
    }

private:
    wl_shm* Shm;
    wl_surface* FSurface;
    TSettings Stars;
    int64_t Delay;
    bool ShowFps;
    bool ShownBlack = false;
    TFrameCounter Counter;
    TSurfaceLayout Layout;
    std::vector<TRegionField> Fields;
    std::array<std::unique_ptr<TShmBuffer>, BufferCount> Buffers;
};
} // namespace

std::unique_ptr<TWaylandHack> MakeWaylandStarHack(wl_shm* shm, wl_surface* surface, const TSurfaceLayout& layout,
                                                  const TDriverOptions& options, const TSettings& stars)
{
    return std::make_unique<TWaylandStarHack>(shm, surface, layout, options, stars);
}
