/*
 * Runs framework forms inside a test process without the application's own message loop. A test
 * makes a form with MakeForm, and its posted messages are dispatched when the test calls PumpUntil
 * or PumpFor. An exception's box holds the test thread in a loop of its own, so TBoxWatcher polls
 * for it from a second thread, records what it sees and clicks OK; the test calls Finish before
 * reading that record. TTestDirectory moves the whole process into a temporary folder and back.
 */
#include "tests/ui/UiTest.h"

TTestForm::TTestForm(TComponent* owner, const TDesign& design) : TForm(owner, L"TTestForm")
{
    if (design) design(*this);
    Constructed = true;
}

TTestFormPtr UiTest::MakeForm(const TTestForm::TDesign& design)
{
    TTestFormPtr form(new TTestForm(FApp.get(), design));
    form->SetHost(FApp.get());
    form->AfterConstruction();
    return form;
}

void UiTest::SetUp() { NewApplication(); }

void UiTest::NewApplication()
{
    // Emptied first, because make_unique would otherwise build the new application while the old
    // one and its forms still live.
    FApp.reset();
    FApp = std::make_unique<TApplication>();
    FApp->SetTitle(L"Cosmara UI test");
    FApp->OnException = [this](TObject*, const Exception& exception) { FShown.push_back(exception.Message()); };
}

void UiTest::TearDown()
{
    FApp.reset();
    // A quit message nobody took would end the next test's loop at once.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

bool UiTest::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    MSG message;
    while (!done()) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. It is checked before each message, so a steady stream of them cannot
        // outlast the limit.
        if (GetTickCount() - start >= timeoutMs) return false;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The wait ends after 5 ms even without input, so a condition set by another thread is
            // still noticed.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_QUIT) {
            FQuitSeen = true;
            return done();
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

TTestDirectory::TTestDirectory(const std::wstring& prefix)
{
    wchar_t path[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, path)) return;
    FDirectory = std::wstring(path) + prefix + std::to_wstring(GetCurrentProcessId());
    (void)CreateDirectoryW(FDirectory.c_str(), nullptr); // it may be left from a run that crashed
    if (!GetCurrentDirectoryW(MAX_PATH, path)) return;
    FSaved = path;
    FEntered = SetCurrentDirectoryW(FDirectory.c_str()) != FALSE;
}

// The folder is left before it is removed, since Windows does not remove a process's current
// directory. RemoveDirectoryW takes only an empty folder, so a test must delete its files first.
TTestDirectory::~TTestDirectory()
{
    if (!FEntered) return;
    (void)SetCurrentDirectoryW(FSaved.c_str());
    (void)RemoveDirectoryW(FDirectory.c_str());
}

void UiTest::PumpFor(DWORD milliseconds)
{
    PumpUntil([] { return false; }, milliseconds);
}

std::wstring WindowText(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

namespace {

struct TBoxSearch {
    std::wstring Caption;
    std::vector<HWND> Found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<TBoxSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
        WindowText(window) == search->Caption)
        search->Found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> BoxesCaptioned(const std::wstring& caption)
{
    TBoxSearch search{caption, {}};
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// FThread is declared last in the class, so the members Watch uses are initialised before the
// thread starts.
TBoxWatcher::TBoxWatcher(std::wstring caption, DWORD holdMs, std::function<void()> beforeClose)
    : FCaption(std::move(caption)), FHoldMs(holdMs), FBeforeClose(std::move(beforeClose)), FThread([this] { Watch(); })
{
}

TBoxWatcher::~TBoxWatcher()
{
    if (FThread.joinable()) FThread.join();
}

bool TBoxWatcher::Finish()
{
    if (FThread.joinable()) FThread.join();
    return FFound;
}

// Runs on FThread. FSeen has no lock: the join in Finish is what makes it ready to read.
void TBoxWatcher::Watch()
{
    HWND box = nullptr;
    for (int i = 0; i < 1000 && !box; ++i) {
        std::vector<HWND> boxes = BoxesCaptioned(FCaption);
        if (!boxes.empty())
            box = boxes.front();
        else
            Sleep(10);
    }
    if (!box) return;
    FFound = true;

    FSeen.Caption = WindowText(box);
    wchar_t text[512] = {};
    // The text of a message box is the static control numbered 0xFFFF.
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    FSeen.Text = text;
    const HICON error = LoadIconW(nullptr, IDI_ERROR);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            FSeen.ErrorIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == error;
    }
    FSeen.OkOnly = GetDlgItem(box, IDOK) && !GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES);

    const DWORD start = GetTickCount();
    while (GetTickCount() - start < FHoldMs) {
        FMostOpen = std::max<int>(FMostOpen, int(BoxesCaptioned(FCaption).size()));
        Sleep(10);
    }
    if (FBeforeClose) FBeforeClose();
    // The box belongs to the thread that opened it, so this returns only after that thread has
    // handled the click.
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    FClosed = true;
}
