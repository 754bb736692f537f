#pragma once
// A hack in XScreenSaver's sense: made when the window is known (set up),
// asked for one frame at a time, told of a new size and of the events the
// driver does not take itself, and freed when it ends. The driver (Driver.h)
// owns the connection, the window, the signals and the pacing.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "linux/Options.h"

class THack {
public:
    virtual ~THack() = default;
    // Draws and shows one frame; returns the microseconds to wait before the
    // next one.
    virtual int64_t DrawFrame() = 0;
    // The window has this size now.
    virtual void Reshape(int width, int height) = 0;
    // An event on the window that the driver did not take; true when used.
    virtual bool Event(const XEvent& event) = 0;
};

// What the driver calls once the window is known and checked, to set the hack
// up; it may raise std::exception with a one-line reason.
using TMakeHack = std::function<std::unique_ptr<THack>(Display* display, Window window,
                                                       const XWindowAttributes& attributes,
                                                       const TOptions& options)>;
