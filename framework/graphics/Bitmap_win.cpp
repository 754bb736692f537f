// The Windows platform part: pixels in a DIB section, a memory DC made when
// GDI is first asked to draw, and the canvas's font selected into that DC.
#include "framework/system/Win32.h"

#include <optional>
#include <string>

#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"
#include "framework/graphics/ScopedGdi_win.h"
#include "framework/graphics/TopDownDib_win.h"
#include "framework/system/Exceptions.h"

// Declared in the order they are made and undone in reverse: the selections
// first, so that the font and the section are free to be deleted, the device
// context last.
struct TBitmapMemory {
    std::optional<TMemoryDC> DC;
    TGdiObject<HBITMAP> Section;
    // The canvas's font, made for the settings below.
    TGdiObject<HFONT> Font;
    std::optional<TSelection> SectionSelected;
    std::optional<TSelection> FontSelected;
    std::wstring FontName;
    int FontSize = 0;
    TFontStyles FontStyle = 0;
};

namespace {
void ReleaseFont(TBitmapMemory& memory)
{
    memory.FontSelected.reset();
    memory.Font.Reset();
}

// The canvas's font stays selected; only the pixels change hands.
void ReleaseSection(TBitmapMemory& memory)
{
    memory.SectionSelected.reset();
    memory.Section.Reset();
}
} // namespace

void TBitmapMemoryFree::operator()(TBitmapMemory* memory) const { delete memory; }

void TBitmap::Allocate(int width, int height)
{
    if (!FMemory) FMemory.reset(new TBitmapMemory);
    uint32_t* bits = nullptr;
    HBITMAP section = CreateTopDownDib(width, height, &bits);
    if (!section)
        throw EOutOfResources(L"Not enough memory for a bitmap of " + std::to_wstring(width) + L" x " +
                              std::to_wstring(height) + L" pixels");
    FMemory->Section.Reset(section);
    FPixels = bits;
    if (FMemory->DC) FMemory->SectionSelected.emplace(FMemory->DC->DC(), section);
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
        FMemory->DC.emplace(nullptr);
        if (!FMemory->DC->DC()) {
            FMemory->DC.reset();
            CheckOS(false, "CreateCompatibleDC");
        }
        if (FMemory->Section.Get()) FMemory->SectionSelected.emplace(FMemory->DC->DC(), FMemory->Section.Get());
    }
    return FMemory->DC->DC();
}

void* TCanvas::Handle()
{
    // Whoever draws through the handle draws with GDI.
    FGdiPending = true;
    ++FDrawingCount;
    return FBitmap.DC();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text)
{
    HDC dc = static_cast<HDC>(Handle());
    TBitmapMemory& memory = *FBitmap.FMemory;
    // A font is made only when its settings change: the dialog repaints the
    // same few fonts many times a second.
    if (!memory.Font.Get() || memory.FontName != Font.Name || memory.FontSize != Font.Size ||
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
        memory.Font.Reset(font);
        memory.FontSelected.emplace(dc, font);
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
