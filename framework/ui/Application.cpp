#include "framework/ui/Application.h"

#include "framework/system/Exceptions.h"

namespace {
TApplication TheApplication;

// Keys for a form with controls work as in a dialog box: Tab moves between
// the controls, Enter presses the focused or the OK button, Escape the Cancel
// button. A form without controls (the saver) gets every key itself.
bool IsDialogKey(MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND form = GetAncestor(message.hwnd, GA_ROOT);
    if (!form || !GetWindow(form, GW_CHILD) || !dynamic_cast<TForm*>(TWinControl::FromHandle(form))) return false;
    return IsDialogMessageW(form, &message) != FALSE;
}
} // namespace

TApplication* Application = &TheApplication;

// The application's own window. It never shows anything: visible, it gives
// the program its task-bar button, and the forms' windows are owned by it.
class TApplicationWindow : public TWinControl {
public:
    explicit TApplicationWindow(TApplication* application) : TWinControl(application), FApplication(application)
    {
        SetHost(application);
    }

    void WndProc(TMessage& message) override
    {
        // Closing from the task-bar button's menu closes the program.
        if (message.Msg == WM_CLOSE) {
            if (FApplication->MainForm())
                FApplication->MainForm()->Close();
            else
                FApplication->Terminate();
            return;
        }
        TWinControl::WndProc(message);
    }

protected:
    void CreateParams(TCreateParams& params) override
    {
        params.WindowClassName = L"TApplication";
        params.Caption = FApplication->Title();
        // A caption and a system menu for the task-bar button, no size: the
        // window is there to be listed, not to be seen.
        params.Style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
        params.X = GetSystemMetrics(SM_CXSCREEN) / 2;
        params.Y = GetSystemMetrics(SM_CYSCREEN) / 2;
        params.Width = 0;
        params.Height = 0;
    }

private:
    TApplication* FApplication;
};

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    while (!FForms.empty()) DestroyNewestForm();
    FWindow.reset();
}

void TApplication::DestroyNewestForm() { DestroyFormAt(FForms.size() - 1); }

void TApplication::DestroyFormAt(size_t index)
{
    std::unique_ptr<TForm> form = std::move(FForms[index]);
    FForms.erase(FForms.begin() + std::ptrdiff_t(index));
    form->BeforeDestruction();
    const TForm* gone = form.get();
    form.reset();
    if (gone == FMainForm) FMainForm = nullptr;
}

void TApplication::DestroyForm(TForm* form)
{
    for (size_t i = 0; i < FForms.size(); ++i)
        if (FForms[i].get() == form) return DestroyFormAt(i);
}

void TApplication::Initialize() { (void)Handle(); }

HWND TApplication::Handle()
{
    if (!FWindow) FWindow = std::make_unique<TApplicationWindow>(this);
    return FWindow->Handle();
}

std::unique_ptr<TTimer> TApplication::NewTimer()
{
    (void)Handle();
    return std::make_unique<TTimer>(FWindow.get());
}

void TApplication::SetTitle(const std::wstring& title)
{
    FTitle = title;
    if (FWindow && FWindow->HandleAllocated())
        CheckOS(SetWindowTextW(FWindow->Handle(), FTitle.c_str()), "SetWindowTextW");
}

void TApplication::AddForm(std::unique_ptr<TForm> form)
{
    TForm* added = form.get();
    added->SetHost(this);
    FForms.push_back(std::move(form));
    try {
        added->AfterConstruction();
    } catch (...) {
        // Only showing a form designed visible can fail here, after OnCreate
        // has run: OnDestroy undoes what OnCreate did as the form goes.
        DestroyNewestForm();
        throw;
    }
}

void TApplication::MainFormShowing() { (void)ShowWindow(Handle(), SW_SHOWNOACTIVATE); }

void TApplication::Run()
{
    if (FMainForm && !FMainForm->Visible()) FMainForm->Show();
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break; // WM_QUIT, posted by Terminate
        CheckOS(got != -1, "GetMessageW");
        if (IsDialogKey(message)) continue;
        (void)TranslateMessage(&message);
        (void)DispatchMessageW(&message);
    }
    FTerminated = true;
}

void TApplication::Terminate()
{
    if (FTerminated) return;
    FTerminated = true;
    // The loop ends when it reaches the quit message, after what is queued
    // before it has been dispatched.
    PostQuitMessage(0);
}

void TApplication::ShowException(const Exception& exception) noexcept
{
    try {
        const std::wstring text = MessageForDisplay(exception.Message());
        // Owned by the active form, the box stays above it even when the form
        // is topmost, and the form takes no input while the box is open.
        HWND owner = GetActiveWindow();
        if (!owner && FWindow && FWindow->HandleAllocated()) owner = FWindow->Handle();
        (void)MessageBoxW(owner, text.c_str(), FTitle.c_str(), MB_ICONERROR | MB_OK);
    } catch (...) {
        // Out of memory for the text: there is nothing left to show it with.
    }
}

void TApplication::HandleException(TObject* sender) noexcept
{
    try {
        const Exception shown = ExceptionBeingHandled();
        if (OnException)
            OnException(sender, shown);
        else
            ShowException(shown);
    } catch (...) {
        // OnException itself failed, or there was no memory for the text; the
        // message loop must go on regardless.
    }
}
