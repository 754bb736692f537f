#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/Picture.h"
#include "engine/TStar.h"
#include "framework/system/Exceptions.h"
#include "framework/system/Random.h"

namespace {
const uint32_t White = PixelFromColor(clWhite);

// A birth point worked out by hand from the position generator's sequence:
// the two draws reduced modulo the span, in thousandths of a pixel around the
// centre, truncated.
struct Birth {
    int x, y;
    double angle;
};
} // namespace

TEST(Star, IsBornInTheSquareAroundTheCentreHeadingAwayFromIt)
{
    // The first two draws after seed 77 are 120111 and 172991 modulo 192000
    // (and 384000), 15111 and 4991 modulo 33000, 4111 and 4991 modulo 10000,
    // 111 and 991 modulo 1000.
    const struct {
        int w, h;
        Birth birth;
    } cases[] = {
        {1920, 1080, {984, 616, 1.2673043945176452}},    // gx = 24.111, gy = 76.991
        {335, 199, {166, 88, -1.6909035857912922}},      // gx = -1.389, gy = -11.509
        {100, 100, {50, 50, -3.131469264895864}},        // gx = -0.889, gy = -0.009
        {10, 1, {5, 0, 2.240800331125461}},              // gx = -0.389, gy = 0.491
        {3840, 2160, {1849, 1061, -2.8830875048002778}}, // gx = -71.889, gy = -19.009
    };
    for (const auto& c : cases) {
        Picture pic(c.w, c.h);
        SeedPositionRandom(77);
        TStar star(pic.View());
        EXPECT_EQ(star.GetX(), c.birth.x) << c.w << "x" << c.h;
        EXPECT_EQ(star.GetY(), c.birth.y) << c.w << "x" << c.h;
        EXPECT_EQ(star.GetX0(), c.birth.x);
        EXPECT_EQ(star.GetY0(), c.birth.y);
        EXPECT_DOUBLE_EQ(star.GetAngle(), c.birth.angle) << c.w << "x" << c.h;
        EXPECT_LE(star.GetColor(), 0xFFFFFF);
        EXPECT_GE(star.GetColor(), 0);
    }
}

TEST(Star, InANarrowPictureIsBornAtTheCentreWithoutDrawingANumber)
{
    Picture pic(9, 100);
    SeedPositionRandom(5);
    const int32_t next = PositionRandom();
    SeedPositionRandom(5);
    TStar star(pic.View());
    EXPECT_EQ(star.GetX(), 4);
    EXPECT_EQ(star.GetY(), 50);
    EXPECT_EQ(star.GetAngle(), 0.0);
    EXPECT_EQ(PositionRandom(), next);

    // Each frame paints it at the centre, then the step of 10 to the right
    // leaves the picture and it is born there again.
    for (int frame = 0; frame < 3; ++frame) {
        pic.Clear();
        star.Draw(pic.View());
        EXPECT_EQ(pic.At(4, 50), White);
        EXPECT_EQ(pic.Count(White), 1);
        EXPECT_EQ(star.GetX(), 4);
        EXPECT_EQ(star.GetY(), 50);
    }
}

TEST(Star, StepsAreTruncatedOnEachAxis)
{
    const double pi = std::acos(-1.0);
    const struct {
        double angle;
        int dx, dy;
    } cases[] = {
        {0.0, 10, 0},        {0.1, 9, 0},  {pi / 2, 0, 10}, {pi, -10, 0},         {-pi / 2, 0, -10}, {pi / 4, 7, 7},
        {3 * pi / 4, -7, 7}, {-0.1, 9, 0}, {0.1002, 9, 1},  {2 * pi + 0.1, 9, 0}, {-3.0, -9, -1},
    };
    Picture pic(1000, 1000);
    TStar star(pic.View());
    star.SetRotating(false);
    for (const auto& c : cases) {
        star.Place(500, 500, 500, 500, c.angle, 0);
        star.Move(pic.View());
        EXPECT_EQ(star.GetX() - 500, c.dx) << c.angle;
        EXPECT_EQ(star.GetY() - 500, c.dy) << c.angle;
        EXPECT_EQ(star.GetAngle(), c.angle);
    }
}

TEST(Star, TurnsOnlyAfterStepsThatStayInside)
{
    Picture pic(200, 100);
    TStar star(pic.View());
    star.SetRotating(true);
    star.Place(100, 50, 100, 50, 0.0, 0);
    star.Move(pic.View());
    EXPECT_EQ(star.GetX(), 110);
    EXPECT_DOUBLE_EQ(star.GetAngle(), 0.015);
    star.Move(pic.View());
    EXPECT_DOUBLE_EQ(star.GetAngle(), 0.030);

    // A new star's first step is along its radial heading.
    SeedPositionRandom(9);
    star.Respawn(pic.View());
    const double radial = star.GetAngle();
    const int x = star.GetX(), y = star.GetY();
    star.Move(pic.View());
    EXPECT_EQ(star.GetX(), x + int(10.0 * std::cos(radial)));
    EXPECT_EQ(star.GetY(), y + int(10.0 * std::sin(radial)));
    EXPECT_DOUBLE_EQ(star.GetAngle(), radial + 0.015);

    star.SetRotating(false);
    star.Place(100, 50, 100, 50, 0.5, 0);
    star.Move(pic.View());
    EXPECT_EQ(star.GetAngle(), 0.5);
}

