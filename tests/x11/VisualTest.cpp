/*
 * Feeds hand-filled Visual structures to UnsupportedVisual, so the test itself opens no display;
 * an empty result means the visual can be drawn on, and other text is the reason it cannot.
 */
#include <gtest/gtest.h>

#include "x11/Visual.h"

// The engine writes 0x00RRGGBB into 32-bit pixels; only a visual that reads
// them the same way shows the stars as drawn.
TEST(Visual, OnlyTrueColorWithEightBitsPerColourInTheEnginesOrder)
{
    struct Case {
        int Class;
        int Depth;
        unsigned long Red, Green, Blue;
        bool Drawn;
    };
    // Some refused rows differ from the first in one respect: 0x0000FF as red mask swaps red and
    // blue, and DirectColor keeps depth and masks but changes the class.
    const Case cases[] = {
        {TrueColor, 24, 0xFF0000, 0x00FF00, 0x0000FF, true},
        {TrueColor, 32, 0xFF0000, 0x00FF00, 0x0000FF, true},
        {TrueColor, 16, 0xF800, 0x07E0, 0x001F, false},
        {TrueColor, 15, 0x7C00, 0x03E0, 0x001F, false},
        {TrueColor, 30, 0x3FF00000, 0x000FFC00, 0x000003FF, false},
        {TrueColor, 24, 0x0000FF, 0x00FF00, 0xFF0000, false},
        {DirectColor, 24, 0xFF0000, 0x00FF00, 0x0000FF, false},
        {PseudoColor, 8, 0, 0, 0, false},
        {StaticGray, 8, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Visual visual = {};
        visual.c_class = c.Class;
        visual.red_mask = c.Red;
        visual.green_mask = c.Green;
        visual.blue_mask = c.Blue;
        const std::string why = UnsupportedVisual(&visual, c.Depth);
        EXPECT_EQ(why.empty(), c.Drawn) << "class " << c.Class << " depth " << c.Depth << ": " << why;
        if (!c.Drawn) {
            // A refusal must also name the depth, such as "depth 16" for the 0xF800 row.
            EXPECT_NE(why.find("depth " + std::to_string(c.Depth)), std::string::npos) << why;
        }
    }
}
