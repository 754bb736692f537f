// Forms: the window their design makes, the caption, client-aligned images
// laid out before OnResize, painting, the input routed to images, and the
// error a refused Windows call raises.
#include <stdexcept>

#include "tests/ui/UiTest.h"
#include "framework/graphics/RepaintBands.h"
#include "framework/system/Exceptions.h"
#include "framework/system/SysUtils.h"
#include "framework/ui/Buttons.h"

namespace {

class FormTest : public UiTest {};

// One design and the style bits it must give: each bit of an On mask has to be set and each bit of
// an Off mask clear. Bits in neither mask are not checked, so a style Windows adds by itself does
// not fail a case.
struct TStyleCase {
    const char* Name;
    TFormBorderStyle BorderStyle;
    TFormStyle FormStyle;
    DWORD StyleOn;
    DWORD StyleOff;
    DWORD ExStyleOn;
    DWORD ExStyleOff;
};

TEST_F(FormTest, DesignMakesTheWindowStylesAndTheClientSize)
{
    const TStyleCase cases[] = {
        {"bsNone", bsNone, fsNormal, WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0, WS_EX_TOPMOST},
        {"bsNone on top", bsNone, fsStayOnTop, WS_POPUP, WS_CAPTION | WS_THICKFRAME, WS_EX_TOPMOST, 0},
        {"bsDialog", bsDialog, fsNormal, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_DLGMODALFRAME, WS_EX_TOPMOST},
        {"bsSizeable", bsSizeable, fsNormal, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         WS_POPUP | WS_CHILD, 0, WS_EX_TOPMOST},
    };
    for (const TStyleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = MakeForm([&](TTestForm& f) {
            f.BorderStyle = c.BorderStyle;
            f.FormStyle = c.FormStyle;
            f.SetCaption(L"Designed");
            f.SetLeft(290);
            f.SetTop(158);
            f.SetClientWidth(536);
            f.SetClientHeight(343);
            f.Scaled = false;
        });
        // Handle() makes the window without showing it, which the last check of the loop relies
        // on.
        const HWND window = form->Handle();
        const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
        const DWORD exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
        // Comparing with the whole mask matters for WS_CAPTION, which is made of two bits: a
        // window with just one of them would pass a test for nonzero.
        EXPECT_EQ(style & c.StyleOn, c.StyleOn);
        EXPECT_EQ(style & c.StyleOff, 0u);
        EXPECT_EQ(exStyle & c.ExStyleOn, c.ExStyleOn);
        EXPECT_EQ(exStyle & c.ExStyleOff, 0u);
        EXPECT_EQ(ClassOf(window), L"TTestForm");
        EXPECT_EQ(WindowText(window), L"Designed");

        RECT client, outer;
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        // A client rectangle starts at 0, 0, so right and bottom are its width and height. The
        // outer rectangle is in screen coordinates and is compared with Left and Top instead.
        EXPECT_EQ(client.right, 536);
        EXPECT_EQ(client.bottom, 343);
        EXPECT_EQ(outer.left, 290);
        EXPECT_EQ(outer.top, 158);
        EXPECT_FALSE(IsWindowVisible(window));
    }
}

TEST_F(FormTest, MaximisedBorderlessFormFillsTheMonitor)
{
    auto form = MakeForm([](TTestForm& f) {
        f.BorderStyle = bsNone;
        f.WindowState = wsMaximized;
        f.SetClientWidth(536);
        f.SetClientHeight(343);
    });
    form->Show();
    MONITORINFO monitor = {};
    // GetMonitorInfoW fails unless the size is filled in before the call.
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    RECT outer;
    GetWindowRect(form->Handle(), &outer);
    EXPECT_TRUE(IsZoomed(form->Handle()));
    // rcMonitor is the whole monitor, not the work area, so the form has to cover the taskbar's
    // place too.
    EXPECT_TRUE(EqualRect(&outer, &monitor.rcMonitor));
}

TEST_F(FormTest, ScreenCentredFormIsCentredWhenShown)
{
    auto form = MakeForm([](TTestForm& f) {
        f.BorderStyle = bsDialog;
        f.Position = poScreenCenter;
        f.SetClientWidth(353);
        f.SetClientHeight(384);
    });
    form->Show();
    RECT outer;
    GetWindowRect(form->Handle(), &outer);
    // The division drops half a pixel when a sum or the screen width is odd, so the centres may
    // differ by one.
    EXPECT_LE(std::abs((outer.left + outer.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
    EXPECT_LE(std::abs((outer.top + outer.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
}

TEST_F(FormTest, CaptionIsWrittenOnlyWhenItChanges)
{
    auto form = MakeForm([](TTestForm& f) { f.SetCaption(L"Settings"); });
    // The window has to exist before the procedure is replaced and the writes counted, since
    // WM_SETTEXT needs a window to go to.
    form->HandleNeeded();
    int writes = 0;
    // The copy keeps the procedure that was in place; the counter passes each message on to it, so
    // the text is really stored and WindowText can read it back.
    const TWndMethod standard = form->WindowProc;
    form->WindowProc = [&](TMessage& message) {
        if (message.Msg == WM_SETTEXT) ++writes;
        standard(message);
    };

    form->SetCaption(L"Settings");
    EXPECT_EQ(writes, 0);
    form->SetCaption(L"About Cosmara XE");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(WindowText(form->Handle()), L"About Cosmara XE");
    form->SetCaption(L"About Cosmara XE");
    EXPECT_EQ(writes, 1);

    // Text set from outside is the caption the form compares with.
    SetWindowTextW(form->Handle(), L"Changed elsewhere");
    // SetWindowTextW sends WM_SETTEXT to a window of its own process, so the change from outside
    // passes the counter as well: 1 becomes 2. The equal SetCaption after it adds nothing.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(form->Caption(), L"Changed elsewhere");
    form->SetCaption(L"Changed elsewhere");
    EXPECT_EQ(writes, 2);
}

TEST_F(FormTest, ClientAlignedImagesTakeTheNewSizeBeforeOnResize)
{
    // Declared before the form, these outlive it, so a handler that still runs while the form goes
    // away finds them valid.
    TImageControl* filling = nullptr;
    TImageControl* fixed = nullptr;
    std::vector<std::pair<int, int>> seenByResize;
    auto form = MakeForm([&](TTestForm& f) {
        f.BorderStyle = bsSizeable;
        f.SetClientWidth(200);
        f.SetClientHeight(100);
        // The handler holds a reference to the pointer and reads it when it runs, so it can be
        // installed before AddImage has filled it in.
        f.OnResize = [&](TObject*) { seenByResize.push_back({filling->Width(), filling->Height()}); };
        filling = f.AddImage();
        filling->Align = alClient;
        fixed = f.AddImage();
        fixed->SetBounds(5, 6, 20, 10);
    });
    form->HandleNeeded();
    EXPECT_EQ(filling->Width(), 200);
    EXPECT_EQ(filling->Height(), 100);

    form->SetClientWidth(321);
    // back() on an empty vector is undefined, so the test stops here if OnResize has not run.
    ASSERT_FALSE(seenByResize.empty());
    // The image's size is recorded inside OnResize; 321 there means the alignment was done before
    // the handler was called, not merely by the time the setter returned.
    EXPECT_EQ(seenByResize.back(), std::make_pair(321, 100));
    form->SetClientHeight(123);
    EXPECT_EQ(seenByResize.back(), std::make_pair(321, 123));
    EXPECT_EQ(form->ClientWidth(), 321);
    EXPECT_EQ(form->ClientHeight(), 123);
    // The image without alignment keeps the bounds it was given, whatever the form's size.
    EXPECT_EQ(fixed->Left(), 5);
    EXPECT_EQ(fixed->Width(), 20);
}

TEST_F(FormTest, SettingTheClientSizeMakesTheWindowFirst)
{
    auto form = MakeForm();
    // The design here sets no client size, so nothing has asked for a window yet; the setter below
    // is the first to need one.
    EXPECT_FALSE(form->HandleAllocated());
    form->SetClientWidth(150);
    EXPECT_TRUE(form->HandleAllocated());
    EXPECT_EQ(form->ClientWidth(), 150);
}

// Reads a pixel in client coordinates from what the window shows. The window must be visible and
// uncovered at that point, or GetPixel gives CLR_INVALID or what lies over it. Each GetDC needs
// its ReleaseDC.
COLORREF PixelAt(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// The bitmap is shown unscaled at the image's corner; what it does not
// cover, inside the image or not, shows the form's colour.
TEST_F(FormTest, PaintShowsTheBitmapUnscaledAndTheColourAroundIt)
{
    TImage* image = nullptr;
    auto form = MakeForm([&](TTestForm& f) {
        f.BorderStyle = bsNone;
        // Colours written as numbers have red in the lowest byte and blue in the third: 0x0000FF
        // is red and 0xFF0000 is blue.
        f.SetColor(0x00FF00); // green
        f.SetLeft(100);
        f.SetTop(100);
        f.SetClientWidth(200);
        f.SetClientHeight(150);
        image = f.AddImage();
        image->SetBounds(10, 20, 100, 80);
    });
    TBitmap* bitmap = image->Picture()->Bitmap();
    bitmap->SetSize(50, 40);
    image->Canvas()->Brush.Color = 0x0000FF; // red
    image->Canvas()->FillRect(Rect(0, 0, 50, 40));
    // One white pixel at column 3, row 7 of the bitmap. With the image at 10, 20 it must show at
    // 13, 27 and its right neighbour must stay red, which stretching or a shift by one would
    // upset.
    bitmap->ScanLine(7)[3] = PixelFromColor(clWhite);

    form->Show();
    // GetUpdateRect returns zero once nothing is left to paint; until then the screen may hold old
    // pixels.
    PumpUntil([&] { return !GetUpdateRect(form->Handle(), nullptr, FALSE); });
    PumpFor(50);

    const HWND window = form->Handle();
    EXPECT_EQ(PixelAt(window, 10 + 5, 20 + 5), COLORREF(0x0000FF));
    EXPECT_EQ(PixelAt(window, 10 + 3, 20 + 7), COLORREF(0xFFFFFF));
    EXPECT_EQ(PixelAt(window, 10 + 4, 20 + 7), COLORREF(0x0000FF));
    // 49, 39 is the last pixel of the 50 by 40 bitmap. Column 50 and row 40 are the first beyond
    // it, still inside the 100 by 80 image, and so must show the form's green.
    EXPECT_EQ(PixelAt(window, 10 + 49, 20 + 39), COLORREF(0x0000FF));
    EXPECT_EQ(PixelAt(window, 10 + 50, 20 + 5), COLORREF(0x00FF00));
    EXPECT_EQ(PixelAt(window, 10 + 5, 20 + 40), COLORREF(0x00FF00));
    EXPECT_EQ(PixelAt(window, 2, 2), COLORREF(0x00FF00));

    // A drawing on the canvas repaints the image: blue from the next paint.
    image->Canvas()->Brush.Color = 0xFF0000;
    image->Canvas()->FillRect(Rect(0, 0, 50, 40));
    PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); });
    EXPECT_EQ(PixelAt(window, 10 + 5, 20 + 5), COLORREF(0xFF0000));

    // The background is never erased separately: that would flash.
    TWindowDC screen;
    // A nonzero answer to WM_ERASEBKGND tells Windows that the background needs no more erasing.
    EXPECT_NE(SendMessageW(window, WM_ERASEBKGND, WPARAM(screen.DC()), 0), 0);
}

// A frame drawn straight on the pixels names what it changed: only that is
// repainted, and a pixel it changed without saying so stays as it was shown.
TEST_F(FormTest, AFrameOnThePixelsRepaintsOnlyTheRectanglesItNames)
{
    TImage* image = nullptr;
    auto form = MakeForm([&](TTestForm& f) {
        f.BorderStyle = bsNone;
        f.SetLeft(100);
        f.SetTop(100);
        f.SetClientWidth(200);
        f.SetClientHeight(150);
        image = f.AddImage();
        image->SetBounds(10, 20, 100, 80);
    });
    // The bitmap is as large as the image, so none of the form's colour shows inside it and each
    // point read below is a bitmap pixel.
    image->Picture()->Bitmap()->SetSize(100, 80);
    image->Canvas()->Brush.Color = 0x0000FF; // red
    image->Canvas()->FillRect(Rect(0, 0, 100, 80));
    form->Show();
    const HWND window = form->Handle();
    PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); });
    PumpFor(50);

    TBitmap* bitmap = image->Picture()->Bitmap();
    const uint32_t blue = PixelFromColor(0xFF0000);
    bitmap->ScanLine(5)[5] = blue;
    bitmap->ScanLine(50)[60] = blue;
    bitmap->ScanLine(30)[30] = blue; // not named
    // The rectangles are in the bitmap's coordinates with right and bottom exclusive, so each
    // names a single pixel. The image's corner at 10, 20 moves Rect(5, 5, 6, 6) to 15, 25, 16, 26
    // in the window.
    image->PictureChanged({Rect(5, 5, 6, 6), Rect(60, 50, 61, 51)});

    // GetUpdateRgn fills a region that must already exist. No message may be pumped between
    // PictureChanged and this call, since painting would empty the update region.
    const HRGN update = CreateRectRgn(0, 0, 0, 0);
    // COMPLEXREGION means more than one rectangle; a single box around both pixels would come back
    // as SIMPLEREGION.
    ASSERT_EQ(GetUpdateRgn(window, update, FALSE), COMPLEXREGION);
    const HRGN expected = CreateRectRgn(15, 25, 16, 26);
    const HRGN second = CreateRectRgn(70, 70, 71, 71);
    CombineRgn(expected, expected, second, RGN_OR);
    EXPECT_TRUE(EqualRgn(update, expected));
    DeleteObject(update);
    DeleteObject(expected);
    DeleteObject(second);

    PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); });
    PumpFor(50);
    EXPECT_EQ(PixelAt(window, 10 + 5, 20 + 5), COLORREF(0xFF0000));
    EXPECT_EQ(PixelAt(window, 10 + 60, 20 + 50), COLORREF(0xFF0000));
    // The bitmap is blue here since ScanLine(30), but the screen still shows red: the paint was
    // clipped to the two named pixels.
    EXPECT_EQ(PixelAt(window, 10 + 30, 20 + 30), COLORREF(0x0000FF));

    // A dense frame's many rectangles are asked for as a few more than they
    // cover, never as the box around them: pixels on every second column of
    // two rows in each band of 16, more rectangles than are ever asked for.
    PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); });
    // Five bands of two rows with 50 columns each give 500 rectangles of one pixel. The rows are 3
    // and 9, 19 and 25, and so on to 67 and 73.
    std::vector<TRect> many;
    for (int band = 0; band < 5; ++band)
        for (int y : {16 * band + 3, 16 * band + 9})
            for (int x = 0; x < 100; x += 2) many.push_back(Rect(x, y, x + 1, y + 1));
    ASSERT_GT(many.size(), RepaintMostRects);
    image->PictureChanged(many);
    const HRGN dense = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetUpdateRgn(window, dense, FALSE), COMPLEXREGION);
    for (const TRect& r : many) ASSERT_TRUE(PtInRegion(dense, 10 + r.Left, 20 + r.Top)) << r.Left << "," << r.Top;
    // Between the two rows of a column is little more; above, below and
    // mostly beside them, nothing.
    EXPECT_TRUE(PtInRegion(dense, 10 + 0, 20 + 6));
    // Row 67 is a changed row, but column 97 lies between the changed columns 96 and 98, so this
    // gap must not be filled. Rows 10 and 2, checked next, are the neighbours just outside the
    // pair 3 and 9.
    EXPECT_FALSE(PtInRegion(dense, 10 + 97, 20 + 67));
    EXPECT_FALSE(PtInRegion(dense, 10 + 0, 20 + 10));
    EXPECT_FALSE(PtInRegion(dense, 10 + 0, 20 + 2));
    // Called without a buffer, GetRegionData returns the number of bytes it needs; the second call
    // fills them.
    std::vector<char> bytes(GetRegionData(dense, 0, nullptr));
    ASSERT_FALSE(bytes.empty());
    RGNDATA* data = reinterpret_cast<RGNDATA*>(bytes.data());
    ASSERT_NE(GetRegionData(dense, DWORD(bytes.size()), data), 0u);
    EXPECT_LE(data->rdh.nCount, RepaintMostRects);
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    long area = 0;
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        area += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    // A strip from row 3 to row 9 is 7 pixels high, so 50 columns in 5 bands cover 1750. The upper
    // limit adds 50, a tenth of the 500 changed pixels, which gives 1800.
    EXPECT_GE(area, 5 * 50 * 7);
    EXPECT_LE(area, 5 * 50 * 7 + 500 / 10) << "the gaps filled add at most a tenth of what changed";
    DeleteObject(dense);
}

