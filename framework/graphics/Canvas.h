#pragma once
// Drawing on a TBitmap. Fills and ellipses are drawn on the pixel memory,
// always clipped to the bitmap; text goes through GDI on Windows and is not
// drawn natively.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/graphics/Colors.h"

class TBitmap;

struct TBrush {
    TColor Color = clWhite;
};

// Kept as the library's canvas offers it; nothing in the program draws with a pen.
struct TPen {
    TColor Color = clBlack;
};

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

struct TFont {
    std::wstring Name = L"MS Sans Serif";
    int Size = 8; // points
    TFontStyles Style = 0;
    TColor Color = clBlack;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas() = default;

    TBrush Brush;
    TPen Pen;
    TFont Font;

    // Fills the rectangle (right and bottom edges excluded) with Brush.Color.
    void FillRect(const TRect& r);
    // A filled ellipse inside the box (right and bottom edges excluded), in
    // Brush.Color and outlined in Pen.Color.
    void Ellipse(int x1, int y1, int x2, int y2);

    // On Windows the bitmap's memory device context (an HDC), for GDI calls
    // on the same pixels; natively null.
    void* Handle();
    // Text in Font at (x, y) through GDI on Windows; natively nothing is
    // drawn. Windows code must not see the TextOut macro of <windows.h>, which
    // would rename this call (framework/system/Win32.h undoes it).
    void TextOut(int x, int y, const std::wstring& text);

    // Called after every change made through the canvas; the image that shows
    // the bitmap repaints from it.
    std::function<void()> OnChange;

    // Pixel code must see what GDI drew: wait for GDI's queued work.
    void FlushGdi()
    {
        if (FGdiPending) FlushGdiNow();
    }

    // Goes up with every drawing through the canvas and every use of its
    // handle: code that draws on the pixels itself learns from it that
    // somebody else drew on them too.
    uint32_t DrawingCount() const { return FDrawingCount; }

private:
    void Changed()
    {
        ++FDrawingCount;
        if (OnChange) OnChange();
    }
    void FlushGdiNow();

    TBitmap& FBitmap;
    bool FGdiPending = false;
    uint32_t FDrawingCount = 0;
};
