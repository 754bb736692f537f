#pragma once
// The hack contract (hack/Hack.h) on Wayland. The driver owns the
// connection, the outputs, the surfaces and their roles, the input, the
// signals and the pacing; a hack is made for one wl_surface and draws on
// wl_shm buffers of its own. Its DrawFrame attaches, damages and commits
// (a commit with nothing new when the compositor holds every buffer), so
// the frame callback the driver asked for just before always comes.
// Reshape gives the size in buffer pixels.
#include <wayland-client.h>

#include <functional>
#include <memory>

#include "hack/DriverOptions.h"
#include "hack/Hack.h"

// What the driver calls once a surface has its size, to set the hack up; it
// may raise std::exception with a one-line reason. The hack's own settings
// are bound in by the program.
using TMakeSurfaceHack = std::function<std::unique_ptr<TPacedHack>(wl_shm* shm, wl_surface* surface, int width,
                                                                   int height, const TDriverOptions& options)>;
