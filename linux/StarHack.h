#pragma once
// The star field as a hack: its field, the image the X server is sent, what
// changed since the last frame, and the optional frame-rate text.
#include <memory>

#include "engine/Settings.h"
#include "graphics/ChangedArea.h"
#include "linux/Hack.h"

// The star field's own settings come beside the driver's options.
std::unique_ptr<THack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                    const TDriverOptions& options, const TSettings& stars);
std::unique_ptr<THack> MakeStarHackOnGrid(Display* display, Window window, const XWindowAttributes& attributes,
                                          const TDriverOptions& options, const TSettings& stars, const TSendGrid& grid);
