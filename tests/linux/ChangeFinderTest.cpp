#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TCosmara.h"
#include "graphics/Image.h"
#include "linux/ChangeFinder.h"

namespace {
// The image shared with the X server, which only the stretches the finder
// hands out are copied to, and what the server shows: the window, which only
// the rectangles it names are put on.
struct Screen {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Staged;
    std::vector<uint32_t> Pixels;

    // A new window has whatever was there before.
    void Resize(int width, int height)
    {
        Width = width;
        Height = height;
        Pixels.assign(size_t(width) * size_t(height), 0xDEADBEEF);
        Staged.assign(size_t(width) * size_t(height), 0xBADF00D);
    }
    static bool Inside(const TRect& r, int width, int height)
    {
        return r.Left >= 0 && r.Top >= 0 && r.Right <= width && r.Bottom <= height && r.Left < r.Right &&
               r.Top < r.Bottom;
    }
    void Stage(TBitmap& bitmap, const TRect& r)
    {
        if (!Inside(r, Width, Height)) {
            BadStretch = true;
            return;
        }
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) Staged[size_t(y) * Width + x] = bitmap.Row(y)[x];
    }
    bool BadStretch = false;
    void Scribble(const TRect& r)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) Pixels[size_t(y) * Width + x] = 0x00ABCDEF;
    }
    // Returns the first rectangle outside the picture, if any.
    std::string Apply(const std::vector<TRect>& rects)
    {
        if (BadStretch) return "a stretch outside the picture";
        for (const TRect& r : rects) {
            if (!Inside(r, Width, Height))
                return "bad rectangle " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" +
                       std::to_string(r.Right) + "," + std::to_string(r.Bottom);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) Pixels[size_t(y) * Width + x] = Staged[size_t(y) * Width + x];
        }
        return "";
    }
    // The first pixel that differs from the picture, or "".
    std::string Mismatch(TBitmap& bitmap) const
    {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (Pixels[size_t(y) * Width + x] != bitmap.Row(y)[x])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return "";
    }
};

struct Field {
    Field(int width, int height, TSettings settings)
    {
        Image.SetBounds(0, 0, width, height);
        Sky = std::make_unique<TCosmara>(&Image, settings);
        Sky->Resize();
        Finder.Resize(width, height);
        View.Resize(width, height);
    }
    TBitmap& Bitmap() { return *Image.Picture()->Bitmap(); }
    // One frame drawn in full by the star field and sent in part; the window
    // must then show exactly the picture.
    std::string Frame()
    {
        Sky->DrawFrame();
        const auto& rects = Finder.Find(Bitmap(), [this](const TRect& r) { View.Stage(Bitmap(), r); });
        std::string fault = View.Apply(rects);
        if (fault.empty()) fault = View.Mismatch(Bitmap());
        return fault;
    }
    void Resize(int width, int height)
    {
        Image.SetBounds(0, 0, width, height);
        Sky->Resize();
        Finder.Resize(width, height);
        View.Resize(width, height);
    }

    TImage Image;
    std::unique_ptr<TCosmara> Sky;
    TChangeFinder Finder;
    Screen View;
};

long long Area(const std::vector<TRect>& rects)
{
    long long area = 0;
    for (const TRect& r : rects) area += (long long)r.Width() * r.Height();
    return area;
}
} // namespace

// Sending only the changed tiles shows the same picture as sending every
// frame whole, frame after frame: sizes on and off the tile grid, flat and
// tiny ones, every mode, with stars growing into discs and leaving.
TEST(ChangeFinder, WindowShowsEveryFrameExactly)
{
    struct Size {
        int Width, Height, Stars, Frames;
    };
    const Size sizes[] = {{1, 1, 20, 30},     {7, 5, 50, 60},       {33, 17, 200, 120}, {200, 9, 300, 120},
                          {320, 200, 500, 250}, {641, 479, 5000, 150}, {1920, 1080, 5000, 50}};
    for (const Size& size : sizes)
        for (int mode = 0; mode < 4; ++mode) {
            TSettings settings;
            settings.Colored = (mode & 1) != 0;
            settings.Rotating = (mode & 2) != 0;
            settings.StarCount = size.Stars;
            Field field(size.Width, size.Height, settings);
            for (int frame = 0; frame < size.Frames; ++frame) {
                const std::string fault = field.Frame();
                ASSERT_EQ(fault, "") << size.Width << "x" << size.Height << " colour " << settings.Colored
                                     << " rotation " << settings.Rotating << " frame " << frame;
            }
        }
}

