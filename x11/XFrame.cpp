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
      ShmWanted(wantShm && XShmQueryExtension(display))
{
    if (depth == 32) Opaque = ~uint32_t(visual->red_mask | visual->green_mask | visual->blue_mask);
}

TXFrame::~TXFrame()
{
    Free();
    XFreeGC(FDisplay, FGc);
}

void TXFrame::Free()
{
    if (Attached) {
        XShmDetach(FDisplay, &Segment);
        XSync(FDisplay, False);
        Attached = false;
    }
    if (Image) {
        // The pixel memory is ours (shared segment or PlainMemory), not Xlib's.
        Image->data = nullptr;
        XDestroyImage(Image);
        Image = nullptr;
    }
    if (Segment.shmaddr && Segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(Segment.shmaddr);
    Segment = XShmSegmentInfo{};
    PlainMemory.reset();
}

void TXFrame::Resize(int width, int height)
{
    Free();
    if (width <= 0 || height <= 0) return;
    if (ShmWanted && MakeShmImage(width, height)) return;
    ShmWanted = false;
    MakePlainImage(width, height);
}

bool TXFrame::MakeShmImage(int width, int height)
{
    Image = XShmCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, nullptr, &Segment, unsigned(width),
                            unsigned(height));
    if (!Image) return false;
    // The engine writes 32-bit pixels straight into this memory, laid out as
    // the server reads it; a server that packs them tighter gets the plain image.
    if (Image->bits_per_pixel != 32 || Image->bytes_per_line % 4 != 0) {
        Free();
        return false;
    }
    Segment.shmid = shmget(IPC_PRIVATE, size_t(Image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (Segment.shmid < 0) {
        Free();
        return false;
    }
    Segment.shmaddr = Image->data = static_cast<char*>(shmat(Segment.shmid, nullptr, 0));
    Segment.readOnly = False;
    // Marked for removal before anything can go wrong, the segment goes when
    // the last side lets go of it, even if the server or this process dies
    // during the round trips below. Linux still lets the server attach it.
    shmctl(Segment.shmid, IPC_RMID, nullptr);
    if (Segment.shmaddr == reinterpret_cast<char*>(-1)) {
        Image->data = nullptr;
        Free();
        return false;
    }
    // A server on another machine refuses the attach with an X error: ask,
    // and wait for the answer before going on.
    XSync(FDisplay, False);
    (void)TakeXError();
    const Bool attached = XShmAttach(FDisplay, &Segment);
    XSync(FDisplay, False);
    const bool ok = attached && TakeXError() == 0;
    Attached = ok;
    if (!ok) {
        Free();
        return false;
    }
    std::memset(Image->data, 0, size_t(Image->bytes_per_line) * size_t(height));
    return true;
}

void TXFrame::MakePlainImage(int width, int height)
{
    PlainMemory.reset(new uint32_t[size_t(width) * size_t(height)]());
    Image = XCreateImage(FDisplay, FVisual, unsigned(FDepth), ZPixmap, 0, reinterpret_cast<char*>(PlainMemory.get()),
                         unsigned(width), unsigned(height), 32, width * 4);
    if (!Image) {
        PlainMemory.reset();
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
    Image->byte_order = first == 1 ? LSBFirst : MSBFirst;
    Image->bitmap_unit = 32;
    Image->bitmap_pad = 32;
    Image->bits_per_pixel = 32;
    Image->bytes_per_line = width * 4;
    if (!XInitImage(Image)) {
        Free();
        throw std::runtime_error("Xlib cannot describe an image of 32-bit pixels of depth " + std::to_string(FDepth));
    }
}

TPixelView TXFrame::Surface() const
{
    TPixelView surface;
    if (!Image) return surface;
    surface.Pixels = reinterpret_cast<uint32_t*>(Image->data);
    surface.Width = Image->width;
    surface.Height = Image->height;
    surface.Stride = Image->bytes_per_line / 4;
    surface.Alpha = Opaque;
    return surface;
}

void TXFrame::Send(const std::vector<TRect>& rects)
{
    if (!Image) return;
    const TRect bounds = Rect(0, 0, Image->width, Image->height);
    for (const TRect& r : rects) {
        const TRect c = Intersect(r, bounds);
        if (c.Empty()) continue;
        const unsigned width = unsigned(c.Right - c.Left), height = unsigned(c.Bottom - c.Top);
        if (Attached)
            XShmPutImage(FDisplay, FWindow, FGc, Image, c.Left, c.Top, c.Left, c.Top, width, height, False);
        else
            XPutImage(FDisplay, FWindow, FGc, Image, c.Left, c.Top, c.Left, c.Top, width, height);
    }
}
