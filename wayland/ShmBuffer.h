#pragma once
// One wl_shm buffer of 32-bit pixels in memory of its own (a memfd), drawn
// on in place. The compositor holds it from its commit until it sends
// release: Busy says so, and nothing may draw on it meanwhile.
#include <wayland-client.h>

#include <cstdint>

#include "graphics/PixelView.h"
#include "wayland/Owned.h"

// Whether a buffer of width x height pixels can be shared at all: wl_shm
// takes a pool's size and a row's stride as 32-bit signed numbers. Raises
// std::runtime_error with a one-line reason when it cannot; the sizes are
// the compositor's, so they are judged in 64 bits, before anything is made.
void CheckBufferSize(int64_t width, int64_t height);

class TShmBuffer {
public:
    // Raises std::runtime_error with a one-line reason (CheckBufferSize's
    // among them) before any Wayland request for the buffer.
    TShmBuffer(wl_shm* shm, int width, int height);
    ~TShmBuffer();
    TShmBuffer(const TShmBuffer&) = delete;
    TShmBuffer& operator=(const TShmBuffer&) = delete;

    TPixelView Surface() const { return FSurface; }
    wl_buffer* Buffer() const { return FBuffer.get(); }
    bool Busy() const { return FBusy; }
    // Attached and committed: the compositor holds it until release.
    void Committed() { FBusy = true; }
    // The compositor's release, recorded.
    void Released() { FBusy = false; }

private:
    TPixelView FSurface;
    size_t Bytes = 0;
    void* Memory = nullptr;
    TOwned<wl_buffer> FBuffer{nullptr, wl_buffer_destroy};
    bool FBusy = false;
};