TEST(Star, LeftAndTopEdgesAreInsideRightAndBottomAreNot)
{
    const double pi = std::acos(-1.0);
    // After seed 3 the position generator gives 6033 and 1533 modulo 20000:
    // gx = -3.967, gy = -8.467 around the centre (100, 50).
    const Birth birth = {97, 42, -2.008948289334336};
    const struct {
        int x, y;
        double angle;
        bool reborn;
    } cases[] = {
        {10, 50, pi, false},      // steps onto column 0
        {50, 10, -pi / 2, false}, // onto row 0
        {9, 50, pi, true},        // to column -1
        {50, 9, -pi / 2, true},   // to row -1
        {190, 50, 0.0, true},     // onto column W = 200
        {189, 50, 0.0, false},    // onto column 199
        {50, 90, pi / 2, true},   // onto row H = 100
        {50, 89, pi / 2, false},  // onto row 99
    };
    Picture pic(200, 100);
    TStar star(pic.View());
    star.SetRotating(true);
    for (const auto& c : cases) {
        star.Place(c.x, c.y, c.x, c.y, c.angle, 0);
        SeedPositionRandom(3);
        star.Move(pic.View());
        if (c.reborn) {
            // Born again in the same step, with the new heading unturned.
            EXPECT_EQ(star.GetX(), birth.x) << c.x << "," << c.y;
            EXPECT_EQ(star.GetY(), birth.y) << c.x << "," << c.y;
            EXPECT_EQ(star.GetX0(), birth.x);
            EXPECT_EQ(star.GetY0(), birth.y);
            EXPECT_DOUBLE_EQ(star.GetAngle(), birth.angle);
        } else {
            EXPECT_EQ(star.GetX0(), c.x) << c.x << "," << c.y;
            EXPECT_DOUBLE_EQ(star.GetAngle(), c.angle + 0.015);
        }
    }
}

TEST(Star, IsAPixelNearItsBirthPointInItsColourOrWhite)
{
    Picture pic(100, 100);
    TStar star(pic.View());
    star.SetRotating(false);
    for (bool colored : {true, false}) {
        pic.Clear();
        star.SetColored(colored);
        star.Place(30, 40, 30, 40, 0.0, 0x00332211);
        star.Draw(pic.View());
        const uint32_t want = colored ? PixelFromColor(0x00332211) : White;
        EXPECT_EQ(pic.At(30, 40), want);
        EXPECT_EQ(pic.Count(0), 100 * 100 - 1);
        EXPECT_EQ(star.GetX(), 40); // and then it moved
        EXPECT_EQ(pic.Bitmap().PixelFormat(), pf32bit);
    }
}

TEST(Star, BecomesADiscGrowingWithTheDistanceTravelled)
{
    // W^2 + H^2 = 20000; size = 15 * d^2 / 20000.
    const struct {
        int travelled;
        int radius; // 0: a single pixel
    } cases[] = {{0, 0}, {36, 0}, {51, 0}, {52, 2}, {63, 2}, {64, 3}, {80, 4}, {99, 7}};
    for (const auto& c : cases) {
        Picture pic(100, 100);
        TStar star(pic.View());
        star.SetColored(true);
        star.Place(c.travelled, 50, 0, 50, 0.0, 0x0000FF);
        star.Draw(pic.View());
        const uint32_t red = PixelFromColor(0x0000FF);
        if (c.radius == 0) {
            EXPECT_EQ(pic.Count(red), 1) << c.travelled;
            continue;
        }
        // The disc spans 2 * radius pixels across the row of the star,
        // from column X - radius to X + radius - 1, and is drawn in the
        // same colour as the pixel was.
        const int x = c.travelled, r = c.radius;
        EXPECT_EQ(pic.At(x - r, 50), red) << c.travelled;
        EXPECT_EQ(pic.At(x - r - 1, 50), 0u) << c.travelled;
        if (x + r < 100) {
            EXPECT_EQ(pic.At(x + r - 1, 50), red) << c.travelled;
            EXPECT_EQ(pic.At(x + r, 50), 0u) << c.travelled;
            EXPECT_GT(pic.Count(red), 3 * r * r - 4 * r); // about pi r^2
        }
    }
}

