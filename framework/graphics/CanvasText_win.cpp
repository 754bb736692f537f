#include <windows.h>

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"

void* TCanvas::Handle()
{
    // Whoever draws through the handle draws with GDI.
    FGdiPending = true;
    return FBitmap.DC();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text)
{
    HDC dc = static_cast<HDC>(Handle());
    // A font is made only when its settings change: the dialog repaints the
    // same few fonts many times a second.
    if (!FFont || FFontName != Font.Name || FFontSize != Font.Size || FFontStyle != Font.Style) {
        ReleaseFont();
        LOGFONTW lf = {};
        lf.lfHeight = -MulDiv(Font.Size, GetDeviceCaps(dc, LOGPIXELSY), 72);
        lf.lfWeight = (Font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (Font.Style & fsItalic) ? TRUE : FALSE;
        lf.lfUnderline = (Font.Style & fsUnderline) ? TRUE : FALSE;
        lf.lfStrikeOut = (Font.Style & fsStrikeOut) ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        lstrcpynW(lf.lfFaceName, Font.Name.c_str(), LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&lf);
        if (!font) return; // nothing to draw with; the next call tries again
        FFont = font;
        FOldFont = SelectObject(dc, font);
        FFontName = Font.Name;
        FFontSize = Font.Size;
        FFontStyle = Font.Style;
    }
    (void)SetTextColor(dc, COLORREF(Font.Color));
    (void)TextOutW(dc, x, y, text.c_str(), int(text.size()));
    Changed();
}

void TCanvas::ReleaseFont()
{
    if (!FFont) return;
    if (FOldFont) (void)SelectObject(static_cast<HDC>(FBitmap.DC()), static_cast<HGDIOBJ>(FOldFont));
    (void)DeleteObject(static_cast<HGDIOBJ>(FFont));
    FFont = nullptr;
    FOldFont = nullptr;
}

void TCanvas::FlushGdiNow()
{
    (void)GdiFlush();
    FGdiPending = false;
}
