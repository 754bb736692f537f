#pragma once
// The star field as a hack: its field, the image the X server is sent, what
// changed since the last frame, and the optional frame-rate text.
#include <memory>

#include "engine/Settings.h"
#include "graphics/ChangedArea.h"
#include "x11/X11Hack.h"

// The star field's own settings come beside the driver's options.
std::unique_ptr<TX11Hack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                       const TDriverOptions& options, const TSettings& stars);
std::unique_ptr<TX11Hack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                             const TDriverOptions& options, const TSettings& stars,
                                             const TSendGrid& grid);
