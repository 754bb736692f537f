// An image on a window asks its window to repaint it when its picture
// changes, once per showing however many drawings a frame makes.
#include <gtest/gtest.h>

#include "ui/ImageControl.h"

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