// One recorded call of a mouse handler. A move has no button and is recorded with mbLeft, so the
// expected moves carry mbLeft too. The comparison lets EXPECT_EQ match whole vectors.
struct TMouseCall {
    std::string Kind;
    TMouseButton Button;
    int X;
    int Y;
    bool operator==(const TMouseCall& o) const { return Kind == o.Kind && Button == o.Button && X == o.X && Y == o.Y; }
};

TEST_F(FormTest, MouseMessagesReachTheImageUnderThePointerInItsCoordinates)
{
    std::vector<TMouseCall> calls;
    auto form = MakeForm([&](TTestForm& f) {
        f.SetClientWidth(200);
        f.SetClientHeight(150);
        TImageControl* image = f.AddImage();
        image->SetBounds(10, 20, 100, 80);
        // image is local to the design function and is gone when the handler runs, so the pointer
        // is captured by value, while calls outlives the form and is captured by reference.
        image->OnMouseDown = [&calls, image](TObject* sender, TMouseButton button, TShiftState, int x, int y) {
            EXPECT_EQ(sender, image);
            calls.push_back({"down", button, x, y});
        };
        image->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { calls.push_back({"move", mbLeft, x, y}); };
    });
    const HWND window = form->Handle();
    struct TCase {
        UINT Msg;
        int X, Y;
        std::vector<TMouseCall> Expected;
    };
    // The image spans columns 10 to 109 and rows 20 to 99. So 109, 99 is its last pixel, 99, 79 in
    // its own coordinates, and 110, 20 is the first column outside.
    const TCase cases[] = {
        {WM_MOUSEMOVE, 10, 20, {{"move", mbLeft, 0, 0}}},
        {WM_MOUSEMOVE, 109, 99, {{"move", mbLeft, 99, 79}}},
        {WM_LBUTTONDOWN, 60, 30, {{"down", mbLeft, 50, 10}}},
        {WM_RBUTTONDOWN, 60, 30, {{"down", mbRight, 50, 10}}},
        {WM_MBUTTONDOWN, 60, 30, {{"down", mbMiddle, 50, 10}}},
        // Outside the image, and what is no button press.
        {WM_MOUSEMOVE, 110, 20, {}},
        {WM_LBUTTONDOWN, 5, 5, {}},
        {WM_MOUSEWHEEL, 60, 30, {}},
        {WM_LBUTTONUP, 60, 30, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.Msg << " at " << c.X << "," << c.Y);
        calls.clear();
        // SendMessageW returns after the window procedure has run, so calls is complete without
        // pumping.
        SendMessageW(window, c.Msg, 0, MAKELPARAM(c.X, c.Y));
        EXPECT_EQ(calls, c.Expected);
    }
}

