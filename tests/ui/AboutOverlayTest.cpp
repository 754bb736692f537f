// The settings dialog's About text, drawn over the preview through the
// device context and TextOut as every tick draws it, is gone from the next
// frame: each frame of the star field is exactly a fresh clear and paint.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/ui/SaverFormsTest.h"
#include "engine/TStar.h"
#include "forms/CosmaraU3.h"

namespace {

class AboutOverlayTest : public SaverFormsTest {
protected:
    AboutOverlayTest() : SaverFormsTest(L"cosmara-about-") {}
    void SetUp() override
    {
        SaverFormsTest::SetUp();
        // Colour and rotation on, 200 stars: few enough that the field erases
        // what it painted rather than clearing the picture, unless told that
        // something else drew on it.
        WriteSettings(200);
    }
};

TEST_F(AboutOverlayTest, EveryFrameUnderTheAboutTextIsAFreshClearAndPaint)
{
    FApp->CreateForm(Form3);
    ASSERT_NE(Form3, nullptr);
    ASSERT_NE(Form3->Sky.get(), nullptr);
    ASSERT_EQ(Form3->Sky->StarCount(), 200);
    // The test ticks the dialog itself.
    Form3->Timer1->SetEnabled(false);

    TImageControl* image = Form3->Image1;
    const int w = image->Width(), h = image->Height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    std::vector<uint32_t> reference(size_t(w) * size_t(h));
    std::vector<TStar> stars;
    std::string problem;
    int frames = 0;
    int partial = 0; // frames that changed less than the whole picture

    // The frame, as the field has just drawn it, before the tick draws the
    // About text over it again.
    auto passOn = image->OnPictureChange;
    image->OnPictureChange = [&](const std::vector<TRect>& rects) {
        TBitmap* bitmap = image->Picture()->Bitmap();
        const TPixelView surface{reference.data(), w, h, w, bitmap->Surface().Alpha};
        FillRect(surface, surface.Bounds(), 0);
        const TStarSpace picture(w, h, surface);
        for (const TStar& star : stars) (void)star.Paint(picture);
        for (int y = 0; y < h && problem.empty(); ++y) {
            const uint32_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < w; ++x)
                if (row[x] != reference[size_t(y) * size_t(w) + size_t(x)]) {
                    problem =
                        "frame " + std::to_string(frames) + ", pixel " + std::to_string(x) + "," + std::to_string(y);
                    break;
                }
        }
        ++frames;
        int64_t area = 0;
        for (const TRect& r : rects) area += int64_t(r.Width()) * r.Height();
        partial += area < int64_t(w) * h;
        passOn(rects);
    };

    for (int tick = 0; tick < 40; ++tick) {
        stars = Form3->Sky->GetStars();
        Form3->Timer1Timer(nullptr);
        ASSERT_EQ(problem, "");
        // The text really lies over the frame: many of its pixels differ
        // from the stars alone.
        GdiFlush();
        TBitmap* bitmap = image->Picture()->Bitmap();
        int covered = 0;
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < w; ++x) covered += row[x] != reference[size_t(y) * size_t(w) + size_t(x)];
        }
        ASSERT_GT(covered, 300) << "tick " << tick;
    }
    EXPECT_EQ(frames, 40);
    // Each frame clears whole because the text drew on the picture; with
    // nothing drawn over it the same field erases only its stars.
    EXPECT_EQ(partial, 0);
    for (int frame = 0; frame < 2; ++frame) {
        stars = Form3->Sky->GetStars();
        Form3->View.DrawFrame();
    }
    EXPECT_EQ(problem, "");
    EXPECT_EQ(partial, 1) << "the field never erased only its stars: the comparison would show nothing";
}

} // namespace
