#pragma once
// The star field as a hack: its field, the image the X server is sent, what
// changed since the last frame, and the optional frame-rate text.
#include <memory>

#include "linux/Hack.h"

// How the changed area is cut into rectangles to send: tiles of this size, and
// runs of changed tiles at most JoinGap tiles apart sent as one. Chosen from
// what Xvfb charges for a request and for a pixel (scripts/bench-linux.sh).
struct TSendGrid {
    int TileWidth = 32;
    int TileHeight = 16;
    int JoinGap = 2;
};

std::unique_ptr<THack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                    const TOptions& options);
std::unique_ptr<THack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                          const TOptions& options, const TSendGrid& grid);
