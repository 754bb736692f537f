#include "framework/ui/Panel.h"

#include <algorithm>

#include "framework/ui/ImageHost.h"
#include "framework/graphics/ScopedGdi_win.h"

namespace {

void Bevel(HDC dc, RECT& rect, TBevelCut cut)
{
    if (cut == bvRaised) Frame3D(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    if (cut == bvLowered) Frame3D(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

} // namespace

void TPanel::CreateParams(TCreateParams& params)
{
    TChildControl::CreateParams(params);
    params.WindowClassName = L"TPanel";
    params.Style |= WS_CLIPCHILDREN;
    // Tab goes on into the panel's controls.
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TPanel::CreateWnd()
{
    TChildControl::CreateWnd();
    // Windows may or may not send WM_SIZE while it makes the window.
    AlignImages();
}

TImageControl* TPanel::AddImage() { return AddHostedImage(FImages, FHandle); }

int TPanel::BevelWidth() const { return (BevelOuter != bvNone ? 1 : 0) + (BevelInner != bvNone ? 1 : 0); }

void TPanel::AlignImages()
{
    const int inset = BevelWidth();
    for (auto& image : FImages)
        if (image->Align == alClient) image->SetBounds(inset, inset, Width() - 2 * inset, Height() - 2 * inset);
}

void TPanel::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_PRINTCLIENT:
        // Themed controls ask their parent for the background under them.
        Paint(reinterpret_cast<HDC>(message.WParam));
        return;
    case WM_SIZE:
        AlignImages();
        break;
    }
    TChildControl::WndProc(message);
}

void TPanel::Paint(HDC dc)
{
    RECT rect;
    if (!GetClientRect(FHandle, &rect)) return;
    // The pictures are cut out of the clipping region; a device context that
    // someone else lent us gets its own back.
    TSavedDC saved(dc);
    Bevel(dc, rect, BevelOuter);
    Bevel(dc, rect, BevelInner);
    BlitHostedImages(dc, FImages);
    (void)FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
}
