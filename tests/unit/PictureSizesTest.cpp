// Odd and extreme picture sizes, run under the sanitizers: no write may leave
// the bitmap and no arithmetic may overflow, whatever the size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/unit/Picture.h"
#include "tests/unit/TestDir.h"
#include "engine/TCosmara.h"
#include "framework/system/Exceptions.h"

namespace {
struct Size {
    int w, h;
    int frames;
};
const Size Sizes[] = {
    {0, 0, 50},     {1, 1, 200},    {9, 100, 200},     {100, 5, 200},
    {4000, 1, 400}, {1, 4000, 400}, {1920, 1080, 120}, {16000, 12000, 2},
};

// With pointers of 4 bytes a process has 2 GB of addresses, already cut up by
// the program and the system's libraries: a picture of half a gigabyte or more
// may find no block to live in (the 768 MB one never did under Wine), or may,
// on a system with more room. Either is right; frames are not run on it.
bool FitsTheAddressSpace(const Size& size)
{
    return sizeof(void*) > 4 || int64_t(size.w) * size.h * 4 < (int64_t(1) << 29);
}

// Every row of the bitmap can be written and read back, at both ends: the
// memory really is as large as the picture.
void ExpectEveryRowWritable(TBitmap* bitmap, int w, int h)
{
    ASSERT_EQ(bitmap->Width(), w);
    ASSERT_EQ(bitmap->Height(), h);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = static_cast<uint32_t*>(bitmap->ScanLine(y));
        row[w - 1] = ~uint32_t(y);
        row[0] = uint32_t(y);
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = static_cast<const uint32_t*>(bitmap->ScanLine(y));
        ASSERT_EQ(row[0], uint32_t(y)) << "row " << y;
        if (w > 1) {
            ASSERT_EQ(row[w - 1], ~uint32_t(y)) << "row " << y;
        }
    }
}
} // namespace

class PictureSizes : public TestDir, public ::testing::WithParamInterface<Size> {};

TEST_P(PictureSizes, ManyFramesStayInsideTheBitmap)
{
    const Size size = GetParam();
    if (!FitsTheAddressSpace(size)) {
        TImage image;
        image.SetBounds(0, 0, size.w, size.h);
        TCosmara sky(&image);
        sky.SetStarCount(300);
        try {
            sky.Resize();
        } catch (const EOutOfResources& error) {
            EXPECT_EQ(error.Message(), L"Not enough memory for a bitmap of " + std::to_wstring(size.w) + L" x " +
                                           std::to_wstring(size.h) + L" pixels");
            EXPECT_EQ(image.Picture()->Bitmap()->Width(), 0);
            EXPECT_EQ(image.Picture()->Bitmap()->Height(), 0);
            return;
        }
        ExpectEveryRowWritable(image.Picture()->Bitmap(), size.w, size.h);
        return;
    }
    for (bool colored : {true, false})
        for (bool rotating : {true, false}) {
            TImage image;
            image.SetBounds(0, 0, size.w, size.h);
            TCosmara sky(&image);
            sky.SetColored(colored);
            sky.SetRotating(rotating);
            sky.SetStarCount(size.w * size.h > 100000000 ? 300 : 2000);
            sky.Resize();
            ASSERT_EQ(image.Picture()->Bitmap()->Width(), size.w);
            ASSERT_EQ(image.Picture()->Bitmap()->Height(), size.h);
            if (size.w > 0 && size.h > 0) ExpectEveryRowWritable(image.Picture()->Bitmap(), size.w, size.h);
            for (int i = 0; i < size.frames; ++i) sky.DrawFrame();
            // On a huge picture, clearing every frame would take minutes: step
            // the stars without it until many have flown far and grown.
            const int steps = size.frames < 10 ? 1500 : 0;
            for (int i = 0; i < steps; ++i) sky.DrawStars();
            for (const auto& star : sky.GetStars()) {
                const bool tooFlat = size.h < size.w / 10;
                if (size.w > 0 && size.h > 0 && !tooFlat) {
                    EXPECT_GE(star.GetX(), 0);
                    EXPECT_LT(star.GetX(), size.w);
                    EXPECT_GE(star.GetY(), 0);
                    EXPECT_LT(star.GetY(), size.h);
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSizes, ::testing::ValuesIn(Sizes), [](const auto& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
});
