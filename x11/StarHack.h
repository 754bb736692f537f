#pragma once
// The star field as a hack: its field, the image the X server is sent, what
// changed since the last frame, and the optional frame-rate text.
#include <memory>

#include "framework/graphics/ChangedArea.h"
#include "x11/X11Hack.h"

// The star field of the options' settings, sent on the named grid.
std::unique_ptr<TX11Hack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                       const TX11Options& options);
// The same, sent on another grid (the benchmark's).
std::unique_ptr<TX11Hack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                             const TX11Options& options, const TSendGrid& grid);