TEST_F(FormTest, EveryKeyDownReachesOnKeyDownWithItsShiftState)
{
    std::vector<std::pair<WORD, TShiftState>> keys;
    auto form = MakeForm([&](TTestForm& f) {
        f.OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
            keys.push_back({key, shift});
            key = 0; // taken: no system menu for F10 or Alt
        };
    });
    const HWND window = form->Handle();
    // The keyboard state is set by hand, so that a key held during the run does not change the
    // result. The high bit, 0x80, marks a key as down.
    BYTE state[256] = {};
    SetKeyboardState(state);
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(window, WM_KEYDOWN, VK_TAB, 0);
    // Bit 29 of lParam is the context bit, which Windows sets while Alt is held. The expected
    // entry for this key still has an empty shift state.
    SendMessageW(window, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    SendMessageW(window, WM_SYSKEYDOWN, VK_F10, 0);
    state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
    SendMessageW(window, WM_KEYDOWN, VK_SHIFT, 0);
    state[VK_SHIFT] = 0;
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    SendMessageW(window, WM_KEYDOWN, 'C', 0);
    // The state belongs to the thread and would outlast the test, so Ctrl is released again for
    // the tests that follow.
    state[VK_CONTROL] = 0;
    SetKeyboardState(state);

    const std::vector<std::pair<WORD, TShiftState>> expected = {
        {VK_ESCAPE, 0}, {VK_TAB, 0}, {VK_MENU, 0}, {VK_F10, 0}, {VK_SHIFT, ssShift}, {'C', ssCtrl},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(FormTest, CloseBoxClosesTheForm)
{
    TTestForm* form = nullptr;
    // CreateForm hands the form back through the pointer; unlike the forms of MakeForm, the test
    // holds it by a plain pointer and does not delete it.
    FApp->CreateForm(form);
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(FApp->Terminated());
    // Closing ends the application; the window itself stays until then.
    EXPECT_TRUE(IsWindow(form->Handle()));
}

// crNone hides the pointer over the image; elsewhere it is the arrow.
TEST_F(FormTest, ImageCursorIsShownOverTheImage)
{
    auto form = MakeForm([&](TTestForm& f) {
        f.BorderStyle = bsNone;
        // Without a border and at 0, 0 the client coordinates equal the screen coordinates
        // SetCursorPos takes: 50 is over the image, and 150 is past its right edge at 100.
        f.SetLeft(0);
        f.SetTop(0);
        f.SetClientWidth(200);
        f.SetClientHeight(100);
        TImageControl* image = f.AddImage();
        image->SetBounds(0, 0, 100, 100);
        image->Cursor = crNone;
    });
    form->Show();
    const HWND window = form->Handle();
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);

    SetCursorPos(50, 50);
    // Starting from the arrow, a null cursor afterwards shows that the message hid it. The second
    // half starts from that null cursor, so the arrow there has to be set by the message too.
    SetCursor(arrow);
    // WM_SETCURSOR carries the hit test in the low word and the mouse message in the high word. A
    // true answer means the cursor has been dealt with.
    EXPECT_TRUE(SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), nullptr);

    SetCursorPos(150, 50);
    EXPECT_TRUE(SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(FormTest, ReplacedWindowProcSeesEveryMessageAndCanPassItOn)
{
    int resized = 0;
    auto form = MakeForm([&](TTestForm& f) { f.OnResize = [&](TObject*) { ++resized; }; });
    form->HandleNeeded();
    std::vector<UINT> seen;
    form->WindowProc = [&](TMessage& message) {
        seen.push_back(message.Msg);
        // Everything but WM_SYSCOMMAND goes on to the form's own WndProc; without that the form
        // would not learn of its new size and OnResize would not run.
        if (message.Msg != WM_SYSCOMMAND) form->WndProc(message);
    };
    // Making the window may already have called OnResize, so the count starts again for the one
    // change under test.
    resized = 0;
    form->SetClientWidth(333);
    EXPECT_GT(resized, 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_SIZE)), seen.end());
    // Swallowed: the window stays as it is.
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsZoomed(form->Handle()));
}

