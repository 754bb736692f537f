#pragma once
// The star field as a hack: its field, the image the X server is sent, what
// changed since the last frame, and the optional frame-rate text.
#include <memory>

#include "engine/Settings.h"
#include "linux/Hack.h"

// How the changed area is cut into rectangles to send: tiles of this size, and
// runs of changed tiles at most JoinGap tiles apart sent as one. Xvfb charges
// some 270 ns a request and 0.45 ns a pixel (cosmara_rect_cost): priced so,
// this grid sent the least costly area of those tried at 1000 to 10000 stars
// and 1920x1080 to 3840x2160 (cosmara_grid_plan).
struct TSendGrid {
    int TileWidth = 16;
    int TileHeight = 16;
    int JoinGap = 4;
};

// The star field's own settings come beside the driver's options.
std::unique_ptr<THack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                    const TDriverOptions& options, const TSettings& stars);
std::unique_ptr<THack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                          const TDriverOptions& options, const TSettings& stars, const TSendGrid& grid);
