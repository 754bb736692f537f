#include "wayland/StarSurfaceHack.h"

#include <array>
#include <cstdio>

#include "engine/StarField.h"
#include "hack/Clock.h"
#include "wayland/ShmBuffer.h"

namespace {
// One buffer on screen while the next is drawn. The field remembers what it
// painted on each, so each frame erases what its own buffer held.
constexpr int kBuffers = 2;

class TStarSurfaceHack : public TPacedHack {
public:
    TStarSurfaceHack(wl_shm* shm, wl_surface* surface, int width, int height, const TDriverOptions& options,
                     const TSettings& stars)
        : Shm(shm), FSurface(surface), Delay(options.DelayMicroseconds), ShowFps(options.ShowFps),
          Field(stars, width, height)
    {
        Field.Changes().SetGrid(RequestGrid);
        MakeBuffers(width, height);
        Since = NowMicroseconds();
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
        // The area is counted from the buffer on screen, as damage is.
        const TChangedArea& area = Field.DrawFrame(buffer->Surface());
        if (area.Whole())
            wl_surface_damage_buffer(FSurface, 0, 0, Field.Width(), Field.Height());
        else
            for (const TRect& r : area.Rects())
                wl_surface_damage_buffer(FSurface, r.Left, r.Top, r.Width(), r.Height());
        wl_surface_attach(FSurface, buffer->Buffer(), 0, 0);
        wl_surface_commit(FSurface);
        buffer->Committed();
        if (ShowFps) CountFrame();
        return Delay;
    }

    void Reshape(int width, int height) override
    {
        if (width == Field.Width() && height == Field.Height()) return;
        MakeBuffers(width, height);
        Field.Resize(width, height);
    }

private:
    void MakeBuffers(int width, int height)
    {
        for (auto& buffer : Buffers) buffer.reset();
        for (auto& buffer : Buffers) buffer = std::make_unique<TShmBuffer>(Shm, width, height);
        // New memory, maybe at an address an old buffer had: forget them all.
        Field.RememberSurfaces(kBuffers);
    }

    void CountFrame()
    {
        ++Frames;
        const int64_t now = NowMicroseconds();
        if (now - Since < 1000000) return;
        std::fprintf(stderr, "cosmara-wayland: %dx%d: FPS: %.1f\n", Field.Width(), Field.Height(),
                     double(Frames) * 1e6 / double(now - Since));
        Frames = 0;
        Since = now;
    }

    wl_shm* Shm;
    wl_surface* FSurface;
    int64_t Delay;
    bool ShowFps;
    TStarField Field;
    std::array<std::unique_ptr<TShmBuffer>, kBuffers> Buffers;
    int64_t Since = 0;
    int Frames = 0;
};
} // namespace

std::unique_ptr<TPacedHack> MakeStarSurfaceHack(wl_shm* shm, wl_surface* surface, int width, int height,
                                                const TDriverOptions& options, const TSettings& stars)
{
    return std::make_unique<TStarSurfaceHack>(shm, surface, width, height, options, stars);
}
