// The full-screen saver window in this process: the screen-saver flag around
// the star field's life, the closing rule, a saver without a star field, one
// window per monitor, and a picture that cannot be made; the layout against
// a monitor change inside an error box, windows that are closed or cannot be
// made, and failures the system refuses or that come up inside its callbacks.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "tests/ui/FailingAllocations.h"
#include "tests/ui/SaverFormsTest.h"
#include "forms/CosmaraU1.h"
#include "forms/MonitorLayout.h"
#include "framework/system/Exceptions.h"

namespace {

bool SaverRunningFlag()
{
    BOOL running = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

// Each test starts with a settings file of 50 stars.
class SaverTest : public SaverFormsTest {
protected:
    SaverTest() : SaverFormsTest(L"cosmara-ui-") {}
    void SetUp() override
    {
        SaverFormsTest::SetUp();
        WriteSettings(50);
    }
};

TEST_F(SaverTest, FlagIsOnWhileTheStarFieldLivesAndOffAfter)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
    FApp->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(SaverRunningFlag());
    ASSERT_NE(Form1->Sky.get(), nullptr);
    EXPECT_EQ(Form1->Sky->StarCount(), 50);
    FApp.reset();
    Form1 = nullptr;
    EXPECT_FALSE(SaverRunningFlag());
}

TEST_F(SaverTest, ShownSaverFillsTheMonitorWithoutCursorOrTaskBarButton)
{
    FApp->CreateForm(Form1);
    FApp->MainForm()->Show();
    const HWND window = Form1->Handle();
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &monitor.rcMonitor));
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The star field's picture took the maximised size.
    TBitmap* bitmap = Form1->Image1->Picture()->Bitmap();
    EXPECT_EQ(bitmap->Width(), monitor.rcMonitor.right - monitor.rcMonitor.left);
    EXPECT_EQ(bitmap->Height(), monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    EXPECT_FALSE(IsWindowVisible(FApp->Handle()));
    EXPECT_EQ(GetWindow(window, GW_OWNER), FApp->Handle());
    EXPECT_EQ(Form1->Image1->Cursor, crNone);
}

TEST_F(SaverTest, AnyKeyOrMouseButtonClosesItAndTheWheelDoesNot)
{
    struct TCase {
        const char* Name;
        UINT Msg;
        WPARAM WParam;
        bool Closes;
    };
    const TCase cases[] = {
        {"Escape", WM_KEYDOWN, VK_ESCAPE, true},
        {"Tab", WM_KEYDOWN, VK_TAB, true},
        {"Enter", WM_KEYDOWN, VK_RETURN, true},
        {"arrow", WM_KEYDOWN, VK_LEFT, true},
        {"Shift alone", WM_KEYDOWN, VK_SHIFT, true},
        {"Alt alone", WM_SYSKEYDOWN, VK_MENU, true},
        {"F10", WM_SYSKEYDOWN, VK_F10, true},
        {"left button", WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"right button", WM_RBUTTONDOWN, MK_RBUTTON, true},
        {"middle button", WM_MBUTTONDOWN, MK_MBUTTON, true},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), false},
        {"button up", WM_LBUTTONUP, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        FApp->CreateForm(Form1);
        // The window stays hidden: a shown one gets mouse moves from the
        // real pointer, which count.
        PostMessageW(Form1->Handle(), c.Msg, c.WParam, MAKELPARAM(100, 100));
        PumpUntil([&] { return FApp->Terminated(); }, 300);
        EXPECT_EQ(FApp->Terminated(), c.Closes);
    }
}