// A browser's canvas takes red first and opaque: a star's pixel and its disc
// are written that way, with nothing converted afterwards.
TEST(Star, PaintsInTheSurfacesChannelOrder)
{
    for (int travelled : {0, 80}) {
        std::vector<uint32_t> memory(100 * 100, 0);
        const TPixelView surface{memory.data(), 100, 100, 100, 0xFF000000, TChannelOrder::RedFirst};
        const TStarSpace picture(100, 100, surface);
        TStar star(picture);
        star.SetColored(true);
        star.Place(travelled, 50, 0, 50, 0.0, 0x00332211);
        const TRect painted = star.Paint(picture);
        ASSERT_FALSE(painted.Empty());
        for (int y = painted.Top; y < painted.Bottom; ++y)
            for (int x = painted.Left; x < painted.Right; ++x) {
                const uint32_t p = memory[size_t(y) * 100 + size_t(x)];
                if (p == 0) continue; // a disc's box has corners it leaves alone
                unsigned char bytes[4];
                std::memcpy(bytes, &p, 4);
                EXPECT_EQ(bytes[0], 0x11) << travelled;
                EXPECT_EQ(bytes[1], 0x22) << travelled;
                EXPECT_EQ(bytes[2], 0x33) << travelled;
                EXPECT_EQ(bytes[3], 0xFF) << travelled;
            }
    }
}

TEST(Star, SizeStaysExactForHugePictures)
{
    // 15 * (dx^2 + dy^2) passes 2^31 here; the disc must still be radius 14.
    Picture pic(20000, 1);
    TStar star(pic.View());
    star.SetColored(false);
    star.Place(19999, 0, 0, 0, 0.0, 0);
    star.Draw(pic.View());
    EXPECT_EQ(pic.At(19985, 0), White);
    EXPECT_EQ(pic.At(19999, 0), White);
    EXPECT_EQ(pic.At(19984, 0), 0u);
    EXPECT_EQ(pic.Count(White), 15);
}

TEST(Star, OutsideAVeryFlatPictureIsNotPainted)
{
    // Height below a tenth of the width: stars are born up to 20 rows above
    // and below it. Exactly the stars born on one of its three rows light a
    // pixel, where they are; a star outside writes nowhere.
    Picture pic(400, 3);
    SeedPositionRandom(11);
    std::set<std::pair<int, int>> inside;
    int outside = 0;
    for (int i = 0; i < 200; ++i) {
        TStar star(pic.View());
        const int x = star.GetX(), y = star.GetY();
        if (y >= 0 && y < 3)
            inside.emplace(x, y);
        else
            ++outside;
        star.Draw(pic.View());
    }
    EXPECT_GT(outside, 100);
    EXPECT_GT(inside.size(), 5u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 400; ++x) EXPECT_EQ(pic.At(x, y), inside.count({x, y}) ? White : 0u) << x << "," << y;
}

TEST(Star, AnEmptyPictureDrawsNothing)
{
    // No step can stay inside a picture without area: every Draw ends in a
    // new birth, and with nothing to paint on, nothing is painted.
    const struct {
        int w, h;
        Birth births[6]; // at construction, then after each Draw
    } cases[] = {
        {0, 0, {{0, 0, 0.0}, {0, 0, 0.0}, {0, 0, 0.0}, {0, 0, 0.0}, {0, 0, 0.0}, {0, 0, 0.0}}},
        {0, 50, {{0, 25, 0.0}, {0, 25, 0.0}, {0, 25, 0.0}, {0, 25, 0.0}, {0, 25, 0.0}, {0, 25, 0.0}}},
        // The draws after seed 21, modulo 5000, around the centre (25, 0).
        {50,
         0,
         {{23, -1, -2.544493484842176},
          {26, 0, -0.4014929765260014},
          {26, 0, 0.5868749540480914},
          {25, -2, -1.3591022555948122},
          {27, -1, -0.38984599318332847},
          {25, 2, 1.476495571213407}}},
    };
    for (const auto& c : cases) {
        Picture pic(c.w, c.h);
        SeedPositionRandom(21);
        TStar star(pic.View());
        star.SetRotating(true);
        for (int step = 0; step < 6; ++step) {
            if (step > 0) star.Draw(pic.View());
            const Birth& want = c.births[step];
            EXPECT_EQ(star.GetX(), want.x) << c.w << "x" << c.h << " step " << step;
            EXPECT_EQ(star.GetY(), want.y) << c.w << "x" << c.h << " step " << step;
            EXPECT_EQ(star.GetX0(), want.x);
            EXPECT_EQ(star.GetY0(), want.y);
            EXPECT_DOUBLE_EQ(star.GetAngle(), want.angle);
        }
        EXPECT_THROW(pic.Bitmap().ScanLine(0), EInvalidGraphicOperation);
    }
}
