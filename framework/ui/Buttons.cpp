#include "framework/ui/Buttons.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "framework/graphics/Colors.h"
#include "framework/graphics/TopDownDib_win.h"
#include "framework/system/Exceptions.h"
#include "framework/graphics/ScopedGdi_win.h"

namespace {

constexpr int GlyphSize = 16;
// Pixels of this colour are left out when the glyph is drawn.
constexpr COLORREF GlyphKey = RGB(255, 0, 255);

struct TStroke {
    float X1, Y1, X2, Y2;
};

float DistanceToStroke(float x, float y, const TStroke& s)
{
    const float dx = s.X2 - s.X1;
    const float dy = s.Y2 - s.Y1;
    const float t = std::clamp(((x - s.X1) * dx + (y - s.Y1) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (s.X1 + t * dx), y - (s.Y1 + t * dy));
}

// The glyph of an OK (a check mark) or Cancel (a cross) button, drawn with
// thick strokes on the key colour; grey for the disabled button.
HBITMAP MakeGlyph(TBitBtnKind kind, bool disabled)
{
    static const TStroke check[] = {{3.5f, 8.5f, 6.5f, 11.5f}, {6.5f, 11.5f, 12.5f, 4.5f}};
    static const TStroke cross[] = {{4.5f, 4.5f, 11.5f, 11.5f}, {11.5f, 4.5f, 4.5f, 11.5f}};
    const TStroke* strokes = kind == bkOK ? check : cross;
    const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : kind == bkOK ? RGB(0, 128, 0) : RGB(192, 0, 0);

    uint32_t* pixels = nullptr;
    HBITMAP bitmap = CreateTopDownDib(GlyphSize, GlyphSize, &pixels);
    CheckOS(bitmap != nullptr, "CreateDIBSection");
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const bool on =
                DistanceToStroke(px, py, strokes[0]) <= 1.3f || DistanceToStroke(px, py, strokes[1]) <= 1.3f;
            const COLORREF colour = on ? ink : GlyphKey;
            pixels[y * GlyphSize + x] = PixelFromColor(TColor(colour));
        }
    }
    return bitmap;
}

// One glyph per state, in the order a button's image list is read: normal,
// hot, pressed, disabled, default, stylus hot.
HIMAGELIST MakeGlyphList(TBitBtnKind kind)
{
    TOwnedImageList list(ImageList_Create(GlyphSize, GlyphSize, ILC_COLOR24 | ILC_MASK, 6, 0));
    CheckSucceeded(list.Get() != nullptr, "ImageList_Create");
    for (int state = 0; state < 6; ++state) {
        // Adding paints the key colour of the bitmap black, so every state
        // gets a bitmap of its own.
        TGdiObject<HBITMAP> glyph(MakeGlyph(kind, state == 3));
        CheckSucceeded(ImageList_AddMasked(list.Get(), glyph.Get(), GlyphKey) >= 0, "ImageList_AddMasked");
    }
    return list.Release();
}

} // namespace

void TSpeedButton::CreateParams(TCreateParams& params)
{
    TChildControl::CreateParams(params);
    params.WindowClassName = L"TSpeedButton";
}

void TSpeedButton::SetGlyph(HBITMAP glyph)
{
    FGlyph.Reset(glyph);
    Redraw();
}

void TSpeedButton::LoadGlyph(const wchar_t* resourceName)
{
    HANDLE glyph = LoadImageW(GetModuleHandleW(nullptr), resourceName, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    CheckOS(glyph != nullptr, "LoadImageW");
    SetGlyph(static_cast<HBITMAP>(glyph));
}

void TSpeedButton::SetDown(bool down)
{
    if (GroupIndex == 0) down = false;
    if (down == FDown) return;
    if (FDown && !AllowAllUp) return;
    FDown = down;
    Redraw();
    if (!FDown || !Parent()) return;
    for (TWinControl* sibling : Parent()->Controls()) {
        auto* other = dynamic_cast<TSpeedButton*>(sibling);
        if (other && other != this && other->GroupIndex == GroupIndex && other->FDown) {
            other->FDown = false;
            other->Redraw();
        }
    }
}

void TSpeedButton::Click()
{
    if (GroupIndex != 0) {
        if (!FDown)
            SetDown(true);
        else if (AllowAllUp)
            SetDown(false);
    }
    if (OnClick) OnClick(this);
}

void TSpeedButton::Redraw()
{
    if (FHandle) (void)InvalidateRect(FHandle, nullptr, FALSE);
}

bool TSpeedButton::PointerInside() const
{
    POINT point;
    RECT rect;
    return GetCursorPos(&point) && ScreenToClient(FHandle, &point) && GetClientRect(FHandle, &rect) &&
           PtInRect(&rect, point);
}

void TSpeedButton::MouseMove()
{
    if (FHot) return;
    FHot = true;
    // Windows says when the pointer has left: WM_MOUSELEAVE.
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, FHandle, 0};
    (void)TrackMouseEvent(&track); // without it the button stays lit until the pointer comes back
    Redraw();
}