// Without a star field (a negative count in the settings file) the error is
// shown, the window stays black and still closes, and the flag ends off.
TEST_F(SaverTest, WithoutAStarFieldTheSaverStaysBlackAndStillCloses)
{
    WriteSettings(-5);
    FApp->CreateForm(Form1);
    EXPECT_EQ(FShown.size(), 1u);
    EXPECT_EQ(Form1->Sky.get(), nullptr);
    EXPECT_TRUE(SaverRunningFlag());

    Form1->Show(); // resizes
    PumpFor(200);  // ticks
    const HWND window = Form1->Handle();
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 10, 10), COLORREF(0));
    EXPECT_EQ(GetPixel(dc, 500, 300), COLORREF(0));
    ReleaseDC(window, dc);

    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(PumpUntil([&] { return FApp->Terminated(); }));
    EXPECT_EQ(FShown.size(), 1u) << "nothing else failed";
    FApp.reset();
    Form1 = nullptr;
    EXPECT_FALSE(SaverRunningFlag());
}

// The moves go to a window that is not shown, which the real pointer cannot
// reach.
class SaverMouseMoves : public SaverTest {};

TEST_F(SaverMouseMoves, TenMovesLeaveItRunningTheEleventhClosesIt)
{
    FApp->CreateForm(Form1);
    const HWND window = Form1->Handle();
    for (int i = 1; i <= 10; ++i) SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    EXPECT_FALSE(FApp->Terminated());
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(11, 11));
    EXPECT_TRUE(FApp->Terminated());
}

} // namespace

