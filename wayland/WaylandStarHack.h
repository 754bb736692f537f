#pragma once
// The star field on a Wayland surface: a field of its own for each region of
// the surface's layout, centred on it, drawn in place on two wl_shm buffers
// in turn with erase-only frames, and only the changed rectangles damaged.
// The first commit is all black, before any star.
#include "engine/Settings.h"
#include "wayland/WaylandHack.h"

std::unique_ptr<TWaylandHack> MakeWaylandStarHack(wl_shm* shm, wl_surface* surface, const TSurfaceLayout& layout,
                                                  const TDriverOptions& options, const TSettings& stars);
