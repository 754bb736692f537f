// The full-screen saver window in this process: the screen-saver flag around
// the star field's life, the closing rule, and a saver without a star field.
#include <cstdint>
#include <cstdio>
#include <string>

#include "UiTest.h"
#include "forms/CosmaraU1.h"

namespace {

// Set once a saver window was shown in this process: from then on the real
// pointer may have sent it mouse moves, which count for the whole process.
bool SaverShown = false;

bool SaverRunningFlag()
{
    BOOL running = FALSE;
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

// Runs each test in an empty directory of its own, where the star field
// looks for its settings file.
class SaverTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        wchar_t temp[MAX_PATH];
        ASSERT_TRUE(GetTempPathW(MAX_PATH, temp));
        FDirectory = std::wstring(temp) + L"cosmara-ui-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(FDirectory.c_str(), nullptr);
        GetCurrentDirectoryW(MAX_PATH, temp);
        FSavedDirectory = temp;
        ASSERT_TRUE(SetCurrentDirectoryW(FDirectory.c_str()));
        WriteSettings(50);
    }
    void TearDown() override
    {
        App.reset(); // destroys the form: FormDestroy runs here
        Form1 = nullptr;
        DeleteFileW(L"Cosmara.ini");
        SetCurrentDirectoryW(FSavedDirectory.c_str());
        RemoveDirectoryW(FDirectory.c_str());
        UiTest::TearDown();
    }

    static void WriteSettings(int32_t count)
    {
        const uint8_t bytes[6] = {1, 1, uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                                  uint8_t(uint32_t(count) >> 24)};
        FILE* file = _wfopen(L"Cosmara.ini", L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes, 1, 6, file);
        fclose(file);
    }

private:
    std::wstring FDirectory;
    std::wstring FSavedDirectory;
};

TEST_F(SaverTest, FlagIsOnWhileTheStarFieldLivesAndOffAfter)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
    App->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(SaverRunningFlag());
    ASSERT_NE(Form1->Sky.get(), nullptr);
    EXPECT_EQ(Form1->Sky->StarCount(), 50);
    App.reset();
    Form1 = nullptr;
    EXPECT_FALSE(SaverRunningFlag());
}

TEST_F(SaverTest, ShownSaverFillsTheMonitorWithoutCursorOrTaskBarButton)
{
    App->CreateForm(Form1);
    SaverShown = true;
    App->MainForm()->Show();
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
    EXPECT_FALSE(IsWindowVisible(App->Handle()));
    EXPECT_EQ(GetWindow(window, GW_OWNER), App->Handle());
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
        {"Escape", WM_KEYDOWN, VK_ESCAPE, true},     {"Tab", WM_KEYDOWN, VK_TAB, true},
        {"Enter", WM_KEYDOWN, VK_RETURN, true},      {"arrow", WM_KEYDOWN, VK_LEFT, true},
        {"Shift alone", WM_KEYDOWN, VK_SHIFT, true}, {"Alt alone", WM_SYSKEYDOWN, VK_MENU, true},
        {"F10", WM_SYSKEYDOWN, VK_F10, true},        {"left button", WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"right button", WM_RBUTTONDOWN, MK_RBUTTON, true},
        {"middle button", WM_MBUTTONDOWN, MK_MBUTTON, true},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), false},
        {"button up", WM_LBUTTONUP, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewApplication();
        App->CreateForm(Form1);
        // The window stays hidden: a shown one gets mouse moves from the
        // real pointer, which count.
        PostMessageW(Form1->Handle(), c.Msg, c.WParam, MAKELPARAM(100, 100));
        PumpUntil([&] { return App->Terminated(); }, 300);
        EXPECT_EQ(App->Terminated(), c.Closes);
    }
}

// Without a star field (a negative count in the settings file) the error is
// shown, the window stays black and still closes, and the flag ends off.
TEST_F(SaverTest, WithoutAStarFieldTheSaverStaysBlackAndStillCloses)
{
    WriteSettings(-5);
    App->CreateForm(Form1);
    EXPECT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Form1->Sky.get(), nullptr);
    EXPECT_TRUE(SaverRunningFlag());

    SaverShown = true;
    Form1->Show(); // resizes
    PumpFor(200);  // ticks
    const HWND window = Form1->Handle();
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 10, 10), COLORREF(0));
    EXPECT_EQ(GetPixel(dc, 500, 300), COLORREF(0));
    ReleaseDC(window, dc);

    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(PumpUntil([&] { return App->Terminated(); }));
    EXPECT_EQ(Shown.size(), 1u) << "nothing else failed";
    App.reset();
    Form1 = nullptr;
    EXPECT_FALSE(SaverRunningFlag());
}

// The move count lives for the whole process, so this suite runs in a
// process of its own and sends its moves to a window that is not shown.
class SaverMouseMoves : public SaverTest {};

TEST_F(SaverMouseMoves, TenMovesLeaveItRunningTheEleventhClosesIt)
{
    if (SaverShown) GTEST_SKIP() << "needs a process of its own: --gtest_filter=SaverMouseMoves.*";
    App->CreateForm(Form1);
    const HWND window = Form1->Handle();
    for (int i = 1; i <= 10; ++i) SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(i, i));
    EXPECT_FALSE(App->Terminated());
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(11, 11));
    EXPECT_TRUE(App->Terminated());
}

} // namespace