// The window can lose what it shows between frames: resized, exposed, or
// drawn over by the frame-rate text.
TEST(ChangeFinder, WindowIsRightAgainAfterItWasDisturbed)
{
    Field field(300, 220, TSettings{true, true, 800});
    for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "");

    field.View.Scribble(Rect(5, 190, 70, 205));
    field.Finder.Touch(Rect(5, 190, 70, 205));
    EXPECT_EQ(field.Frame(), "") << "after text over the lower left corner";

    field.View.Scribble(Rect(0, 0, 300, 220));
    field.Finder.Invalidate();
    EXPECT_EQ(field.Frame(), "") << "after an expose";

    field.Resize(517, 301);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "") << "after growing, frame " << i;
    field.Resize(64, 40);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "") << "after shrinking, frame " << i;

    // A field that thins out: from stars in every band to a few.
    field.Sky->SetStarCount(3000);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(field.Frame(), "") << "many stars, frame " << i;
    field.Sky->SetStarCount(2);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(field.Frame(), "") << "few stars, frame " << i;

    // A touch partly or wholly outside the picture is clipped, not written.
    field.Finder.Touch(Rect(-50, -50, 10, 10));
    field.Finder.Touch(Rect(60, 35, 500, 500));
    field.Finder.Touch(Rect(100, 100, 200, 200));
    EXPECT_EQ(field.Frame(), "");
}

// What the change finding is for: a sparse field costs the X server little,
// an unchanged black picture nothing, and a picture changed everywhere one
// request.
TEST(ChangeFinder, SendsLittleWhereLittleChanged)
{
    Field sparse(640, 480, TSettings{true, true, 10});
    for (int i = 0; i < 60; ++i) ASSERT_EQ(sparse.Frame(), "");
    sparse.Sky->DrawFrame();
    EXPECT_LT(Area(sparse.Finder.Find(sparse.Bitmap())), 640 * 480 / 10);

    Field empty(640, 480, TSettings{true, true, 0});
    ASSERT_EQ(empty.Frame(), "");
    empty.Sky->DrawFrame();
    EXPECT_TRUE(empty.Finder.Find(empty.Bitmap()).empty());

    Field full(650, 483, TSettings{true, true, 0});
    ASSERT_EQ(full.Frame(), "");
    TCanvas* canvas = full.Image.Canvas();
    canvas->Brush.Color = clWhite;
    canvas->FillRect(full.Image.ClientRect());
    const auto& rects = full.Finder.Find(full.Bitmap());
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].Left, 0);
    EXPECT_EQ(rects[0].Top, 0);
    EXPECT_EQ(rects[0].Right, 650);
    EXPECT_EQ(rects[0].Bottom, 483);
}

// A field dense enough to change every band goes out whole without being
// looked at; once it thins out, what is sent must shrink with it again.
TEST(ChangeFinder, SendsLessAgainOnceADenseFieldThinsOut)
{
    struct Case {
        const char* What;
        int Width, Height, Stars;
    };
    const Case cases[] = {{"fewer stars", 640, 480, 20}, {"fewer stars in a smaller window", 300, 200, 20}};
    for (const Case& c : cases) {
        Field field(640, 480, TSettings{true, true, 6000});
        for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "") << c.What;
        field.Sky->DrawFrame();
        ASSERT_EQ(Area(field.Finder.Find(field.Bitmap())), 640 * 480) << "the field is not dense: " << c.What;
        field.View.Apply(field.Finder.Find(field.Bitmap()));

        if (c.Width != 640) field.Resize(c.Width, c.Height);
        field.Sky->SetStarCount(c.Stars);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(field.Frame(), "") << c.What << ", frame " << i;
        long long sent = 0;
        for (int i = 0; i < 20; ++i) {
            field.Sky->DrawFrame();
            const auto& rects =
                field.Finder.Find(field.Bitmap(), [&field](const TRect& r) { field.View.Stage(field.Bitmap(), r); });
            sent += Area(rects);
            ASSERT_EQ(field.View.Apply(rects), "");
        }
        EXPECT_LT(sent / 20, 640 * 480 / 4) << c.What;
    }
}
