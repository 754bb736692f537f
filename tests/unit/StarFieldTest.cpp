#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/Picture.h"
#include "tests/unit/TestDir.h"
#include "engine/TCosmara.h"
#include "framework/system/Random.h"

namespace {
// Every star is at the point it was last born at.
bool AllAtBirth(const TCosmara& sky)
{
    for (const auto& s : sky.GetStars())
        if (s.GetX() != s.GetX0() || s.GetY() != s.GetY0()) return false;
    return true;
}

std::vector<std::pair<int, int>> BirthPoints(const TCosmara& sky)
{
    std::vector<std::pair<int, int>> points;
    for (const auto& s : sky.GetStars()) points.emplace_back(s.GetX0(), s.GetY0());
    return points;
}
} // namespace

// Each test runs in an empty directory: no settings file unless it writes one.
class StarField : public TestDir {
protected:
    Picture Pic{320, 200};
};

TEST_F(StarField, StartsFromTheDefaultsWithoutAFile)
{
    TCosmara sky(&Pic.Image);
    EXPECT_TRUE(sky.IsColored());
    EXPECT_TRUE(sky.IsRotating());
    EXPECT_EQ(sky.StarCount(), 5000);
    for (const auto& s : sky.GetStars()) {
        EXPECT_TRUE(s.IsColored());
        EXPECT_TRUE(s.IsRotating());
    }
}

TEST_F(StarField, BirthPointsAreDrawnInIndexOrderFromThePositionGenerator)
{
    TCosmara sky(&Pic.Image);
    SeedPositionRandom(123);
    sky.SetStarCount(50);
    const auto first = BirthPoints(sky);
    SeedPositionRandom(123);
    sky.SetStarCount(50);
    EXPECT_EQ(BirthPoints(sky), first);
}

TEST_F(StarField, EveryTickOfTheClockGivesTheNextStarsANewColour)
{
    // Colours come from the other generator, which every star re-seeds from
    // the clock: stars made within one tick share a colour, and a colour does
    // not come back once the clock has moved on, but by a rare chance (one
    // in 2^24 for two seeds). The clock ticks at least every 100 ns, and a
    // star takes longer than 25 ns to make.
    constexpr size_t LongestRun = 4;
    TCosmara sky(&Pic.Image);
    for (int attempt = 0; attempt < 20; ++attempt) {
        sky.SetStarCount(50);
        std::set<TColor> colours;
        size_t runs = 0, run = 0, longest = 0;
        for (size_t i = 0; i < sky.GetStars().size(); ++i) {
            const TColor colour = sky.GetStars()[i].GetColor();
            colours.insert(colour);
            run = i > 0 && colour == sky.GetStars()[i - 1].GetColor() ? run + 1 : 1;
            runs += run == 1;
            longest = std::max(longest, run);
        }
        EXPECT_LE(longest, LongestRun) << runs << " runs";
        EXPECT_GE(colours.size() + 1, runs);
    }
}

TEST_F(StarField, ANewCountReplacesEveryStarEvenTheSameCount)
{
    TCosmara sky(&Pic.Image);
    for (int count : {100, 100, 200, 10}) {
        for (int i = 0; i < 8; ++i) sky.DrawFrame();
        ASSERT_FALSE(AllAtBirth(sky));
        sky.SetStarCount(count);
        EXPECT_EQ(sky.StarCount(), count);
        EXPECT_TRUE(AllAtBirth(sky)) << count;
    }
}

TEST_F(StarField, ResizeScattersEveryStarAnewAroundTheNewCentre)
{
    TCosmara sky(&Pic.Image);
    sky.SetStarCount(300);
    for (int i = 0; i < 5; ++i) sky.DrawFrame();
    const auto before = BirthPoints(sky);
    sky.Resize(); // same size
    EXPECT_TRUE(AllAtBirth(sky));
    EXPECT_NE(BirthPoints(sky), before);

    Pic.Image.SetBounds(0, 0, 1000, 600);
    sky.Resize();
    EXPECT_EQ(Pic.Bitmap().Width(), 1000);
    EXPECT_EQ(Pic.Bitmap().Height(), 600);
    for (const auto& s : sky.GetStars()) {
        EXPECT_LE(std::abs(s.GetX() - 500), 50);
        EXPECT_LE(std::abs(s.GetY() - 300), 50);
    }
}

TEST_F(StarField, StarsMadeBeforeTheFirstResizeUseTheImageSizeOfThatMoment)
{
    TImage image; // a window not laid out yet: no size, no bitmap
    TCosmara sky(&image);
    for (const auto& s : sky.GetStars()) EXPECT_EQ(s.GetX(), 0);
    sky.DrawFrame(); // draws on an empty picture without harm
    image.SetBounds(0, 0, 640, 480);
    sky.Resize();
    for (const auto& s : sky.GetStars()) {
        EXPECT_LE(std::abs(s.GetX() - 320), 32);
        EXPECT_LE(std::abs(s.GetY() - 240), 32);
    }
}

