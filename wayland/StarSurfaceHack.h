#pragma once
// The star field on a Wayland surface: a field of its own, centred on the
// surface, drawn in place on two wl_shm buffers in turn with erase-only
// frames, and only the changed rectangles damaged.
#include "engine/Settings.h"
#include "wayland/SurfaceHack.h"

std::unique_ptr<TPacedHack> MakeStarSurfaceHack(wl_shm* shm, wl_surface* surface, int width, int height,
                                                const TDriverOptions& options, const TSettings& stars);