TEST_F(FormTest, ParentWindowMakesTheFormAChildOfIt)
{
    auto host = MakeForm([](TTestForm& f) {
        f.SetClientWidth(300);
        f.SetClientHeight(200);
    });
    auto child = MakeForm([](TTestForm& f) {
        f.BorderStyle = bsNone;
        f.Position = poDefault;
        f.SetClientWidth(50);
        f.SetClientHeight(40);
    });
    // The window is made first, so SetParentWindow is tried on a form that already has one.
    // Handle() is read again after it, so the checks look at whichever window the form has then.
    child->HandleNeeded();
    child->SetParentWindow(host->Handle());
    const HWND window = child->Handle();
    EXPECT_EQ(GetParent(window), host->Handle());
    // GetParent also returns the owner of a popup window, so the result above does not prove a
    // child; the style does.
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(child->Left(), 0);
    EXPECT_EQ(child->Top(), 0);
    EXPECT_EQ(child->ClientWidth(), 50);
}

// A host of the test's own, no application at all: the form takes its owner
// window from it and hands it its exceptions and its closing as main form.
class TTestHost : public THost {
public:
    TTestHost()
    {
        // A hidden popup of no size is enough, since it serves just as the owner of the form's
        // window.
        FWindow = CreateWindowExW(0, L"STATIC", L"test host", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~TTestHost() { DestroyWindow(FWindow); }
    // The destructor destroys the window, so a copy would destroy the same handle a second time.
    TTestHost(const TTestHost&) = delete;
    TTestHost& operator=(const TTestHost&) = delete;

    // The call gets the sender but no exception, so the message has to be fetched through
    // ExceptionBeingHandled() while the exception is still being handled. Senders and Messages
    // grow together, one entry each per call.
    void HandleException(TObject* sender) noexcept override
    {
        Senders.push_back(sender);
        Messages.push_back(ExceptionBeingHandled().Message());
    }
    HWND OwnerWindow() override { return FWindow; }
    TForm* MainForm() const override { return Main; }
    void MainFormShowing() override { ++Showings; }
    void MainFormClosed() override { ++Closings; }
    // Derived from the count, so the first closing of the main form ends this host.
    bool Terminated() const override { return Closings > 0; }

    TForm* Main = nullptr;
    std::vector<TObject*> Senders;
    std::vector<std::wstring> Messages;
    int Showings = 0;
    int Closings = 0;

private:
    HWND FWindow;
};

TEST_F(FormTest, AFormServesTheHostItWasHandedAndNoOther)
{
    // Declared before the form, so that it is destroyed after the form that keeps using it.
    TTestHost host;
    ASSERT_NE(host.OwnerWindow(), nullptr);
    TTimer* timer = nullptr;
    // Built without MakeForm, so the test makes the surrounding calls itself: SetHost before
    // AfterConstruction, and BeforeDestruction at the end while the form is still whole.
    std::unique_ptr<TTestForm> form(new TTestForm(nullptr, [&](TTestForm& f) {
        f.OnKeyDown = [](TObject*, WORD&, TShiftState) { throw EConvertError(L"'key' is not a valid integer value"); };
        timer = f.AddTimer();
        timer->SetInterval(10);
        timer->OnTimer = [&](TObject*) {
            // The timer is stopped before the throw; otherwise it would tick again every 10 ms and
            // could add further messages to the two expected.
            timer->SetEnabled(false);
            throw std::runtime_error("tick failed");
        };
    }));
    form->SetHost(&host);
    host.Main = form.get();
    form->AfterConstruction();

    form->Show();
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), host.OwnerWindow());
    EXPECT_EQ(host.Showings, 1);
    SendMessageW(form->Handle(), WM_KEYDOWN, 'K', 0);
    EXPECT_TRUE(PumpUntil([&] { return host.Messages.size() == 2; }));
    // The order is fixed: the key's exception is reported during SendMessageW, while the tick has
    // to wait for the messages pumped after it.
    EXPECT_EQ(host.Messages, (std::vector<std::wstring>{L"'key' is not a valid integer value", L"tick failed"}));
    EXPECT_EQ(host.Senders, (std::vector<TObject*>{form.get(), timer}));
    EXPECT_TRUE(FShown.empty()) << "the test's application saw none of it";