TEST_F(StarField, ModeChangesKeepEveryStarInPlace)
{
    TCosmara sky(&Pic.Image);
    sky.SetStarCount(200);
    for (int i = 0; i < 6; ++i) sky.DrawFrame();
    std::vector<std::tuple<int, int, double, TColor>> before;
    for (const auto& s : sky.GetStars()) before.emplace_back(s.GetX(), s.GetY(), s.GetAngle(), s.GetColor());
    sky.SetColored(false);
    sky.SetRotating(false);
    EXPECT_FALSE(sky.IsColored());
    EXPECT_FALSE(sky.IsRotating());
    for (size_t i = 0; i < before.size(); ++i) {
        const auto& s = sky.GetStars()[i];
        EXPECT_EQ(std::make_tuple(s.GetX(), s.GetY(), s.GetAngle(), s.GetColor()), before[i]);
        EXPECT_FALSE(s.IsColored());
        EXPECT_FALSE(s.IsRotating());
    }
}

TEST_F(StarField, AFrameClearsToBlackThenPaintsEveryStar)
{
    TCosmara sky(&Pic.Image);
    sky.SetColored(false);
    Pic.Bitmap().Canvas()->Brush.Color = 0x123456;
    Pic.Bitmap().Canvas()->FillRect(Rect(0, 0, 320, 200));
    sky.DrawFrame();
    const uint32_t white = PixelFromColor(clWhite);
    const int lit = Pic.Count(white);
    EXPECT_EQ(lit + Pic.Count(0), 320 * 200);
    // 5000 stars just born in a 32 x 32 square overlap, but fill much of it.
    EXPECT_GT(lit, 500);

    sky.SetColored(true);
    sky.DrawFrame();
    EXPECT_LT(Pic.Count(white), lit / 2);

    sky.SetStarCount(0);
    EXPECT_EQ(sky.StarCount(), 0);
    sky.DrawFrame();
    EXPECT_EQ(Pic.Count(0), 320 * 200);
}

TEST_F(StarField, ImpossibleCountsFailAtOnceAndLeaveNoStars)
{
    TCosmara sky(&Pic.Image);
    const int32_t counts[] = {-1, -5000, 2000000000, int32_t(TCosmara::MaxStars) + 1, INT32_MIN};
    for (int32_t count : counts) {
        sky.SetStarCount(100);
        try {
            sky.SetStarCount(count);
            ADD_FAILURE() << "accepted " << count;
        } catch (const std::length_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(count)), std::string::npos) << e.what();
        }
        EXPECT_EQ(sky.StarCount(), 0);
        sky.DrawFrame(); // no deleted star is touched
    }
    sky.SetStarCount(10000);
    EXPECT_EQ(sky.StarCount(), 10000);
}

// The dialog mends a file whose count cannot be honoured: the file's flags are
// still read, and a field made from given settings never touches the file.
TEST_F(StarField, AFieldFromGivenSettingsNeedsNoFileItCanHonour)
{
    const std::vector<unsigned char> bad = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF}; // count -1
    WriteBytes("Cosmara.ini", bad);
    EXPECT_THROW(TCosmara sky(&Pic.Image), std::length_error);
    const TSettings read = TCosmara::ReadSettings();
    EXPECT_FALSE(read.Colored);
    EXPECT_TRUE(read.Rotating);
    EXPECT_EQ(read.StarCount, -1);

    TSettings settings;
    settings.Colored = read.Colored;
    settings.Rotating = read.Rotating;
    TCosmara sky(&Pic.Image, settings);
    EXPECT_FALSE(sky.IsColored());
    EXPECT_TRUE(sky.IsRotating());
    EXPECT_EQ(sky.StarCount(), 5000);
    for (const TStar& s : sky.GetStars()) {
        EXPECT_FALSE(s.IsColored());
        EXPECT_TRUE(s.IsRotating());
    }
    EXPECT_EQ(ReadBytes("Cosmara.ini"), bad);
    sky.SaveSettings();
    EXPECT_EQ(ReadBytes("Cosmara.ini"), (std::vector<unsigned char>{0, 1, 0x88, 0x13, 0, 0}));
}

// Windows refuses a picture of 4 GiB or more, which makes a real failure; a
// native allocation of that size would be promised and then filled.
TEST_F(StarField, APictureThatCannotBeMadeFailsOnceAndNothingIsDrawn)
{
#ifndef _WIN32
    GTEST_SKIP() << "needs the Windows bitmap, which refuses sizes of 4 GiB and more";
#else
    TCosmara sky(&Pic.Image);
    sky.SetStarCount(300);
    Pic.Image.SetBounds(0, 0, 40000, 30000);
    EXPECT_ANY_THROW(sky.Resize());
    EXPECT_EQ(Pic.Bitmap().Width(), 0);
    EXPECT_EQ(Pic.Bitmap().Height(), 0);
    for (int frame = 0; frame < 50; ++frame) sky.DrawFrame(); // no pixel to write
    EXPECT_NO_THROW(sky.Resize()) << "the same size is not asked for again";

    Pic.Image.SetBounds(0, 0, 320, 200);
    sky.Resize();
    sky.DrawFrame();
    EXPECT_EQ(Pic.Bitmap().Width(), 320);
    EXPECT_LT(Pic.Count(0), 320 * 200) << "stars are drawn again";

    Pic.Image.SetBounds(0, 0, 40000, 30000);
    EXPECT_ANY_THROW(sky.Resize()) << "a new size change is tried again";
#endif
}
