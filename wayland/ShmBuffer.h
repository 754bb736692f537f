#pragma once
// One wl_shm buffer of 32-bit pixels in memory of its own (a memfd), drawn
// on in place. The compositor holds it from its commit until it sends
// release: Busy says so, and nothing may draw on it meanwhile.
#include <wayland-client.h>

#include "graphics/PixelView.h"

class TShmBuffer {
public:
    // Raises std::runtime_error with a one-line reason.
    TShmBuffer(wl_shm* shm, int width, int height);
    ~TShmBuffer();
    TShmBuffer(const TShmBuffer&) = delete;
    TShmBuffer& operator=(const TShmBuffer&) = delete;

    TPixelView Surface() const { return FSurface; }
    wl_buffer* Buffer() const { return FBuffer; }
    bool Busy() const { return FBusy; }
    // Attached and committed: the compositor holds it until release.
    void Committed() { FBusy = true; }

private:
    static void OnRelease(void* data, wl_buffer* buffer);

    TPixelView FSurface;
    size_t Bytes = 0;
    void* Memory = nullptr;
    wl_buffer* FBuffer = nullptr;
    bool FBusy = false;
};
