#pragma once
// A hack in XScreenSaver's sense, as every Linux host drives it: made when
// the place it draws in is known, asked for one frame at a time, told of a
// new size, and freed when it ends. The host owns the connection, the
// windows or surfaces, the signals and the pacing; each host's own header
// says how its hacks are made and what else they hear (x11/X11Hack.h for X11,
// wayland/WaylandHack.h for Wayland).
#include <cstdint>

class TPacedHack {
public:
    virtual ~TPacedHack() = default;
    // Draws and shows one frame; returns the microseconds to wait before the
    // next one.
    virtual int64_t DrawFrame() = 0;
    // The place it draws in has this size now, in pixels.
    virtual void Reshape(int width, int height) = 0;
};
