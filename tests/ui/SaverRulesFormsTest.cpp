// What the Windows program shows of the saver's rules, held to
// engine/SaverRules.h: the settings dialog of a first run (no settings file)
// offers the slider's range on its track bar, stands at the default count
// with the default boxes, and every star view ticks at the frame period; the
// saver ends on the moves the rule counts and never on the wheel.
#include <string>

#include "tests/ui/SaverFormsTest.h"
#include "engine/SaverRules.h"
#include "forms/CosmaraU1.h"
#include "forms/CosmaraU3.h"

namespace {

// No settings file: what a first run shows.
class SaverRulesForms : public SaverFormsTest {
protected:
    SaverRulesForms() : SaverFormsTest(L"cosmara-rules-") {}
};

TEST_F(SaverRulesForms, TheDialogOffersTheSliderRangeAndStartsAtTheDefaults)
{
    FApp->CreateForm(Form3);
    ASSERT_NE(Form3, nullptr);
    // Read from the controls' windows: what the user sees, not what the
    // form asked for.
    const HWND track = Form3->TrackBar1->Handle();
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), SliderMinStars);
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), SliderMaxStars);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), DefaultStarCount);
    EXPECT_EQ(SendMessageW(Form3->CheckBox1->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, DefaultColored);
    EXPECT_EQ(SendMessageW(Form3->CheckBox2->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, DefaultRotating);
    EXPECT_EQ(Form3->Timer1->Interval(), unsigned(FramePeriodMilliseconds));
}

// The moves go to a window that is not shown, which the real pointer cannot
// reach.
TEST_F(SaverRulesForms, TheSaverEndsOnTheMoveTheRuleCountsAndNeverOnTheWheel)
{
    FApp->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Form1->Timer1->Interval(), unsigned(FramePeriodMilliseconds));
    const HWND window = Form1->Handle();
    for (int move = 1; move < MovesThatEnd; ++move) {
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(move, move));
        SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(move, move));
    }
    EXPECT_FALSE(FApp->Terminated());
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(MovesThatEnd, MovesThatEnd));
    EXPECT_TRUE(FApp->Terminated());
}

} // namespace
