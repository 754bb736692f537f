#pragma once
// The hack contract (hack/Hack.h) on Wayland. The driver owns the
// connection, the outputs, the surfaces and their roles, the input, the
// signals and the pacing; a hack is made for one wl_surface and draws on
// wl_shm buffers of its own. Its DrawFrame attaches, damages and commits
// (a commit with nothing new when the compositor holds every buffer), so
// the frame callback the driver asked for just before always comes.
#include <wayland-client.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/Rect.h"
#include "hack/DriverOptions.h"
#include "hack/Hack.h"

// A surface's picture in buffer pixels, and where in it each output lies:
// one field a region. A surface on one output has one region, the whole
// picture; a compositor that makes one full-screen window span several
// outputs gives it one region an output, so that each still gets its own
// field, centred on it. What lies in no region stays black.
struct TSurfaceLayout {
    int Width = 0;
    int Height = 0;
    std::vector<TRect> Regions;

    bool operator==(const TSurfaceLayout& other) const
    {
        return Width == other.Width && Height == other.Height && Regions == other.Regions;
    }
    bool operator!=(const TSurfaceLayout& other) const { return !(*this == other); }
};

class TWaylandHack : public TPacedHack {
public:
    // The surface has this layout now. Reshape (one region, the whole
    // picture) is the same for a hack that is told only a size.
    virtual void Lay(const TSurfaceLayout& layout) = 0;
    void Reshape(int width, int height) override { Lay({width, height, {Rect(0, 0, width, height)}}); }
};

// What the driver calls once a surface has its layout, to set the hack up;
// it may raise std::exception with a one-line reason. The hack's own
// settings are bound in by the program.
using TMakeWaylandHack = std::function<std::unique_ptr<TWaylandHack>(
    wl_shm* shm, wl_surface* surface, const TSurfaceLayout& layout, const TDriverOptions& options)>;
