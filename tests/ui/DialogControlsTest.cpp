// The dialog controls: windows made with their parents in tab order, events
// that fire exactly when they should, by code and by the user, the radio group
// of speed buttons, the keys of a dialog, and what a panel paints.
#include "framework/system/Win32.h"

#include <commctrl.h>

#include "tests/ui/UiTest.h"
#include "framework/graphics/TopDownDib_win.h"
#include "framework/ui/Buttons.h"
#include "framework/ui/Panel.h"
#include "framework/ui/StdControls.h"
#include "framework/ui/TrackBar.h"

namespace {

// The controls are added by a callback that runs inside the constructor, so a whole design exists
// before CreateForm makes the form's window, and each test can describe its dialog inline.
class TControlForm : public TForm {
public:
    using TDesign = std::function<void(TControlForm&)>;

    // The design runs last and can override the settings made here. Without one the form stays
    // empty.
    explicit TControlForm(TComponent* owner, const TDesign& design = nullptr) : TForm(owner, L"TControlForm")
    {
        SetClientWidth(360);
        SetClientHeight(240);
        // The tests compare window rectangles with the literal numbers of their designs, so the
        // form must not scale them.
        Scaled = false;
        Position = poScreenCenter;
        if (design) design(*this);
    }

    using TForm::AddControl;
};

class DialogControlsTest : public UiTest {
protected:
    // The form belongs to the application, so the caller never deletes it. The first form made in
    // an application is its main form, whose window exists on return, still hidden; tests that
    // loop over cases call NewApplication first to get this again.
    TControlForm* MakeForm(TControlForm::TDesign design)
    {
        TControlForm* form = nullptr;
        FApp->CreateForm(form, design);
        return form;
    }
};

// Gives the window's outer rectangle in the client coordinates of its parent, the system in which
// SetBounds places a control.
RECT RectInParent(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    // A null source window means screen coordinates. The count of 2 makes the call treat the RECT
    // as two points, so both corners move together.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Right and bottom are exclusive, so their distance from left and top is the size: a panel at 8
// with width 340 ends at 348.
void ExpectBounds(HWND window, int left, int top, int width, int height)
{
    const RECT rect = RectInParent(window);
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
}

// The OK button joins the form before the panel although it lies below it, so the tab order
// checked further down can only come from the order of joining, not from the places on the form.
TEST_F(DialogControlsTest, WindowsAreMadeWithTheFormInTheOrderTheControlsJoinedTheirParents)
{
    TBitBtn* ok = nullptr;
    TPanel* panel = nullptr;
    TCheckBox* box = nullptr;
    TTrackBar* track = nullptr;
    TLabel* label = nullptr;
    TBitBtn* cancel = nullptr;
    TControlForm* form = MakeForm([&](TControlForm& f) {
        ok = f.AddControl<TBitBtn>(&f);
        ok->SetBounds(10, 200, 90, 30);
        ok->SetKind(bkOK);
        panel = f.AddControl<TPanel>(&f);
        panel->SetBounds(8, 8, 340, 100);
        box = f.AddControl<TCheckBox>(panel);
        box->SetBounds(17, 18, 135, 17);
        box->SetCaption(L"Activate color");
        track = f.AddControl<TTrackBar>(panel);
        track->SetBounds(57, 41, 272, 45);
        label = f.AddControl<TLabel>(panel);
        label->SetBounds(17, 56, 34, 16);
        label->SetCaption(L"Stars:");
        cancel = f.AddControl<TBitBtn>(&f);
        cancel->SetBounds(110, 200, 90, 30);
        cancel->SetKind(bkCancel);
    });
    const HWND window = form->Handle();
    // CreateForm alone must have made the windows, as nothing has shown the form. HandleAllocated
    // is asked before the controls' handles are used, because Handle() would make a missing window
    // and hide the failure.
    for (TChildControl* control : std::initializer_list<TChildControl*>{ok, panel, box, track, label, cancel})
        ASSERT_TRUE(control->HandleAllocated());

    EXPECT_EQ(GetParent(ok->Handle()), window);
    EXPECT_EQ(GetParent(box->Handle()), panel->Handle());
    EXPECT_EQ(GetParent(track->Handle()), panel->Handle());
    ExpectBounds(panel->Handle(), 8, 8, 340, 100);
    ExpectBounds(box->Handle(), 17, 18, 135, 17);
    ExpectBounds(track->Handle(), 57, 41, 272, 45);
    EXPECT_EQ(WindowText(box->Handle()), L"Activate color");
    EXPECT_EQ(WindowText(label->Handle()), L"Stars:");
    EXPECT_EQ(WindowText(ok->Handle()), L"OK");
    EXPECT_EQ(WindowText(cancel->Handle()), L"Cancel");
    // The kind sets the control's ID as well as its caption. A dialog reports Escape as IDCANCEL
    // and looks for its buttons by ID, so the keys depend on these two lookups.
    EXPECT_EQ(GetDlgItem(window, IDOK), ok->Handle());
    EXPECT_EQ(GetDlgItem(window, IDCANCEL), cancel->Handle());
    EXPECT_TRUE(GetWindowLongW(ok->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);

    // Tab goes through the form's controls in the order they joined it,
    // and into the panel's at the panel's turn.
    std::vector<HWND> order;
    // A null start asks for the first tab stop. There are four stops, and the fifth step must come
    // back to OK, which proves that the order is a closed ring. The panel and the label must not
    // turn up in it.
    HWND item = GetNextDlgTabItem(window, nullptr, FALSE);
    for (int i = 0; i < 5 && item; ++i) {
        order.push_back(item);
        item = GetNextDlgTabItem(window, item, FALSE);
    }
    EXPECT_EQ(order, (std::vector<HWND>{ok->Handle(), box->Handle(), track->Handle(), cancel->Handle(), ok->Handle()}));

    // Every control belongs to the class library: it finds its object again.
    EXPECT_EQ(TWinControl::FromHandle(track->Handle()), track);
    EXPECT_EQ(TWinControl::FromHandle(window), form);
    // A window that is not made by the class library has no object behind it and gives null.
    EXPECT_EQ(TWinControl::FromHandle(GetDesktopWindow()), nullptr);
}

TEST_F(DialogControlsTest, TheFocusGoesToTheFirstControlAndComesBackToTheLastOne)
{
    TBitBtn* ok = nullptr;
    TCheckBox* box = nullptr;
    TControlForm* form = MakeForm([&](TControlForm& f) {
        ok = f.AddControl<TBitBtn>(&f);
        ok->SetBounds(10, 200, 90, 30);
        ok->SetKind(bkOK);
        box = f.AddControl<TCheckBox>(&f);
        box->SetBounds(10, 10, 135, 17);
    });
    form->Show();
    // Focus follows activation, which may take some messages to settle, so the test pumps until it
    // arrives instead of looking once.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == ok->Handle(); })) << "the focus is not on the first control";

    // The focus moves off the first control before the form loses the activation. Otherwise a form
    // that always picks its first control would pass the check below as well.
    SetFocus(box->Handle());
    // Another window takes the activation and gives it back.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(other);
    PumpFor(50);
    SetActiveWindow(form->Handle());
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == box->Handle(); })) << "the focus did not come back";
    DestroyWindow(other);
}

