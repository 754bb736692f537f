#include "ui/Panel.h"

#include <algorithm>

#include "ui/ImageHost.h"
#include "ui/ScopedGdi.h"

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

TImage* TPanel::AddImage() { return AddHostedImage(FImages, FHandle); }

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
    case WM_PAINT: {
        TPaintScope paint(FHandle);
        if (paint.DC()) Paint(paint.DC());
        return;
    }
    case WM_PRINTCLIENT: {
        // Themed controls ask their parent for the background under them.
        Paint(reinterpret_cast<HDC>(message.WParam));
        return;
    }
    case WM_ERASEBKGND:
        // The paint covers everything, the pictures first and the face
        // around them after, so nothing flashes.
        message.Result = 1;
        return;
    case WM_SIZE:
        AlignImages();
        break;
    case WM_SETCURSOR:
        // Our window classes have no cursor of their own.
        if (reinterpret_cast<HWND>(message.WParam) == FHandle && LOWORD(message.LParam) == HTCLIENT) {
            (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            message.Result = TRUE;
            return;
        }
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
