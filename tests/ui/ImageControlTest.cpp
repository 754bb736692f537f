// An image on a window asks its window to repaint it when its picture
// changes, once per showing however many drawings a frame makes.
#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/ImageControl.h"

TEST(ImageControl, AsksToRepaintOnceUntilPainted)
{
    TImageControl image;
    image.SetBounds(0, 0, 4, 4);
    int asked = 0;
    image.OnInvalidate = [&] { ++asked; };
    TCanvas* c = image.Canvas();
    c->FillRect(Rect(0, 0, 4, 4));
    c->Ellipse(0, 0, 4, 4);
    EXPECT_EQ(asked, 1);
    image.Painted();
    c->FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(asked, 2);
    // Moving or sizing it changes what the window shows, too.
    image.Painted();
    image.SetBounds(1, 1, 4, 4);
    EXPECT_EQ(asked, 3);
}

TEST(ImageControl, AWindowNotYetThereIsAskedAgainLater)
{
    // Without a window to ask, nothing is held back: once the window has
    // set OnInvalidate, the next change reaches it.
    TImageControl image;
    image.SetBounds(0, 0, 4, 4);
    image.Canvas()->FillRect(Rect(0, 0, 4, 4));
    int asked = 0;
    image.OnInvalidate = [&] { ++asked; };
    image.Canvas()->FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(asked, 1);
}

// A frame drawn straight on the pixels names the rectangles it changed: the
// window is asked for those at once, cut to what the image shows, and for
// nothing more while the whole image still waits to be shown.
TEST(ImageControl, AsksToRepaintOnlyWhatAFrameChanged)
{
    struct TCase {
        const char* Name;
        std::vector<TRect> Changed;
        std::vector<TRect> Asked;
    };
    const TCase cases[] = {
        {"two stars", {Rect(1, 1, 3, 3), Rect(10, 20, 12, 22)}, {Rect(1, 1, 3, 3), Rect(10, 20, 12, 22)}},
        {"over the edge", {Rect(30, 0, 40, 5)}, {Rect(30, 0, 32, 5)}},
        {"outside the image", {Rect(40, 40, 50, 50)}, {}},
        {"nothing", {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImageControl image;
        image.SetBounds(5, 5, 32, 24);
        image.Picture()->Bitmap()->SetSize(48, 48); // not yet resized to the image
        int wholes = 0;
        int calls = 0;
        std::vector<TRect> asked;
        image.OnInvalidate = [&] { ++wholes; };
        image.OnInvalidateRects = [&](const std::vector<TRect>& parts) {
            ++calls;
            asked.insert(asked.end(), parts.begin(), parts.end());
        };
        image.PictureChanged(c.Changed);
        EXPECT_EQ(wholes, 0);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(calls, c.Asked.empty() ? 0 : 1) << "one request a frame";

        asked.clear();
        image.Canvas()->FillRect(Rect(0, 0, 1, 1)); // a drawing through the canvas: the whole
        image.PictureChanged(c.Changed);
        EXPECT_EQ(wholes, 1);
        EXPECT_TRUE(asked.empty()) << "the whole image is on its way already";

        image.Painted();
        image.PictureChanged(c.Changed);
        EXPECT_EQ(asked, c.Asked);
    }
}

TEST(ImageControl, WithoutPartsTheWholeImageIsAskedFor)
{
    TImageControl image;
    image.SetBounds(0, 0, 8, 8);
    int wholes = 0;
    image.OnInvalidate = [&] { ++wholes; };
    image.PictureChanged({Rect(1, 1, 2, 2)});
    image.PictureChanged({Rect(3, 3, 4, 4)});
    EXPECT_EQ(wholes, 1);
}