TEST_F(DialogControlsTest, CheckBoxFiresOnClickForEveryChangeAndOnlyForAChange)
{
    TCheckBox* box = nullptr;
    int clicks = 0;
    TControlForm* form = nullptr;
    const TControlForm::TDesign design = [&](TControlForm& f) {
        TPanel* panel = f.AddControl<TPanel>(&f);
        panel->SetBounds(0, 0, 300, 100);
        box = f.AddControl<TCheckBox>(panel);
        box->SetBounds(10, 10, 135, 17);
        // The handler is set before the box is checked in the design, so that change is counted
        // too.
        box->OnClick = [&](TObject*) { ++clicks; };
        // Before any window: the state is kept and the event fires already.
        box->SetChecked(true);
    };
    FApp->CreateForm(form, design);
    // Exactly one click: the change in the design fired, and giving the new window its checked
    // state did not fire again.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);

    // Value is read only for steps made by code; a user step toggles whatever state is there.
    // Checked and Clicks are what must hold after the step. The steps build on one another,
    // starting from the checked box of the design.
    struct TStep {
        const char* What;
        bool ByUser;
        bool Value; // for code
        bool Checked;
        int Clicks;
    };
    const TStep steps[] = {
        {"code, same state", false, true, true, 0},   {"user unchecks", true, false, false, 1},
        {"code, same state", false, false, false, 0}, {"code checks", false, true, true, 1},
        {"user unchecks", true, false, false, 1},     {"user checks", true, false, true, 1},
        {"code unchecks", false, false, false, 1},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        clicks = 0;
        // BM_CLICK makes the button act as if the mouse had pressed and released it, so the box
        // toggles itself and notifies its parent. That takes the user's path to OnClick instead of
        // the one through SetChecked.
        if (step.ByUser)
            SendMessageW(box->Handle(), BM_CLICK, 0, 0);
        else
            box->SetChecked(step.Value);
        EXPECT_EQ(box->Checked(), step.Checked);
        EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, step.Checked);
        EXPECT_EQ(clicks, step.Clicks);
    }
}

