#pragma once
// Drawing on a TBitmap. Fills and ellipses are done here on the pixel memory,
// always clipped to the bitmap; text goes through GDI on Windows.
#include <cstdint>
#include <functional>
#include <string>

#include "Colors.h"

// <windows.h> maps TextOut to TextOutW; the canvas's own TextOut keeps its name.
// Win32 sources include <windows.h> before this header.
#ifdef TextOut
#undef TextOut
#endif

class TBitmap;

struct TBrush {
    TColor Color = clWhite;
};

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

#ifdef _WIN32
    // The bitmap's memory device context, for GDI calls on the same pixels.
    void* Handle();
    void TextOut(int x, int y, const std::wstring& text);
#endif

    // Called after every change made through the canvas; the image that shows
    // the bitmap repaints from it.
    std::function<void()> OnChange;

    // Pixel code must see what GDI drew: wait for GDI's queued work.
    void FlushGdi()
    {
        if (FGdiPending) FlushGdiNow();
    }

private:
    void Changed()
    {
        if (OnChange) OnChange();
    }
    void ReleaseFont();
    void FlushGdiNow();
    void EllipseRow(int y, int from, int to, bool edgeRow, uint32_t fill, uint32_t outline);

    friend class TBitmap;
    TBitmap& FBitmap;
    bool FGdiPending = false;
#ifdef _WIN32
    void* FFont = nullptr;      // HFONT made for the current Font settings
    std::wstring FFontName;     // settings FFont was made for
    int FFontSize = 0;
    TFontStyles FFontStyle = 0;
    void* FOldFont = nullptr;
#endif
};
