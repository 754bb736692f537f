#include <cmath>

#include <gtest/gtest.h>

#include "Picture.h"
#include "engine/TStar.h"
#include "system/Random.h"

namespace {
const uint32_t kWhite = PixelFromColor(clWhite);

// The birth point the position generator will give next, worked out from the
// rules by hand: a square a tenth of the width wide around the centre.
struct Birth {
    int x, y;
    double angle;
};
Birth ExpectedBirth(int w, int h)
{
    const int f = w / 10;
    const int64_t span = int64_t(f) * 1000;
    int64_t a = 0, b = 0;
    if (span > 0) {
        a = PositionRandom() % span;
        b = PositionRandom() % span;
    }
    const double gx = a * 0.001 - f * 0.5;
    const double gy = b * 0.001 - f * 0.5;
    return {w / 2 + int(gx), h / 2 + int(gy), std::atan2(gy, gx)};
}
} // namespace

TEST(Star, IsBornInTheSquareAroundTheCentreHeadingAwayFromIt)
{
    const struct {
        int w, h;
    } sizes[] = {{1920, 1080}, {335, 199}, {100, 100}, {10, 1}, {3840, 2160}};
    for (const auto& s : sizes) {
        Picture pic(s.w, s.h);
        SeedPositionRandom(77);
        TStar star(&pic.Image);
        SeedPositionRandom(77);
        const Birth want = ExpectedBirth(s.w, s.h);
        EXPECT_EQ(star.GetX(), want.x) << s.w << "x" << s.h;
        EXPECT_EQ(star.GetY(), want.y);
        EXPECT_EQ(star.GetX0(), want.x);
        EXPECT_EQ(star.GetY0(), want.y);
        EXPECT_DOUBLE_EQ(star.GetAngle(), want.angle);
        const int half = s.w / 10 / 2;
        EXPECT_LE(std::abs(star.GetX() - s.w / 2), half);
        EXPECT_LE(std::abs(star.GetY() - s.h / 2), half);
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
    TStar star(&pic.Image);
    EXPECT_EQ(star.GetX(), 4);
    EXPECT_EQ(star.GetY(), 50);
    EXPECT_EQ(star.GetAngle(), 0.0);
    EXPECT_EQ(PositionRandom(), next);

    // Each frame paints it at the centre, then the step of 10 to the right
    // leaves the picture and it is born there again.
    for (int frame = 0; frame < 3; ++frame) {
        pic.Bitmap().Canvas()->Brush.Color = clBlack;
        pic.Bitmap().Canvas()->FillRect(Rect(0, 0, 9, 100));
        star.Draw();
        EXPECT_EQ(pic.At(4, 50), kWhite);
        EXPECT_EQ(pic.Count(kWhite), 1);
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
        {0.0, 10, 0},       {0.1, 9, 0},         {pi / 2, 0, 10},     {pi, -10, 0},
        {-pi / 2, 0, -10},  {pi / 4, 7, 7},      {3 * pi / 4, -7, 7}, {-0.1, 9, 0},
        {0.1002, 9, 1},     {2 * pi + 0.1, 9, 0}, {-3.0, -9, -1},
    };
    Picture pic(1000, 1000);
    TStar star(&pic.Image);
    star.SetRotating(false);
    for (const auto& c : cases) {
        star.Place(500, 500, 500, 500, c.angle, 0);
        star.Move();
        EXPECT_EQ(star.GetX() - 500, c.dx) << c.angle;
        EXPECT_EQ(star.GetY() - 500, c.dy) << c.angle;
        EXPECT_EQ(star.GetAngle(), c.angle);
    }
}

TEST(Star, TurnsOnlyAfterStepsThatStayInside)
{
    Picture pic(200, 100);
    TStar star(&pic.Image);
    star.SetRotating(true);
    star.Place(100, 50, 100, 50, 0.0, 0);
    star.Move();
    EXPECT_EQ(star.GetX(), 110);
    EXPECT_DOUBLE_EQ(star.GetAngle(), 0.015);
    star.Move();
    EXPECT_DOUBLE_EQ(star.GetAngle(), 0.030);

    // A new star's first step is along its radial heading.
    SeedPositionRandom(9);
    star.Respawn();
    const double radial = star.GetAngle();
    const int x = star.GetX(), y = star.GetY();
    star.Move();
    EXPECT_EQ(star.GetX(), x + int(10.0 * std::cos(radial)));
    EXPECT_EQ(star.GetY(), y + int(10.0 * std::sin(radial)));
    EXPECT_DOUBLE_EQ(star.GetAngle(), radial + 0.015);

    star.SetRotating(false);
    star.Place(100, 50, 100, 50, 0.5, 0);
    star.Move();
    EXPECT_EQ(star.GetAngle(), 0.5);
}

TEST(Star, LeftAndTopEdgesAreInsideRightAndBottomAreNot)
{
    const double pi = std::acos(-1.0);
    const struct {
        int x, y;
        double angle;
        bool reborn;
    } cases[] = {
        {10, 50, pi, false},       // steps onto column 0
        {50, 10, -pi / 2, false},  // onto row 0
        {9, 50, pi, true},         // to column -1
        {190, 50, 0.0, true},      // onto column W = 200
        {189, 50, 0.0, false},     // onto column 199
        {50, 90, pi / 2, true},    // onto row H = 100
        {50, 89, pi / 2, false},   // onto row 99
    };
    Picture pic(200, 100);
    TStar star(&pic.Image);
    star.SetRotating(true);
    for (const auto& c : cases) {
        star.Place(c.x, c.y, c.x, c.y, c.angle, 0);
        SeedPositionRandom(3);
        const Birth birth = ExpectedBirth(200, 100);
        SeedPositionRandom(3);
        star.Move();
        if (c.reborn) {
            // Born again in the same step, with the new heading unturned.
            EXPECT_EQ(star.GetX(), birth.x) << c.x << "," << c.y;
            EXPECT_EQ(star.GetY(), birth.y);
            EXPECT_EQ(star.GetAngle(), birth.angle);
        } else {
            EXPECT_EQ(star.GetX0(), c.x) << c.x << "," << c.y;
            EXPECT_DOUBLE_EQ(star.GetAngle(), c.angle + 0.015);
        }
    }
}

TEST(Star, IsAPixelNearItsBirthPointInItsColourOrWhite)
{
    Picture pic(100, 100);
    TStar star(&pic.Image);
    star.SetRotating(false);
    for (bool colored : {true, false}) {
        pic.Bitmap().Canvas()->Brush.Color = clBlack;
        pic.Bitmap().Canvas()->FillRect(Rect(0, 0, 100, 100));
        star.SetColored(colored);
        star.Place(30, 40, 30, 40, 0.0, 0x00332211);
        star.Draw();
        const uint32_t want = colored ? PixelFromColor(0x00332211) : kWhite;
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
        TStar star(&pic.Image);
        star.SetColored(true);
        star.Place(c.travelled, 50, 0, 50, 0.0, 0x0000FF);
        star.Draw();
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

TEST(Star, SizeStaysExactForHugePictures)
{
    // 15 * (dx^2 + dy^2) passes 2^31 here; the disc must still be radius 14.
    Picture pic(20000, 1);
    TStar star(&pic.Image);
    star.SetColored(false);
    star.Place(19999, 0, 0, 0, 0.0, 0);
    star.Draw();
    EXPECT_EQ(pic.At(19985, 0), kWhite);
    EXPECT_EQ(pic.At(19999, 0), kWhite);
    EXPECT_EQ(pic.At(19984, 0), 0u);
    EXPECT_EQ(pic.Count(kWhite), 15);
}

TEST(Star, OutsideAVeryFlatPictureIsNotPainted)
{
    // Height below a tenth of the width: stars are born above and below it.
    Picture pic(400, 3);
    SeedPositionRandom(11);
    int outside = 0;
    for (int i = 0; i < 200; ++i) {
        TStar star(&pic.Image);
        outside += star.GetY() < 0 || star.GetY() >= 3;
        star.Draw(); // the sanitizers would catch a stray write
    }
    EXPECT_GT(outside, 100);
    EXPECT_LE(pic.Count(kWhite) + pic.Count(0), 400 * 3);
}

TEST(Star, AnEmptyPictureDrawsNothing)
{
    const struct {
        int w, h;
    } sizes[] = {{0, 0}, {0, 50}, {50, 0}};
    for (const auto& s : sizes) {
        Picture pic(s.w, s.h);
        TStar star(&pic.Image);
        for (int i = 0; i < 5; ++i) star.Draw();
        if (s.w == 0) {
            EXPECT_EQ(star.GetX(), 0);
            EXPECT_EQ(star.GetY(), s.h / 2);
        }
    }
}