TEST_F(DialogControlsTest, TrackBarTakesItsDesignAndClampsCodeChangesFiringOnlyOnAChange)
{
    TTrackBar* track = nullptr;
    int changes = 0;
    // Range and position are set before the window exists and have to reach it when it is made.
    // OnChange is attached last, so the count of zero below shows that making the window does not
    // fire it.
    MakeForm([&](TControlForm& f) {
        track = f.AddControl<TTrackBar>(&f);
        track->SetBounds(10, 10, 272, 45);
        track->Min = 10;
        track->Max = 10000;
        track->SetPosition(10);
        track->LineSize = 2;
        track->PageSize = 1000;
        track->Frequency = 1000;
        track->TickMarks = tmBoth;
        track->OnChange = [&](TObject*) { ++changes; };
    });
    const HWND window = track->Handle();
    EXPECT_EQ(SendMessageW(window, TBM_GETRANGEMIN, 0, 0), 10);
    EXPECT_EQ(SendMessageW(window, TBM_GETRANGEMAX, 0, 0), 10000);
    EXPECT_EQ(SendMessageW(window, TBM_GETLINESIZE, 0, 0), 2);
    EXPECT_EQ(SendMessageW(window, TBM_GETPAGESIZE, 0, 0), 1000);
    // Tick indexes leave out the marks at both ends of the range, so index 0 is the first inner
    // tick: 10 + 1000 = 1010.
    EXPECT_EQ(SendMessageW(window, TBM_GETTIC, 0, 0), 1010) << "a tick every 1000 from the minimum";
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    // TBS_VERT is in the mask but not in the expected value, so the bar must be horizontal.
    EXPECT_EQ(style & (TBS_BOTH | TBS_AUTOTICKS | TBS_VERT | WS_TABSTOP), DWORD(TBS_BOTH | TBS_AUTOTICKS | WS_TABSTOP));
    EXPECT_EQ(track->Position(), 10);
    EXPECT_EQ(changes, 0);

    struct TStep {
        int Set;
        int Position;
        bool Fires;
    };
    // The value is clamped to 10..10000 first and compared with the current position afterwards.
    // So 20000 after 5000 becomes 10000 and fires, while 10001 after that also becomes 10000 and
    // stays silent. Each step starts where the last one ended.
    const TStep steps[] = {{5000, 5000, true},    {5000, 5000, false}, {20000, 10000, true}, {10000, 10000, false},
                           {10001, 10000, false}, {-5, 10, true},      {10, 10, false},      {11, 11, true}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Set);
        changes = 0;
        track->SetPosition(step.Set);
        EXPECT_EQ(track->Position(), step.Position);
        // The window must hold the clamped position too, not just the object.
        EXPECT_EQ(SendMessageW(window, TBM_GETPOS, 0, 0), step.Position);
        EXPECT_EQ(changes, step.Fires ? 1 : 0);
    }
    // Someone else moves the thumb without a notification: the position is
    // the window's, and setting that same value changes nothing.
    SendMessageW(window, TBM_SETPOS, TRUE, 700);
    EXPECT_EQ(track->Position(), 700);
    changes = 0;
    track->SetPosition(700);
    EXPECT_EQ(changes, 0);
}