void TSpeedButton::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        // Handled here, not by Windows: a speed button takes no focus.
        (void)SetCapture(FHandle); // returns the previous capture window
        FPressed = true;
        Redraw();
        return;
    case WM_LBUTTONUP:
        if (FPressed) {
            FPressed = false;
            (void)ReleaseCapture(); // fails only when the capture is gone already
            Redraw();
            if (PointerInside()) Click();
        }
        return;
    case WM_CAPTURECHANGED:
        FPressed = false;
        Redraw();
        return;
    case WM_MOUSEMOVE:
        MouseMove();
        return;
    case WM_MOUSELEAVE:
        FHot = false;
        Redraw();
        return;
    case BM_CLICK:
        Click();
        return;
    case BM_GETCHECK:
        message.Result = FDown ? BST_CHECKED : BST_UNCHECKED;
        return;
    }
    TChildControl::WndProc(message);
}

void TSpeedButton::Paint(HDC dc)
{
    RECT rect;
    if (!GetClientRect(FHandle, &rect)) return;
    const bool sunken = FDown || (FPressed && FHot);
    // Failed fills and blits leave a button drawn in part until the next paint.
    (void)FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    RECT face = rect;
    if (sunken)
        Frame3D(dc, face, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    else if (FHot || !Flat)
        Frame3D(dc, face, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    if (FDown && !FPressed) {
        // A button that is down has a lighter face, so it reads as pressed
        // even where its frame is hard to see.
        const COLORREF faceColor = GetSysColor(COLOR_BTNFACE);
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
        TGdiObject<HBRUSH> brush(CreateSolidBrush(RGB((GetRValue(faceColor) + GetRValue(light)) / 2,
                                                      (GetGValue(faceColor) + GetGValue(light)) / 2,
                                                      (GetBValue(faceColor) + GetBValue(light)) / 2)));
        if (brush.Get()) (void)FillRect(dc, &face, brush.Get());
    }
    if (!FGlyph.Get()) return;
    BITMAP glyph;
    if (!GetObjectW(FGlyph.Get(), sizeof(glyph), &glyph)) return;
    const int offset = sunken ? 1 : 0;
    const int x = (Margin < 0 ? (rect.right - glyph.bmWidth) / 2 : Margin) + offset;
    const int y = (rect.bottom - glyph.bmHeight) / 2 + offset;
    TMemoryDC memory(dc);
    if (!memory.DC()) return;
    TSelection selected(memory.DC(), FGlyph.Get());
    if (selected.Selected()) (void)BitBlt(dc, x, y, glyph.bmWidth, glyph.bmHeight, memory.DC(), 0, 0, SRCCOPY);
}

TBitBtn::~TBitBtn()
{
    // The button must not outlive the pictures it draws.
    DestroyHandle();
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    FKind = kind;
    if (kind == bkOK) {
        SetCaption(L"OK");
        Default = true;
    } else if (kind == bkCancel) {
        SetCaption(L"Cancel");
        Cancel = true;
    }
}

void TBitBtn::CreateParams(TCreateParams& params)
{
    TChildControl::CreateParams(params);
    params.WindowClassName = L"BUTTON";
    params.SystemClass = true;
    params.Style |= WS_TABSTOP | (Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // A dialog's keys look for these IDs: Escape clicks IDCANCEL, Enter IDOK
    // unless the focus is on another button.
    if (Default) params.Id = IDOK;
    if (Cancel) params.Id = IDCANCEL;
}

void TBitBtn::CreateWnd()
{
    TChildControl::CreateWnd();
    if (FKind == bkCustom) return;
    if (!FGlyphs.Get()) FGlyphs.Reset(MakeGlyphList(FKind));
    BUTTON_IMAGELIST glyphs = {FGlyphs.Get(), {4, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    // Before version 6 of the common controls this fails and the button
    // shows its caption alone.
    (void)SendMessageW(FHandle, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&glyphs));
}

void TBitBtn::Click()
{
    if (OnClick) OnClick(this);
}

void TBitBtn::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case CN_COMMAND:
        // A disabled button can still be named by Enter or Escape.
        if (HIWORD(message.WParam) == BN_CLICKED && IsWindowEnabled(FHandle)) Click();
        return;
    case WM_GETDLGCODE:
        // Asked while it has the focus: then Enter presses this button, not
        // the default one.
        TChildControl::WndProc(message);
        message.Result = (message.Result & ~LRESULT(DLGC_UNDEFPUSHBUTTON)) | DLGC_DEFPUSHBUTTON;
        return;
    }
    TChildControl::WndProc(message);
}
