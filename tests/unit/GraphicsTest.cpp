/*
 * Draws into small bitmaps and compares the result pixel by pixel, from the bytes one colour
 * becomes in memory up to whole discs checked against plain geometry. A drawing test sizes a
 * bitmap, sets Brush and Pen on its Canvas, draws, and reads the rows back through ScanLine. These
 * tests rely on new bitmap memory being 0, which the first Bitmap test checks. The Image tests
 * cover the bitmap an image makes for itself and the changes it reports.
 */
#include <climits>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "framework/graphics/Image.h"
#include "framework/system/Exceptions.h"

namespace {
int CountPixels(TBitmap& bmp, uint32_t value)
{
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) n += bmp.ScanLine(y)[x] == value;
    return n;
}
} // namespace

TEST(Colors, PixelBytesAreBlueGreenRedZero)
{
    const uint32_t pixel = PixelFromColor(0x00332211); // blue 33, green 22, red 11
    unsigned char bytes[4];
    std::memcpy(bytes, &pixel, 4);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x00);
}

// A surface's pixel for a colour: the bytes in memory for each channel order,
// with and without an opacity byte.
TEST(Colors, SurfacePixelBytesFollowTheChannelOrder)
{
    const struct {
        TChannelOrder order;
        // A mask already in the pixel's top byte, not a level from 0 to 255: 0xFF000000 comes out
        // as 0xFF in the fourth byte for either order.
        uint32_t alpha;
        unsigned char bytes[4];
    } cases[] = {
        {TChannelOrder::BlueFirst, 0, {0x33, 0x22, 0x11, 0x00}},
        {TChannelOrder::BlueFirst, 0xFF000000, {0x33, 0x22, 0x11, 0xFF}},
        {TChannelOrder::RedFirst, 0, {0x11, 0x22, 0x33, 0x00}},
        {TChannelOrder::RedFirst, 0xFF000000, {0x11, 0x22, 0x33, 0xFF}},
    };
    for (const auto& c : cases) {
        TPixelView surface;
        surface.Alpha = c.alpha;
        surface.Order = c.order;
        const uint32_t pixel = surface.PixelOf(0x00332211); // blue 33, green 22, red 11
        unsigned char bytes[4];
        std::memcpy(bytes, &pixel, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << "byte " << i << " alpha " << c.alpha;
    }
}

TEST(Bitmap, NewMemoryIsBlackAndRowsAreInRange)
{
    TBitmap bmp;
    bmp.SetSize(7, 3);
    EXPECT_EQ(CountPixels(bmp, 0), 21);
    // The difference counts pixels: 2 rows of 7 make 14, so rows run downwards in memory with no
    // padding.
    EXPECT_EQ(bmp.ScanLine(2) - bmp.ScanLine(0), 14);
    EXPECT_THROW(bmp.ScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(bmp.ScanLine(-1), EInvalidGraphicOperation);
    // A negative width counts as 0, and then even row 0 is out of range although the height asked
    // for was 4.
    bmp.SetSize(-5, 4);
    EXPECT_EQ(bmp.Width(), 0);
    EXPECT_THROW(bmp.ScanLine(0), EInvalidGraphicOperation);
}

#ifdef _WIN32
// Natively an allocation this size ends the process under the sanitizers; on
// Windows the system refuses the pixel memory and says so.
TEST(Bitmap, WithoutMemoryForANewSizeItIsLeftEmpty)
{
    // All three pixel counts overflow a 32-bit int: 40,000,000,000 for the first, 4,294,967,294
    // for the second. At 4 bytes a pixel the third overflows a signed 64-bit byte count as well.
    const struct {
        int w, h;
    } sizes[] = {{200000, 200000}, {INT_MAX, 2}, {INT_MAX, INT_MAX}};
    for (const auto& size : sizes) {
        TBitmap bmp;
        // A size that works comes first, so that the failed one has old pixels and an old width to
        // drop.
        bmp.SetSize(8, 8);
        EXPECT_THROW(bmp.SetSize(size.w, size.h), EOutOfResources) << size.w << "x" << size.h;
        EXPECT_EQ(bmp.Width(), 0);
        EXPECT_EQ(bmp.Height(), 0);
        EXPECT_THROW(bmp.ScanLine(0), EInvalidGraphicOperation);
        // Drawing on what is left writes nothing, and a size that fits works.
        bmp.Canvas()->FillRect(Rect(0, 0, 10, 10));
        bmp.Canvas()->Ellipse(0, 0, 10, 10);
        bmp.SetSize(3, 2);
        EXPECT_EQ(CountPixels(bmp, 0), 6);
    }
}
#endif

TEST(Canvas, FillRectIsClippedToTheBitmap)
{
    TBitmap bmp;
    bmp.SetSize(10, 8);
    TCanvas* c = bmp.Canvas();
    c->Brush.Color = 0x0000FF; // red
    c->FillRect(Rect(-5, -5, 3, 2));
    c->FillRect(Rect(8, 6, 100, 100));
    c->FillRect(Rect(4, 4, 4, 9)); // empty
    // The first rectangle keeps columns 0 to 2 of rows 0 and 1, the second columns 8 and 9 of rows
    // 6 and 7, and the third has no width: 6 + 4 + 0 pixels.
    EXPECT_EQ(CountPixels(bmp, PixelFromColor(0x0000FF)), 3 * 2 + 2 * 2);
    EXPECT_EQ(bmp.ScanLine(1)[2], PixelFromColor(0x0000FF));
    EXPECT_EQ(bmp.ScanLine(1)[3], 0u);
}

TEST(Canvas, EllipseIsRoundSymmetricAndInsideItsBox)
{
    TBitmap bmp;
    bmp.SetSize(40, 40);
    TCanvas* c = bmp.Canvas();
    c->Brush.Color = c->Pen.Color = clWhite;
    c->Ellipse(20 - 6, 20 - 6, 20 + 6, 20 + 6);
    const uint32_t white = PixelFromColor(clWhite);
    int painted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool on = bmp.ScanLine(y)[x] == white;
            painted += on;
            if (on) {
                EXPECT_TRUE(x >= 14 && x < 26 && y >= 14 && y < 26) << x << "," << y;
            }
            // Mirror images around the centre line between pixels 19 and 20.
            EXPECT_EQ(on, bmp.ScanLine(y)[39 - x] == white) << x << "," << y;
            EXPECT_EQ(on, bmp.ScanLine(39 - y)[x] == white) << x << "," << y;
        }
    // Close to the area of a circle of radius 6 (113), well short of the box (144).
    EXPECT_GT(painted, 100);
    EXPECT_LT(painted, 125);
    // Pixel 14 of row 20 has its centre 5.5 and 0.5 from the middle: 30.25 + 0.25 is under 36, so
    // it is painted. The corner pixel is 5.5 away both ways, and 60.5 is over.
    EXPECT_EQ(bmp.ScanLine(20)[14], white);
    EXPECT_EQ(bmp.ScanLine(14)[14], 0u);
}

TEST(Canvas, EllipseAcrossEveryEdgeWritesOnlyInside)
{
    // Sanitizers watch the writes; the count shows the parts that fit were drawn.
    const struct {
        int x1, y1, x2, y2;
    } boxes[] = {{-10, -10, 4, 4}, {6, 6, 20, 20}, {-3, 2, 3, 6}, {7, -3, 13, 3}, {-50, -50, 60, 60}, {20, 20, 30, 30}};
    for (const auto& b : boxes) {
        TBitmap bmp;
        bmp.SetSize(10, 10);
        TCanvas* c = bmp.Canvas();
        c->Brush.Color = c->Pen.Color = 0x00FF00;
        c->Ellipse(b.x1, b.y1, b.x2, b.y2);
        const int painted = CountPixels(bmp, PixelFromColor(0x00FF00));
        // Fits these boxes but not every box, as one may reach in with just its bare corner: {-10,
        // -10, 1, 1} overlaps pixel 0,0, whose centre is outside the circle.
        const bool overlaps = b.x2 > 0 && b.x1 < 10 && b.y2 > 0 && b.y1 < 10;
        EXPECT_EQ(painted > 0, overlaps) << b.x1 << "," << b.y1;
    }
}

TEST(Canvas, EllipseOutlineTakesThePenColour)
{
    TBitmap bmp;
    bmp.SetSize(20, 20);
    TCanvas* c = bmp.Canvas();
    c->Brush.Color = 0x0000FF;
    c->Pen.Color = 0xFF0000;
    c->Ellipse(2, 2, 18, 18);
    EXPECT_EQ(bmp.ScanLine(10)[10], PixelFromColor(0x0000FF));
    EXPECT_EQ(bmp.ScanLine(10)[2], PixelFromColor(0xFF0000));
    EXPECT_EQ(bmp.ScanLine(10)[17], PixelFromColor(0xFF0000));
}

TEST(Image, FirstCanvasUseMakesABitmapOfTheImagesSize)
{
    TImage image;
    image.SetBounds(0, 0, 33, 21);
    EXPECT_TRUE(image.Picture()->Empty());
    image.Canvas();
    ASSERT_FALSE(image.Picture()->Empty());
    EXPECT_EQ(image.Picture()->Bitmap()->Width(), 33);
    EXPECT_EQ(image.Picture()->Bitmap()->Height(), 21);
}

TEST(Image, TellsOfEveryChangeToWhatItShows)
{
    TImage image;
    image.SetBounds(0, 0, 4, 4);
    int changes = 0;
    image.OnChange = [&] { ++changes; };
    TCanvas* c = image.Canvas();
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"fill", [&] { c->FillRect(Rect(0, 0, 4, 4)); }},
        {"ellipse", [&] { c->Ellipse(0, 0, 4, 4); }},
        {"move", [&] { image.SetBounds(2, 2, 4, 4); }},
        {"size", [&] { image.SetBounds(2, 2, 8, 8); }},
        {"fill through the picture's bitmap", [&] { image.Picture()->Bitmap()->Canvas()->FillRect(Rect(0, 0, 1, 1)); }},
    };
    for (const auto& step : steps) {
        // Counted afresh for each step, so changes told while the canvas was fetched do not
        // matter, and a step that tells twice fails like one that tells nothing.
        const int before = changes;
        step.change();
        EXPECT_EQ(changes, before + 1) << step.what;
    }
}

// Every disc a star can be, at the centre and across each edge, against the
// plain rule: a pixel is painted when its centre lies inside the circle.
TEST(Canvas, DiscsMatchThePixelCentreRule)
{
    const int size = 64;
    for (int r = 1; r <= 40; ++r) {
        const struct {
            // The centres that depend on r leave one column or row inside: for r = 10, x = -9 puts
            // the right edge at 1, so just column 0 can be painted.
            int x, y;
        } centres[] = {{32, 32}, {0, 32}, {63, 5}, {2, 62}, {-r + 1, 40}, {size + r - 1, 10}, {20, -r + 1}};
        for (const auto& c : centres) {
            TBitmap bmp;
            bmp.SetSize(size, size);
            TCanvas* canvas = bmp.Canvas();
            canvas->Brush.Color = canvas->Pen.Color = clWhite;
            canvas->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
                    // Both distances end in .5, so the sum of their squares does too and cannot
                    // equal the whole number r * r: <= and < give the same disc.
                    const bool inside = dx * dx + dy * dy <= double(r) * r;
                    ASSERT_EQ(bmp.ScanLine(y)[x] != 0, inside)
                        << "radius " << r << " centre " << c.x << "," << c.y << " pixel " << x << "," << y;
                }
        }
    }
}