namespace {

RECT Outer(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

bool Same(const RECT& a, const TRect& b)
{
    return a.left == b.Left && a.top == b.Top && a.right == b.Right && a.bottom == b.Bottom;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

BOOL CALLBACK AddSaverWindow(HWND window, LPARAM list)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (pid == GetCurrentProcessId() && std::wstring(name) == L"TForm1" && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The saver's windows of this process that are up on the screen.
std::vector<HWND> SaverWindows()
{
    std::vector<HWND> windows;
    EnumWindows(AddSaverWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The window's picture is its monitor's size, and every star was born in the
// square a tenth of that width wide around the monitor's centre.
void ExpectStarFieldOf(TForm1* form, const TRect& monitor)
{
    TBitmap* bitmap = form->Image1->Picture()->Bitmap();
    EXPECT_EQ(bitmap->Width(), monitor.Width());
    EXPECT_EQ(bitmap->Height(), monitor.Height());
    ASSERT_NE(form->Sky.get(), nullptr);
    const int half = monitor.Width() / 20 + 1;
    for (const TStar& star : form->Sky->GetStars()) {
        EXPECT_LE(std::abs(star.GetX0() - monitor.Width() / 2), half);
        EXPECT_LE(std::abs(star.GetY0() - monitor.Height() / 2), half);
    }
}

// Small monitors keep the pictures cheap; the main form's takes the first.
const TRect Main = Rect(0, 0, 640, 480);

TEST_F(SaverTest, EveryMonitorIsCoveredByAWindowWithAStarFieldOfItsOwn)
{
    struct TCase {
        const char* Name;
        std::vector<TRect> Monitors;
    };
    const TCase cases[] = {
        {"one monitor", {Main}},
        {"side by side", {Main, Rect(640, 0, 1280, 480)}},
        {"stacked", {Main, Rect(0, 480, 640, 960)}},
        {"different sizes", {Main, Rect(640, 0, 1440, 600)}},
        {"primary not at the left", {Rect(-800, 0, 0, 600), Main}},
        {"three, above and at the left", {Main, Rect(-320, -240, 0, 0), Rect(640, 100, 960, 340)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
        FApp->CreateForm(Form1);
        Form1->Show();
        Form1->LayOut(c.Monitors);

        EXPECT_EQ(Text(Outer(Form1->Handle())), Text(RECT{Main.Left, Main.Top, Main.Right, Main.Bottom}));
        ExpectStarFieldOf(Form1, Main);
        ASSERT_EQ(Form1->Others.size(), c.Monitors.size() - 1);
        for (const TRect& monitor : c.Monitors) {
            if (monitor == Main) continue;
            TForm1* other = nullptr;
            for (TForm1* form : Form1->Others)
                if (Same(Outer(form->Handle()), monitor)) other = form;
            ASSERT_NE(other, nullptr) << "no window on " << monitor.Left << "," << monitor.Top;
            EXPECT_TRUE(GetWindowLongW(other->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
            EXPECT_EQ(other->Image1->Cursor, crNone);
            ExpectStarFieldOf(other, monitor);
        }
        EXPECT_EQ(SaverWindows().size(), c.Monitors.size());
        EXPECT_TRUE(SaverRunningFlag());

        FApp.reset();
        Form1 = nullptr;
        EXPECT_TRUE(SaverWindows().empty());
        EXPECT_FALSE(SaverRunningFlag());
        EXPECT_TRUE(FShown.empty());
    }
}

TEST_F(SaverTest, InputOnAnyMonitorEndsTheWholeSaver)
{
    struct TCase {
        const char* Name;
        bool OnOther;
        UINT Msg;
        WPARAM WParam;
    };
    const TCase cases[] = {
        {"key on the other monitor", true, WM_KEYDOWN, 'A'},
        {"button on the other monitor", true, WM_RBUTTONDOWN, MK_RBUTTON},
        {"key on the main monitor", false, WM_KEYDOWN, VK_SPACE},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        FApp->CreateForm(Form1);
        // The main window stays hidden, out of the real pointer's way.
        Form1->LayOut({Main, Rect(640, 0, 1280, 480)});
        ASSERT_EQ(Form1->Others.size(), 1u);
        const HWND target = c.OnOther ? Form1->Others[0]->Handle() : Form1->Handle();
        PostMessageW(target, c.Msg, c.WParam, MAKELPARAM(100, 100));
        EXPECT_TRUE(PumpUntil([&] { return FApp->Terminated(); }, 2000));
    }
}

// Ten moves spread over both monitors leave the saver running; the eleventh,
// wherever it comes, ends it.
TEST_F(SaverTest, MouseMovesAreCountedOverAllMonitorsTogether)
{
    FApp->CreateForm(Form1);
    Form1->LayOut({Main, Rect(640, 0, 1280, 480)});
    ASSERT_EQ(Form1->Others.size(), 1u);
    PumpFor(100);
    // Windows may already have sent a move to a window that appeared under
    // the pointer; it counts like any other.
    const int32_t before = Form1->MouseMoves;
    ASSERT_LT(before, 5);
    const HWND windows[2] = {Form1->Handle(), Form1->Others[0]->Handle()};
    for (int i = before; i < 10; ++i) SendMessageW(windows[i % 2], WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    EXPECT_FALSE(FApp->Terminated());
    EXPECT_EQ(Form1->Others[0]->MouseMoves, 0) << "counted on the main form only";
    SendMessageW(windows[1], WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(FApp->Terminated());
}

// The system's own monitors replace the ones laid out before: a window on a
// monitor that is gone closes, and the main form covers the primary one.
TEST_F(SaverTest, ADisplayChangeCoversTheMonitorsThereAreNow)
{
    FApp->CreateForm(Form1);
    Form1->Show();
    const std::vector<TRect> real = TForm1::Monitors();
    ASSERT_EQ(real.size(), 1u) << "the test display has one monitor";
    const TRect primary = real[0];
    Form1->LayOut({Rect(0, 0, 800, 600), Rect(primary.Right, 0, primary.Right + 400, 300)});
    ASSERT_EQ(Form1->Others.size(), 1u);

    SendMessageW(Form1->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(primary.Width(), primary.Height()));
    EXPECT_TRUE(Form1->Others.empty());
    EXPECT_TRUE(Same(Outer(Form1->Handle()), primary));
    ExpectStarFieldOf(Form1, primary);
    EXPECT_EQ(SaverWindows().size(), 1u);
    EXPECT_TRUE(FShown.empty());
}

// Windows refuses a picture of 4 GiB or more: a monitor of 40000 x 30000
// pixels gets none, for real. The error shows once; the window stays black,
// draws nothing, and still ends the saver; the flag goes off at the end.
// (Wine cuts a maximised window down to 32767 pixels, whose picture it still
// makes, so the main form is told its new size by message.)
TEST_F(SaverTest, APictureThatCannotBeMadeShowsOnceAndTheSaverStillCloses)
{
    const TRect beside = Rect(640, 0, 40640, 30000);
    struct TCase {
        const char* Name;
        std::vector<TRect> Monitors;
        bool OnOther; // which window's picture fails
    };
    const TCase cases[] = {
        {"the first picture of another monitor's window", {Main, beside}, true},
        {"the main form's picture resized", {Main}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        FShown.clear();
        SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
        FApp->CreateForm(Form1);
        Form1->Show();
        Form1->LayOut(c.Monitors);
        TForm1* failed = c.OnOther ? Form1->Others.at(0) : Form1;
        if (!c.OnOther) {
            EXPECT_EQ(Form1->Image1->Picture()->Bitmap()->Width(), Main.Width());
            SendMessageW(Form1->Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 30000));
        }
        ASSERT_EQ(FShown.size(), 1u);
        EXPECT_NE(FShown[0].find(L"40000 x 30000"), std::wstring::npos);
        TBitmap* bitmap = failed->Image1->Picture()->Bitmap();
        EXPECT_EQ(bitmap->Width(), 0);
        EXPECT_EQ(bitmap->Height(), 0);

        // Frames and a repeated size change find no pixels and ask for none.
        PumpFor(200);
        SendMessageW(failed->Handle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 30000));
        PumpFor(100);
        EXPECT_EQ(FShown.size(), 1u);
        HDC dc = GetDC(failed->Handle());
        EXPECT_EQ(GetPixel(dc, 320, 240), COLORREF(0));
        ReleaseDC(failed->Handle(), dc);

        PostMessageW(failed->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(PumpUntil([&] { return FApp->Terminated(); }));
        FApp.reset();
        Form1 = nullptr;
        EXPECT_FALSE(SaverRunningFlag());
        EXPECT_TRUE(SaverWindows().empty());
    }
}

} // namespace

namespace {

// While a box is open, Windows tells every window of the saver that the
// monitors changed: the layout must wait until the handler that opened the
// box has returned, run once after, and leave one window per monitor. The
// watcher tells the main form from its own thread, so the change arrives
// inside the box's message loop, as it does from the system.
TEST_F(SaverTest, AMonitorChangeWhileAnErrorBoxIsOpenIsLaidOutOnceAfterIt)
{
    const TRect huge = Rect(640, 0, 40640, 30000);
    struct TCase {
        const char* Name;
        bool FromLayout; // the box comes from a window the layout makes, else from a resize of a window made
    };
    const TCase cases[] = {
        {"box of a window the layout makes", true},
        {"box of another monitor's window, resized", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        FApp->OnException = nullptr;
        FApp->SetTitle(L"Cosmara XE");
        FApp->CreateForm(Form1);
        Form1->Show();
        const std::vector<TRect> real = TForm1::Monitors();
        ASSERT_EQ(real.size(), 1u) << "the test display has one monitor";
        HWND failing = nullptr;
        if (!c.FromLayout) {
            Form1->LayOut({Main, Rect(640, 0, 1280, 480)});
            ASSERT_EQ(Form1->Others.size(), 1u);
            failing = Form1->Others[0]->Handle();
        }
        const HWND main = Form1->Handle();
        bool failingAliveInBox = false;
        size_t boxesAfterChange = 0;
        TBoxWatcher watcher(L"Cosmara XE", 0, [&] {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(main, WM_DISPLAYCHANGE, 32, 0, SMTO_NORMAL, 5000, &result);
            failingAliveInBox = failing && IsWindow(failing);
            boxesAfterChange = BoxesCaptioned(L"Cosmara XE").size();
        });
        if (c.FromLayout)
            Form1->LayOut({Main, huge});
        else
            SendMessageW(failing, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 30000));
        ASSERT_TRUE(watcher.Finish());
        EXPECT_NE(watcher.Seen().Text.find(L"40000 x 30000"), std::wstring::npos);
        if (!c.FromLayout) {
            EXPECT_TRUE(failingAliveInBox) << "closed under its own handler";
        }

        EXPECT_TRUE(PumpUntil([&] { return Form1->Others.empty(); }, 2000)) << "the change was never laid out";
        EXPECT_EQ(SaverWindows().size(), 1u);
        EXPECT_TRUE(Same(Outer(main), real[0]));
        EXPECT_EQ(boxesAfterChange, 1u);
        EXPECT_TRUE(BoxesCaptioned(L"Cosmara XE").empty());
        EXPECT_FALSE(FApp->Terminated());
    }
}

// Refuses to make the windows of one class while it lives, through the
// system's own hook for that.
class TRefuseWindows {
public:
    explicit TRefuseWindows(const wchar_t* className)
    {
        Class = className;
        FHook = SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId());
    }
    ~TRefuseWindows()
    {
        if (FHook) UnhookWindowsHookEx(FHook);
    }
    bool Active() const { return FHook != nullptr; }

private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            if (!IS_INTRESOURCE(create->lpszClass) && Class == create->lpszClass) return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static std::wstring Class;
    HHOOK FHook;
};
std::wstring TRefuseWindows::Class;

// A window on another monitor that is closed from outside, or that cannot be
// made, would leave its monitor showing the desktop: the saver ends instead,
// as on input.
TEST_F(SaverTest, AWindowThatIsClosedOrCannotBeMadeEndsTheSaver)
{
    const std::vector<TRect> monitors = {Main, Rect(640, 0, 1280, 480)};
    struct TCase {
        const char* Name;
        bool Refused;
    };
    const TCase cases[] = {{"closed by another program", false}, {"refused by the system", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        FShown.clear();
        FApp->CreateForm(Form1);
        (void)Form1->Handle();
        if (c.Refused) {
            TRefuseWindows refuse(L"TForm1");
            ASSERT_TRUE(refuse.Active());
            EXPECT_NO_THROW(Form1->LayOut(monitors));
            EXPECT_EQ(FShown.size(), 1u) << "the system's reason is shown";
        } else {
            Form1->LayOut(monitors);
            ASSERT_EQ(Form1->Others.size(), 1u);
            PostMessageW(Form1->Others[0]->Handle(), WM_CLOSE, 0, 0);
        }
        EXPECT_TRUE(PumpUntil([&] { return FApp->Terminated(); }, 2000));
    }
}

// The main form's move onto the primary monitor, refused by the system,
// names the call that failed and keeps the system's reason.
TEST_F(SaverTest, AMoveTheSystemRefusesNamesItsCallAndReason)
{
    FApp->CreateForm(Form1);
    Form1->Show();
    // The window goes behind the form's back: the form still holds a handle
    // that the system no longer knows.
    const HWND window = Form1->Handle();
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ASSERT_TRUE(DestroyWindow(window));
    try {
        Form1->LayOut({Rect(0, 0, 800, 600)});
        ADD_FAILURE() << "the move was not refused";
    } catch (const EOSError& error) {
        EXPECT_EQ(error.FailedCall(), "SetWindowPos");
        EXPECT_EQ(error.ErrorCode(), unsigned(ERROR_INVALID_WINDOW_HANDLE));
    }
}

// The monitor list is filled inside the system's enumeration, which no
// exception may cross: a failure there reaches the caller after the system
// has returned.
TEST_F(SaverTest, AFailureWhileListingMonitorsReachesTheCallerAfterTheSystemReturned)
{
    FailingAllocations = 1;
    EXPECT_THROW(TForm1::Monitors(), std::bad_alloc);
    FailingAllocations = 0;
    EXPECT_EQ(TForm1::Monitors().size(), 1u);
}

} // namespace
