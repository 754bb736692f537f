#pragma once
// The frame as the X server sees it: an XImage of the window's size, in
// shared memory when the server offers it, in this process's memory and sent
// through the connection otherwise (a remote display). The star field draws
// straight into its pixels; rectangles of it are put on the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/Rect.h"
#include "framework/graphics/PixelView.h"

class TXFrame {
public:
    TXFrame(Display* display, Window window, Visual* visual, int depth, bool wantShm);
    ~TXFrame();
    TXFrame(const TXFrame&) = delete;
    TXFrame& operator=(const TXFrame&) = delete;

    // A new size: a new image. Falls back to the plain path for good when
    // shared memory fails.
    void Resize(int width, int height);
    // The image's pixels, 32 bits each whatever the server keeps; no pixels
    // for an empty size.
    TPixelView Surface() const;
    // Puts these rectangles of the image on the window.
    void Send(const std::vector<TRect>& rects);

private:
    bool MakeShmImage(int width, int height);
    void MakePlainImage(int width, int height);
    void Free();

    Display* FDisplay;
    Window FWindow;
    Visual* FVisual;
    int FDepth;
    GC FGc;
    bool FShmWanted;
    // Set in every pixel on a 32-bit visual, whose top byte is opacity.
    uint32_t FOpaque = 0;
    XImage* FImage = nullptr;
    XShmSegmentInfo FSegment{};
    bool FAttached = false;
    std::unique_ptr<uint32_t[]> FPlainMemory;
};
