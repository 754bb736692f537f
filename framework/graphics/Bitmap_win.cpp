// The Windows platform part: pixels in a DIB section, a memory DC made when
// GDI is first asked to draw, and the canvas's font selected into that DC.
#include <windows.h>
// <windows.h> maps TextOut to TextOutW; the canvas's own TextOut keeps its name.
#undef TextOut

#include <string>

#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "graphics/TopDownDib_win.h"
#include "system/Exceptions.h"

struct TBitmapMemory {
    HBITMAP Section = nullptr;
    HDC DC = nullptr;
    HGDIOBJ OldBitmap = nullptr; // what the DC held before the section
    // The canvas's font, made for the settings below, and what the DC held
    // before it.
    HFONT Font = nullptr;
    HGDIOBJ OldFont = nullptr;
    std::wstring FontName;
    int FontSize = 0;
    TFontStyles FontStyle = 0;
};

namespace {
void ReleaseFont(TBitmapMemory& memory)
{
    if (!memory.Font) return;
    if (memory.OldFont) (void)SelectObject(memory.DC, memory.OldFont);
    (void)DeleteObject(memory.Font);
    memory.Font = nullptr;
    memory.OldFont = nullptr;
}

// The canvas's font stays selected; only the pixels change hands.
void ReleaseSection(TBitmapMemory& memory)
{
    if (memory.DC && memory.OldBitmap) (void)SelectObject(memory.DC, memory.OldBitmap);
    memory.OldBitmap = nullptr;
    if (memory.Section) (void)DeleteObject(memory.Section);
    memory.Section = nullptr;
}
} // namespace

void TBitmapMemoryFree::operator()(TBitmapMemory* memory) const
{
    // The font and the pixels leave the device context before the context goes.
    ReleaseFont(*memory);
    ReleaseSection(*memory);
    if (memory->DC) (void)DeleteDC(memory->DC);
    delete memory;
}

void TBitmap::Allocate(int width, int height)
{
    if (!FMemory) FMemory.reset(new TBitmapMemory);
    uint32_t* bits = nullptr;
    HBITMAP section = CreateTopDownDib(width, height, &bits);
    if (!section)
        throw EOutOfResources(L"Not enough memory for a bitmap of " + std::to_wstring(width) + L" x " +
                              std::to_wstring(height) + L" pixels");
    FMemory->Section = section;
    FPixels = bits;
    if (FMemory->DC) FMemory->OldBitmap = SelectObject(FMemory->DC, section);
}

void TBitmap::Release()
{
    if (FMemory) ReleaseSection(*FMemory);
    FPixels = nullptr;
}

void* TBitmap::DC()
{
    if (!FMemory) FMemory.reset(new TBitmapMemory);
    if (!FMemory->DC) {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) throw EOutOfResources(L"Out of system resources");
        FMemory->DC = dc;
        if (FMemory->Section) FMemory->OldBitmap = SelectObject(dc, FMemory->Section);
    }
    return FMemory->DC;
}

void* TCanvas::Handle()
{
    // Whoever draws through the handle draws with GDI.
    FGdiPending = true;
    ++FDrawings;
    return FBitmap.DC();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text)
{
    HDC dc = static_cast<HDC>(Handle());
    TBitmapMemory& memory = *FBitmap.FMemory;
    // A font is made only when its settings change: the dialog repaints the
    // same few fonts many times a second.
    if (!memory.Font || memory.FontName != Font.Name || memory.FontSize != Font.Size ||
        memory.FontStyle != Font.Style) {
        ReleaseFont(memory);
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
        memory.Font = font;
        memory.OldFont = SelectObject(dc, font);
        memory.FontName = Font.Name;
        memory.FontSize = Font.Size;
        memory.FontStyle = Font.Style;
    }
    (void)SetTextColor(dc, COLORREF(Font.Color));
    (void)TextOutW(dc, x, y, text.c_str(), int(text.size()));
    Changed();
}

void TCanvas::FlushGdiNow()
{
    (void)GdiFlush();
    FGdiPending = false;
}
