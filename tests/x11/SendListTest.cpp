#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/StarField.h"
#include "x11/SendList.h"
#include "x11/StarHack.h"

namespace {
// What the X server shows: the window, which only the rectangles sent from
// the image are put on.
struct Screen {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    // A new window has whatever was there before.
    void Resize(int width, int height)
    {
        Width = width;
        Height = height;
        Pixels.assign(size_t(width) * size_t(height), 0xDEADBEEF);
    }
    static bool Inside(const TRect& r, int width, int height)
    {
        return r.Left >= 0 && r.Top >= 0 && r.Right <= width && r.Bottom <= height && r.Left < r.Right &&
               r.Top < r.Bottom;
    }
    void Scribble(const TRect& r)
    {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) Pixels[size_t(y) * Width + x] = 0x00ABCDEF;
    }
    // Returns the first rectangle outside the picture, if any.
    std::string Apply(const std::vector<TRect>& rects, const TPixelView& image)
    {
        for (const TRect& r : rects) {
            if (!Inside(r, Width, Height))
                return "bad rectangle " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" +
                       std::to_string(r.Right) + "," + std::to_string(r.Bottom);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) Pixels[size_t(y) * Width + x] = image.Row(y)[x];
        }
        return "";
    }
    // The first pixel that differs from the image, or "".
    std::string Mismatch(const TPixelView& image) const
    {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (Pixels[size_t(y) * Width + x] != image.Row(y)[x])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return "";
    }
};

// The hack's frame without the X server: the field draws in the image, the
// send list says what goes to the window.
struct Field {
    Field(int width, int height, TSettings settings) : Sky(settings, width, height)
    {
        Sky.Changes().SetGrid(SharedImageGrid);
        Resize(width, height);
    }
    TPixelView Image()
    {
        TPixelView surface;
        surface.Pixels = Memory.data();
        surface.Width = Width;
        surface.Height = Height;
        surface.Stride = Width + 3; // rows with room after them, as a server's padding leaves
        return surface;
    }
    const std::vector<TRect>& Draw() { return Sending.Rects(Sky.DrawFrame(Image())); }
    // One frame drawn and sent in part; the window must then show exactly
    // the image.
    std::string Frame()
    {
        std::string fault = View.Apply(Draw(), Image());
        if (fault.empty()) fault = View.Mismatch(Image());
        return fault;
    }
    // A new image holds whatever its memory held.
    void Resize(int width, int height)
    {
        Width = width;
        Height = height;
        Memory.assign(size_t(width + 3) * size_t(height), 0xBADF00D);
        Sky.Resize(width, height);
        Sending.Resize(width, height);
        View.Resize(width, height);
    }

    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Memory;
    TStarField Sky;
    TSendList Sending;
    Screen View;
};

long long Area(const std::vector<TRect>& rects)
{
    long long area = 0;
    for (const TRect& r : rects) area += (long long)r.Width() * r.Height();
    return area;
}
} // namespace

// Sending only what the field changed shows the same picture as sending
// every frame whole, frame after frame: sizes on and off the tile grid, flat
// and tiny ones, every mode, with stars growing into discs and leaving.
TEST(SendList, WindowShowsEveryFrameExactly)
{
    struct Size {
        int Width, Height, Stars, Frames;
    };
    const Size sizes[] = {{1, 1, 20, 30},       {7, 5, 50, 60},        {33, 17, 200, 120},    {200, 9, 300, 120},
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
TEST(SendList, WindowIsRightAgainAfterItWasDisturbed)
{
    Field field(300, 220, TSettings{true, true, 800});
    for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "");

    field.View.Scribble(Rect(5, 190, 70, 205));
    field.Sending.DrawnOver(Rect(5, 190, 70, 205));
    EXPECT_EQ(field.Frame(), "") << "after text over the lower left corner";

    field.View.Scribble(Rect(0, 0, 300, 220));
    field.Sending.Exposed();
    EXPECT_EQ(field.Frame(), "") << "after an expose";

    field.Resize(517, 301);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "") << "after growing, frame " << i;
    field.Resize(64, 40);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "") << "after shrinking, frame " << i;

    // A field that thins out: from stars in every band to a few.
    field.Sky.SetStarCount(3000);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(field.Frame(), "") << "many stars, frame " << i;
    field.Sky.SetStarCount(2);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(field.Frame(), "") << "few stars, frame " << i;

    // Text partly or wholly outside the picture is clipped, not sent.
    field.View.Scribble(Rect(0, 0, 10, 10));
    field.View.Scribble(Rect(60, 35, 64, 40));
    field.Sending.DrawnOver(Rect(-50, -50, 10, 10));
    field.Sending.DrawnOver(Rect(60, 35, 500, 500));
    field.Sending.DrawnOver(Rect(100, 100, 200, 200));
    EXPECT_EQ(field.Frame(), "");
}

// What sending only the changes is for: a sparse field costs the X server
// little, an unchanged black picture nothing, and a picture drawn over
// everywhere one request.
TEST(SendList, SendsLittleWhereLittleChanged)
{
    Field sparse(640, 480, TSettings{true, true, 10});
    for (int i = 0; i < 60; ++i) ASSERT_EQ(sparse.Frame(), "");
    EXPECT_LT(Area(sparse.Draw()), 640 * 480 / 10);

    Field empty(640, 480, TSettings{true, true, 0});
    ASSERT_EQ(empty.Frame(), "");
    EXPECT_TRUE(empty.Draw().empty());

    Field full(650, 483, TSettings{true, true, 0});
    ASSERT_EQ(full.Frame(), "");
    full.Sending.DrawnOver(Rect(-1, -1, 700, 500));
    const auto& rects = full.Draw();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], Rect(0, 0, 650, 483));
}

// A field dense enough to change the picture everywhere is sent whole;
// once it thins out, what is sent must shrink with it again.
TEST(SendList, SendsLessAgainOnceADenseFieldThinsOut)
{
    struct Case {
        const char* What;
        int Width, Height, Stars;
    };
    const Case cases[] = {{"fewer stars", 640, 480, 20}, {"fewer stars in a smaller window", 300, 200, 20}};
    for (const Case& c : cases) {
        Field field(640, 480, TSettings{true, true, 6000});
        for (int i = 0; i < 40; ++i) ASSERT_EQ(field.Frame(), "") << c.What;
        long long dense = 0;
        for (int i = 0; i < 20; ++i) {
            const auto& rects = field.Draw();
            dense += Area(rects);
            ASSERT_EQ(field.View.Apply(rects, field.Image()), "");
        }
        ASSERT_GT(dense / 20, 640 * 480 / 2) << "the field is not dense: " << c.What;

        if (c.Width != 640) field.Resize(c.Width, c.Height);
        field.Sky.SetStarCount(c.Stars);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(field.Frame(), "") << c.What << ", frame " << i;
        long long sent = 0;
        for (int i = 0; i < 20; ++i) {
            const auto& rects = field.Draw();
            sent += Area(rects);
            ASSERT_EQ(field.View.Apply(rects, field.Image()), "");
        }
        EXPECT_LT(sent / 20, 640 * 480 / 4) << c.What;
    }
}