TEST_F(DialogControlsTest, TrackBarFiresOnceForEveryScrollNotificationOfTheUser)
{
    TTrackBar* track = nullptr;
    int changes = 0;
    int notifications = 0;
    std::vector<int> positionsSeen;
    TControlForm* form = MakeForm([&](TControlForm& f) {
        track = f.AddControl<TTrackBar>(&f);
        track->SetBounds(10, 10, 272, 45);
        track->Min = 10;
        track->Max = 10000;
        track->LineSize = 2;
        track->PageSize = 1000;
        track->SetPosition(5000);
        track->OnChange = [&](TObject*) {
            ++changes;
            positionsSeen.push_back(track->Position());
        };
    });
    // A track bar sends WM_HSCROLL to its parent, here the form itself, so the form's window
    // procedure is the place to count them. The message must still go on to WndProc, or it would
    // never get from there to OnChange.
    form->WindowProc = [&](TMessage& message) {
        if (message.Msg == WM_HSCROLL) ++notifications;
        form->WndProc(message);
    };
    struct TPress {
        const char* What;
        WPARAM Key;
        int Before;
        int After;
    };
    // Arrows move by LineSize, 5000 + 2 = 5002, and the page keys by PageSize, 5000 + 1000 = 6000.
    // At the ends the range wins: 9500 + 1000 stops at 10000, and 10 - 2 stays at 10.
    const TPress presses[] = {
        {"right", VK_RIGHT, 5000, 5002},          {"left", VK_LEFT, 5002, 5000},
        {"page down", VK_NEXT, 5000, 6000},       {"page up", VK_PRIOR, 6000, 5000},
        {"left at the minimum", VK_LEFT, 10, 10}, {"page down near the maximum", VK_NEXT, 9500, 10000},
    };
    for (const TPress& press : presses) {
        SCOPED_TRACE(press.What);
        track->SetPosition(press.Before);
        // The counters are reset only after SetPosition, which fires OnChange itself when the row
        // starts from another position, as when 5000 becomes 10.
        changes = 0;
        notifications = 0;
        positionsSeen.clear();
        SendMessageW(track->Handle(), WM_KEYDOWN, press.Key, 1);
        // The high bits of the last argument mark a key that was down and is now released, as in a
        // real key-up. The track bar answers it with its end-of-scroll notification.
        SendMessageW(track->Handle(), WM_KEYUP, press.Key, 0xC0000001);
        EXPECT_EQ(track->Position(), press.After);
        // At least the end of the scroll, when the key goes up, even when
        // the thumb could not move.
        EXPECT_GE(notifications, 1);
        // User scrolling fires for every notification, even one that leaves the thumb in place;
        // SetPosition, by contrast, fires only for a real change.
        EXPECT_EQ(changes, notifications);
        EXPECT_EQ(positionsSeen.back(), press.After) << "the event sees the new position";
    }
}

