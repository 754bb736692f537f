#include "x11/XFrame.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "x11/XErrors.h"

TXFrame::TXFrame(Display* display, Window window, Visual* visual, int depth, bool wantShm)
    : FDisplay(display), FWindow(window), FVisual(visual), FDepth(depth), FGc(XCreateGC(display, window, 0, nullptr)),
      FShmWanted(wantShm && XShmQueryExtension(display))
{
    if (depth == 32) FOpaque = ~uint32_t(visual->red_mask | visual->green_mask | visual->blue_mask);
}

TXFrame::~TXFrame()
{
    Free();
    XFreeGC(FDisplay, FGc);
}

void TXFrame::Free()
{
    if (FAttached) {
        XShmDetach(FDisplay, &FSegment);
        XSync(FDisplay, False);
        FAttached = false;
    }
    if (FImage) {
        // The pixel memory is ours (shared segment or FPlainMemory), not Xlib's.
        FImage->data = nullptr;
        XDestroyImage(FImage);
        FImage = nullptr;
    }
    if (FSegment.shmaddr && FSegment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(FSegment.shmaddr);
    FSegment = XShmSegmentInfo{};
    FPlainMemory.reset();
}

void TXFrame::Resize(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0) return;
    if (FShmWanted && MakeShmImage(width, height)) return;
    FShmWanted = false;
    MakePlainImage(width, height);
}

bool TXFrame::MakeShmImage(int width, int height)
{
    FImage = XShmCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, nullptr, &FSegment, unsigned(width),
                            unsigned(height));
    if (!FImage) return false;
    // The engine writes 32-bit pixels straight into this memory, laid out as
    // the server reads it; a server that packs them tighter gets the plain image.
    if (FImage->bits_per_pixel != 32 || FImage->bytes_per_line % 4 != 0) {
        Free();
        return false;
    }
    FSegment.shmid = shmget(IPC_PRIVATE, size_t(FImage->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (FSegment.shmid < 0) {
        Free();
        return false;
    }
    FSegment.shmaddr = FImage->data = static_cast<char*>(shmat(FSegment.shmid, nullptr, 0));
    FSegment.readOnly = False;
    // Marked for removal before anything can go wrong, the segment goes when
    // the last side lets go of it, even if the server or this process dies
    // during the round trips below. Linux still lets the server attach it.
    shmctl(FSegment.shmid, IPC_RMID, nullptr);
    if (FSegment.shmaddr == reinterpret_cast<char*>(-1)) {
        FImage->data = nullptr;
        Free();
        return false;
    }
    // A server on another machine refuses the attach with an X error: ask,
    // and wait for the answer before going on.
    XSync(FDisplay, False);
    (void)TakeXError();
    const Bool attached = XShmAttach(FDisplay, &FSegment);
    XSync(FDisplay, False);
    const bool ok = attached && TakeXError() == 0;
    FAttached = ok;
    if (!ok) {
        Free();
        return false;
    }
    std::memset(FImage->data, 0, size_t(FImage->bytes_per_line) * size_t(height));
    return true;
}

void TXFrame::MakePlainImage(int width, int height)
{
    FPlainMemory.reset(new uint32_t[size_t(width) * size_t(height)]());
    FImage = XCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, 0, reinterpret_cast<char*>(FPlainMemory.get()),
                         unsigned(width), unsigned(height), 32, width * 4);
    if (!FImage) {
        FPlainMemory.reset();
        throw std::runtime_error("the X server cannot take an image of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels of depth " + std::to_string(FDepth));
    }
    // XCreateImage takes the layout of the server's format for the depth,
    // which may pack a pixel into 3 bytes. This memory holds 4-byte pixels in
    // this machine's order whatever the server keeps: Xlib converts them,
    // and pads the rows, as it sends them.
    const uint32_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    FImage->byte_order = first == 1 ? LSBFirst : MSBFirst;
    FImage->bitmap_unit = 32;
    FImage->bitmap_pad = 32;
    FImage->bits_per_pixel = 32;
    FImage->bytes_per_line = width * 4;
    if (!XInitImage(FImage)) {
        Free();
        throw std::runtime_error("Xlib cannot describe an image of 32-bit pixels of depth " + std::to_string(FDepth));
    }
}

TPixelView TXFrame::Surface() const
{
    TPixelView surface;
    if (!FImage) return surface;
    surface.Pixels = reinterpret_cast<uint32_t*>(FImage->data);
    surface.Width = FImage->width;
    surface.Height = FImage->height;
    surface.Stride = FImage->bytes_per_line / 4;
    surface.Alpha = FOpaque;
    return surface;
}

void TXFrame::Send(const std::vector<TRect>& rects)
{
    if (!FImage) return;
    const TRect bounds = Rect(0, 0, FImage->width, FImage->height);
    for (const TRect& r : rects) {
        const TRect c = Intersect(r, bounds);
        if (c.Empty()) continue;
        const unsigned width = unsigned(c.Right - c.Left), height = unsigned(c.Bottom - c.Top);
        if (FAttached)
            XShmPutImage(FDisplay, FWindow, FGc, FImage, c.Left, c.Top, c.Left, c.Top, width, height, False);
        else
            XPutImage(FDisplay, FWindow, FGc, FImage, c.Left, c.Top, c.Left, c.Top, width, height);
    }
}
