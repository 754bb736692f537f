#pragma once
// The star field as a hack: its field, the image the X server is sent, what
// changed since the last frame, and the optional frame-rate text.
#include <memory>

#include "linux/Hack.h"

std::unique_ptr<THack> MakeStarHack(Display* display, Window window, const XWindowAttributes& attributes,
                                    const TOptions& options);