TEST_F(DialogControlsTest, SpeedButtonsOfAGroupKeepExactlyOneDown)
{
    std::vector<TSpeedButton*> buttons; // 0-2: group 1, 3: group 1 with all up allowed elsewhere, 4: no group
    TCheckBox* box = nullptr;
    TControlForm* form = MakeForm([&](TControlForm& f) {
        for (int i = 0; i < 5; ++i) {
            TSpeedButton* button = f.AddControl<TSpeedButton>(&f);
            button->SetBounds(8 + 38 * i, 8, 38, 26);
            // Buttons 0 to 2 share group 1, button 3 is alone in group 2, and button 4 has index
            // 0, which means no group. Only button 3 may be released by a second click.
            button->GroupIndex = i < 3 ? 1 : i == 3 ? 2 : 0;
            button->AllowAllUp = i == 3;
            button->Flat = true;
            button->Margin = 2;
            button->Cursor = crHandPoint;
            buttons.push_back(button);
        }
        buttons[0]->SetDown(true);
        box = f.AddControl<TCheckBox>(&f);
        box->SetBounds(10, 100, 135, 17);
    });
    // Lists the indexes of the buttons that are down, in ascending order, so the expected lists
    // must be sorted as well.
    auto downs = [&] {
        std::vector<int> result;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->Down()) result.push_back(int(i));
        return result;
    };
    EXPECT_EQ(downs(), (std::vector<int>{0}));

    struct TClick {
        int Button;
        std::vector<int> Downs;
    };
    // The clicks build on one another, from button 0 down. Button 3 goes down, up and down again
    // without touching group 1, and the last click moves group 1 from 0 to 2 while button 3 stays
    // down.
    const TClick clicks[] = {
        {1, {1}},    {1, {1}},    {2, {2}},    {0, {0}}, {0, {0}}, // one of group 1 always down
        {3, {0, 3}}, {3, {0}},    {3, {0, 3}},                     // group 2 may go all up
        {4, {0, 3}}, {2, {2, 3}},                                  // without a group nothing stays down
    };
    for (const TClick& click : clicks) {
        SCOPED_TRACE(click.Button);
        SendMessageW(buttons[click.Button]->Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(downs(), click.Downs);
        // All buttons are compared, not just the clicked one, because a click also raises another
        // button of the group, whose window has to follow its object.
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(SendMessageW(buttons[i]->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, buttons[i]->Down());
    }
    // Code cannot raise the one button down in a group that needs one.
    buttons[2]->SetDown(false);
    EXPECT_TRUE(buttons[2]->Down());

    // The mouse presses it too, and the focus stays where it was.
    form->Show();
    // The focus is put on the check box first, so that a button taking it on the click would be
    // noticed.
    SetFocus(box->Handle());
    RECT rect;
    GetWindowRect(buttons[1]->Handle(), &rect);
    // The real cursor goes to the middle of the button, the same spot as the client point 19,13 in
    // the messages for a button of 38 by 26, so that both sources of the mouse position agree.
    ASSERT_TRUE(SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    SendMessageW(buttons[1]->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(19, 13));
    SendMessageW(buttons[1]->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(19, 13));
    EXPECT_EQ(downs(), (std::vector<int>{1, 3}));
    EXPECT_EQ(GetFocus(), box->Handle());
    // A button captures the mouse while it is pressed and has to let it go on release, or later
    // mouse input would still go to it.
    EXPECT_EQ(GetCapture(), nullptr);

    SendMessageW(buttons[1]->Handle(), WM_SETCURSOR, WPARAM(buttons[1]->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Loading a system cursor gives a shared handle, the same one each time, so comparing handles
    // is enough.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(DialogControlsTest, EnterAndEscapePressTheButtonsOfADialog)
{
    struct TCase {
        const char* What;
        int Focus; // 0: check box, 1: OK, 2: Cancel
        WPARAM Key;
        bool OkEnabled;
        const char* Pressed;
    };
    const TCase cases[] = {
        {"Enter on a check box", 0, VK_RETURN, true, "OK"}, {"Escape on a check box", 0, VK_ESCAPE, true, "Cancel"},
        {"Enter on OK", 1, VK_RETURN, true, "OK"},          {"Enter on Cancel", 2, VK_RETURN, true, "Cancel"},
        {"Escape on OK", 1, VK_ESCAPE, true, "Cancel"},     {"Enter with OK disabled", 0, VK_RETURN, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Closing the main form ends the application, so each case needs a new one, in which its
        // form is the main form again.
        NewApplication();
        // The handlers append to this string, so a button pressed twice would read "OKOK" and
        // fail.
        std::string pressed;
        TBitBtn* ok = nullptr;
        TBitBtn* cancel = nullptr;
        TCheckBox* box = nullptr;
        TControlForm* form = MakeForm([&](TControlForm& f) {
            box = f.AddControl<TCheckBox>(&f);
            box->SetBounds(10, 10, 135, 17);
            ok = f.AddControl<TBitBtn>(&f);
            ok->SetBounds(10, 200, 90, 30);
            ok->SetKind(bkOK);
            ok->OnClick = [&](TObject*) { pressed += "OK"; };
            cancel = f.AddControl<TBitBtn>(&f);
            cancel->SetBounds(110, 200, 90, 30);
            cancel->SetKind(bkCancel);
            cancel->OnClick = [&](TObject*) { pressed += "Cancel"; };
        });
        // With OK disabled, Enter must press nothing at all; in particular it must not fall
        // through to Cancel.
        ok->SetEnabled(c.OkEnabled);
        form->Show();
        const HWND target = c.Focus == 0 ? box->Handle() : c.Focus == 1 ? ok->Handle() : cancel->Handle();
        SetFocus(target);
        ASSERT_EQ(GetFocus(), target);
        // The keys are posted, not sent: the message loop turns Enter and Escape into button
        // presses before it dispatches them, and a sent message would go straight to the control
        // and miss that step.
        PostMessageW(target, WM_KEYDOWN, c.Key, 1);
        PostMessageW(target, WM_KEYUP, c.Key, 0xC0000001);
        // The loop ends once everything posted before this has been handled.
        PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
        FApp->Run();
        EXPECT_EQ(pressed, c.Pressed);
        EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED) << "no key reached the box";
    }
}

// The pixels hold red in the high colour byte and blue in the low one, and a COLORREF the other
// way round, so the channels are taken apart and put together again: 0x00FF0000 becomes RGB(255,
// 0, 0). Rows run from the top without padding, and the caller keeps x and y inside the picture.
COLORREF PixelAt(const uint32_t* pixels, int width, int x, int y)
{
    const uint32_t p = pixels[y * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST_F(DialogControlsTest, PanelPaintsItsBevelsAroundItsPicture)
{
    // The last four fields are system colour indexes for the top left and bottom right of each
    // bevel; -1 means that there is no inner bevel to look at. Inset is the total thickness of the
    // bevels, one pixel each.
    struct TCase {
        const char* What;
        TBevelCut Outer;
        TBevelCut Inner;
        int Inset;
        int EdgeTopLeft, EdgeBottomRight, InnerTopLeft, InnerBottomRight;
    };
    const TCase cases[] = {
        {"lowered", bvLowered, bvNone, 1, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, -1, -1},
        {"raised around lowered", bvRaised, bvLowered, 2, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNSHADOW,
         COLOR_BTNHIGHLIGHT},
    };
    const int width = 60, height = 40;
    const COLORREF red = RGB(255, 0, 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        NewApplication();
        TPanel* panel = nullptr;
        TImageControl* image = nullptr;
        TControlForm* form = MakeForm([&](TControlForm& f) {
            panel = f.AddControl<TPanel>(&f);
            panel->SetBounds(8, 8, width, height);
            panel->BevelOuter = c.Outer;
            panel->BevelInner = c.Inner;
            image = panel->AddImage();
            image->Align = alClient;
        });
        EXPECT_EQ(image->Left(), c.Inset);
        EXPECT_EQ(image->Top(), c.Inset);
        // The client-aligned image gets what the bevels leave free: with both of them, 60 - 4 = 56
        // by 40 - 4 = 36.
        EXPECT_EQ(image->Width(), width - 2 * c.Inset);
        EXPECT_EQ(image->Height(), height - 2 * c.Inset);
        form->Show();
        // Both windows are painted now, so nothing is left to repaint. The update region found
        // after the fill can then only come from the change of the picture.
        UpdateWindow(form->Handle());
        UpdateWindow(panel->Handle());
        RECT dirty;
        ASSERT_FALSE(GetUpdateRect(panel->Handle(), &dirty, FALSE));
        image->Picture()->Bitmap()->SetSize(image->Width(), image->Height());
        image->Canvas()->Brush.Color = TColor(0x0000FF); // red
        image->Canvas()->FillRect(image->ClientRect());
        EXPECT_TRUE(GetUpdateRect(panel->Handle(), &dirty, FALSE)) << "a change of the picture repaints the panel";

        uint32_t* pixels = nullptr;
        TWindowDC screen;
        TGdiObject<HBITMAP> target(CreateTopDownDib(width, height, &pixels));
        TMemoryDC memory(screen.DC());
        ASSERT_TRUE(target.Get() && memory.DC());
        {
            // The bitmap is selected just for this block, so it is out of the device context again
            // before either of them is destroyed.
            TSelection selected(memory.DC(), target.Get());
            // The panel paints into the test's own bitmap instead of the screen, where other
            // windows could cover it.
            SendMessageW(panel->Handle(), WM_PRINTCLIENT, WPARAM(memory.DC()), PRF_CLIENT);
        }
        // GDI may hold drawing calls back in a batch, so they are flushed before the pixels are
        // read directly from memory.
        GdiFlush();
        EXPECT_EQ(PixelAt(pixels, width, 0, 0), GetSysColor(c.EdgeTopLeft));
        EXPECT_EQ(PixelAt(pixels, width, width - 1, height - 1), GetSysColor(c.EdgeBottomRight));
        if (c.InnerTopLeft >= 0) {
            EXPECT_EQ(PixelAt(pixels, width, 1, 1), GetSysColor(c.InnerTopLeft));
            EXPECT_EQ(PixelAt(pixels, width, width - 2, height - 2), GetSysColor(c.InnerBottomRight));
        }
        // The first and last pixels inside the bevels, (2,2) and (57,37) for an inset of 2, must
        // be the picture's red. That shows that the image reaches right up to the bevels on both
        // sides.
        EXPECT_EQ(PixelAt(pixels, width, c.Inset, c.Inset), red);
        EXPECT_EQ(PixelAt(pixels, width, width - 1 - c.Inset, height - 1 - c.Inset), red);
    }
}

} // namespace
