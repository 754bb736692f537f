#pragma once
// The hack contract (hack/Hack.h) on X11: a hack also hears the events on
// its window that the driver does not take itself. The driver (Driver.h)
// owns the connection, the window, the signals and the pacing.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "hack/Hack.h"
#include "x11/Options.h"

class TX11Hack : public TPacedHack {
public:
    // An event on the window that the driver did not take; true when used.
    virtual bool Event(const XEvent& event) = 0;
};

// What the driver calls once the window is known and checked, to set the hack
// up; it may raise std::exception with a one-line reason.
using TMakeX11Hack = std::function<std::unique_ptr<TX11Hack>(
    Display* display, Window window, const XWindowAttributes& attributes, const TX11Options& options)>;