    form->Close();
    EXPECT_EQ(host.Closings, 1);
    EXPECT_FALSE(FApp->Terminated());
    form->BeforeDestruction();
}

// A call Windows refuses reaches the user as "System Error.  Code: N." and
// the system's text; the exception also names the call, for whoever debugs.
TEST_F(FormTest, ARefusedWindowsCallRaisesTheSystemErrorNamingTheCall)
{
    // A handle that was valid and has been destroyed gives a parent that CreateWindowExW is bound
    // to refuse.
    const HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    struct TCase {
        const char* Call;
        std::function<void()> Fail;
        unsigned long Code; // 0: whichever Windows reports
    };
    const TCase cases[] = {
        {"CreateWindowExW",
         [&] {
             auto form = MakeForm([&](TTestForm& f) { f.SetParentWindow(gone); });
             form->HandleNeeded();
         },
         ERROR_INVALID_WINDOW_HANDLE},
        {"LoadImageW",
         [&] {
             TSpeedButton button(FApp.get());
             button.LoadGlyph(L"NO_SUCH_GLYPH");
         },
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Call);
        // Just EOSError is caught. An exception of another type leaves the test body, and the test
        // framework reports it as a failure.
        try {
            c.Fail();
            ADD_FAILURE() << "no exception";
        } catch (const EOSError& error) {
            EXPECT_EQ(error.FailedCall(), c.Call);
            if (c.Code) {
                EXPECT_EQ(error.ErrorCode(), c.Code);
            }
            EXPECT_NE(error.ErrorCode(), 0u);
            // The expected text is built from the code the exception carries, so it holds for the
            // case with Code 0 and for any language of Windows. ERROR_INVALID_WINDOW_HANDLE gives
            // "System Error.  Code: 1400." and then the system's text on a new line.
            EXPECT_EQ(error.Message(), L"System Error.  Code: " + std::to_wstring(error.ErrorCode()) + L".\r\n" +
                                           SysErrorMessage(error.ErrorCode()));
        }
    }
}

} // namespace
