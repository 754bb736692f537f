// The flag glyphs of the settings dialog's language buttons, read from the
// built program: their sizes, pixel formats, and the colours that make each
// flag what it is.
#include "framework/system/Win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// X and Y count from the top left corner with Y downwards, as the flag is seen; PixelOf turns Y
// round for the stored row order.
struct TSample {
    int X, Y;
    COLORREF Colour;
};

struct TFlag {
    const wchar_t* Name;
    // Bits also decides how PixelOf reads a sample: 8 goes through the palette, 24 holds the
    // colour in the pixel itself.
    int Width, Height, Bits;
    std::vector<TSample> Samples;
};

// Samples well inside their areas, so that the drawing may shift a pixel.
const COLORREF White = RGB(255, 255, 255);
const TFlag Flags[] = {
    {L"FLAG_UK",
     28,
     18,
     24,
     {{14, 9, RGB(200, 16, 46)}, {7, 16, RGB(1, 33, 105)}, {20, 1, RGB(1, 33, 105)}, {0, 6, White}}},
    {L"FLAG_GALICIA",
     28,
     18,
     8,
     {{2, 1, RGB(0, 153, 204)}, {25, 16, RGB(0, 153, 204)}, {25, 2, White}, {2, 15, White}}},
    {L"FLAG_SPAIN", 28, 18, 8, {{14, 1, RGB(170, 21, 27)}, {14, 9, RGB(241, 191, 0)}, {14, 16, RGB(170, 21, 27)}}},
    {L"FLAG_FRANCE", 28, 17, 24, {{3, 8, RGB(0, 35, 149)}, {14, 8, White}, {24, 8, RGB(237, 41, 57)}}},
    {L"FLAG_GERMANY", 28, 17, 8, {{14, 2, RGB(0, 0, 0)}, {14, 8, RGB(221, 0, 0)}, {14, 14, RGB(255, 204, 0)}}},
    {L"FLAG_ITALY", 28, 17, 24, {{3, 8, RGB(0, 146, 70)}, {14, 8, White}, {24, 8, RGB(206, 43, 55)}}},
    {L"FLAG_PORTUGAL", 28, 18, 8, {{2, 9, RGB(0, 102, 0)}, {26, 2, RGB(218, 41, 28)}, {11, 9, White}}},
};

// The colour of a pixel of a packed DIB (header, palette, bottom-up rows).
COLORREF PixelOf(const BITMAPINFOHEADER* header, int x, int y)
{
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    // A biClrUsed of zero stands for a full palette, 1 << 8 = 256 entries at 8 bits. Above 8 bits
    // the count is 0, so the rows start right behind the header.
    const int colours =
        header->biBitCount <= 8 ? (header->biClrUsed ? int(header->biClrUsed) : 1 << header->biBitCount) : 0;
    const BYTE* rows = reinterpret_cast<const BYTE*>(palette + colours);
    // DIB rows are padded to four bytes: 28 pixels of 24 bits are 84 bytes and need no padding,
    // while 27 would take 81 and be rounded up to 84.
    const int stride = (header->biWidth * header->biBitCount / 8 + 3) & ~3;
    // The last stored row is the top one: in a flag 18 high, y = 0 reads stored row 17 and y = 17
    // reads row 0.
    const BYTE* row = rows + (header->biHeight - 1 - y) * stride;
    if (header->biBitCount == 8) {
        const RGBQUAD& entry = palette[row[x]];
        return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    }
    // A 24-bit pixel is stored as blue, green, red, the reverse of the order RGB() takes.
    return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
}

TEST(FlagGlyphTest, EveryFlagHasItsSizeItsFormatAndItsColours)
{
    // Mapped as data, the program runs none of its code; its resources can still be found and
    // read.
    HMODULE module = LoadLibraryExW(COSMARA_SCR, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "cannot load the program";
    for (const TFlag& flag : Flags) {
        SCOPED_TRACE(std::string(flag.Name, flag.Name + wcslen(flag.Name)));
        HRSRC found = FindResourceW(module, flag.Name, MAKEINTRESOURCEW(2)); // RT_BITMAP
        ASSERT_NE(found, nullptr);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biWidth, flag.Width);
        // A positive height is what marks the rows as bottom-up, the order PixelOf counts on.
        EXPECT_EQ(header->biHeight, flag.Height) << "bottom-up rows";
        EXPECT_EQ(header->biBitCount, flag.Bits);
        // PixelOf indexes plain rows, which an RLE bitmap would not have.
        EXPECT_EQ(header->biCompression, DWORD(BI_RGB));
        for (const TSample& sample : flag.Samples) {
            SCOPED_TRACE(testing::Message() << "pixel " << sample.X << ", " << sample.Y);
            EXPECT_EQ(PixelOf(header, sample.X, sample.Y), sample.Colour);
        }
    }
    FreeLibrary(module);
}

} // namespace
