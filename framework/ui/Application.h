#pragma once
// The application object: its own hidden top-level window, which carries the
// program's task-bar button and owns the forms' windows; the forms it
// creates and destroys; the message loop; the exception display.
#include "framework/system/Win32.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/system/Exceptions.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Host.h"

class TApplicationWindow;

using TExceptionEvent = std::function<void(TObject*, const Exception&)>;

class TApplication : public TComponent, public THost {
public:
    TApplication();
    // Destroys the forms, newest first (their OnDestroy runs), then the
    // application's window.
    ~TApplication() override;

    void Initialize();
    const std::wstring& Title() const { return FTitle; }
    void SetTitle(const std::wstring& title);
    // The application's window, made on first use.
    HWND Handle();
    HWND OwnerWindow() override { return Handle(); }

    // Makes a form owned by the application, with the application as its
    // host, and runs its life cycle (see
    // TForm::AfterConstruction). `reference` holds the new form from the end
    // of its constructor on, so OnCreate finds it there, and is null if the
    // constructor fails or a form designed visible cannot show itself. The
    // first form becomes the main form, and its window is made (hidden)
    // before CreateForm returns. Arguments after the reference go to the
    // form's constructor after its owner.
    template <class T, class... Args>
    void CreateForm(T*& reference, Args&&... args);
    TForm* MainForm() const override { return FMainForm; }
    // One more form of the application's, never the main form, made from its
    // constructor's arguments; its life cycle runs as with CreateForm, and
    // the form is returned. It lives until DestroyForm or the application's
    // end.
    template <class T, class... Args>
    T* NewForm(Args&&... args);
    // Ends a form of the application's before the application ends: its
    // OnDestroy runs, then it is deleted. Not for a form whose handler is
    // running.
    void DestroyForm(TForm* form);

    // Shows the main form unless it is visible already, then dispatches
    // messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const override { return FTerminated; }
    void MainFormClosed() override { Terminate(); }

    // A timer that ticks on the application's window, which outlives the
    // forms' windows; the caller owns it and ends it before the application.
    // Its exceptions come to the application, the window's host.
    std::unique_ptr<TTimer> NewTimer();

    // A message box captioned with the title: error icon, OK, the message with
    // its full stop.
    void ShowException(const Exception& exception) noexcept;
    // For catch blocks: shows the exception being handled, an Exception as it
    // is, a standard-library error with its message, and anything else as an
    // Exception with no text. OnException, when set, is called instead of
    // ShowException.
    void HandleException(TObject* sender) noexcept override;
    TExceptionEvent OnException;

    // The main form is being shown: the application's window comes up too, so
    // the program gets its task-bar button (which a form may hide again).
    void MainFormShowing() override;

private:
    void AddForm(std::unique_ptr<TForm> form);
    void DestroyNewestForm();
    void DestroyFormAt(size_t index);

    std::wstring FTitle;
    std::unique_ptr<TApplicationWindow> FWindow;
    std::vector<std::unique_ptr<TForm>> FForms;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

// The one application of the process.
extern TApplication* Application;

template <class T, class... Args>
void TApplication::CreateForm(T*& reference, Args&&... args)
{
    reference = nullptr;
    std::unique_ptr<T> form = std::make_unique<T>(this, std::forward<Args>(args)...);
    reference = form.get();
    try {
        AddForm(std::move(form));
    } catch (...) {
        reference = nullptr;
        throw;
    }
    // A main form whose window cannot be made stays: the application
    // destroys it, OnDestroy included, like any other.
    if (!FMainForm) {
        FMainForm = reference;
        reference->HandleNeeded();
    }
}

template <class T, class... Args>
T* TApplication::NewForm(Args&&... args)
{
    std::unique_ptr<T> form = std::make_unique<T>(std::forward<Args>(args)...);
    T* made = form.get();
    AddForm(std::move(form));
    return made;
}
