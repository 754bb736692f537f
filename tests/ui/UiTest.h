#pragma once
// What the class-library tests share: a fresh application per test as the
// host of its windows, a form whose design a test writes, message pumping, and a watcher that finds the
// message box an exception opens and presses its OK button.
#include "framework/system/Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/ui/Application.h"
#include "framework/ui/Forms.h"

// A form designed by the test: the design function runs where a form's
// constructor sets its designed properties. The application or MakeForm runs
// its life cycle.
class TTestForm : public TForm {
public:
    using TDesign = std::function<void(TTestForm&)>;

    explicit TTestForm(TComponent* owner, const TDesign& design = nullptr);

    using TForm::AddControl;
    using TForm::AddImage;
    using TForm::AddTimer;

    // Set once the constructor has run to its end.
    bool Constructed = false;
};

// Ends a form the way the application ends its forms: OnDestroy runs first.
struct TFormEnd {
    void operator()(TForm* form) const
    {
        form->BeforeDestruction();
        delete form;
    }
};
using TTestFormPtr = std::unique_ptr<TTestForm, TFormEnd>;

// Every test gets an application of its own, the host of the forms and
// timers it makes; the process's global Application is left alone.
// Exceptions that reach it are recorded instead of shown, unless a test
// clears OnException to see the real message box.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces FApp (destroying its forms) by a fresh one.
    virtual void NewApplication();
    // A form of the test's own, hosted by FApp but outside its list (so not
    // the main form, and without a window until something needs one), made
    // and ended as CreateForm and the application make and end theirs.
    TTestFormPtr MakeForm(const TTestForm::TDesign& design = nullptr);

    // Dispatches messages until `done` says so or `timeoutMs` has passed; a
    // quit message ends the pumping too. Returns whether `done` came true.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
    void PumpFor(DWORD milliseconds);

    std::unique_ptr<TApplication> FApp;
    std::vector<std::wstring> FShown; // messages of the exceptions handled
    bool FQuitSeen = false;
};

// An empty folder of the test's own as the current directory while it
// lives, where the forms look for their settings file; the directory before
// comes back after. The test removes what it wrote there.
class TTestDirectory {
public:
    explicit TTestDirectory(const std::wstring& prefix);
    ~TTestDirectory();
    TTestDirectory(const TTestDirectory&) = delete;
    TTestDirectory& operator=(const TTestDirectory&) = delete;
    // Whether it became the current directory.
    bool Entered() const { return FEntered; }

private:
    std::wstring FDirectory;
    std::wstring FSaved;
    bool FEntered = false;
};

// What a message box looked like.
struct TBoxSeen {
    std::wstring Caption;
    std::wstring Text;
    bool ErrorIcon = false;
    bool OkOnly = false;
};

// Waits on a thread of its own for a message box of this process captioned
// `caption`, looks at it, keeps it open for `holdMs`, calls `beforeClose`,
// then presses OK. While the box is open the test thread sits inside
// MessageBox's own loop.
class TBoxWatcher {
public:
    TBoxWatcher(std::wstring caption, DWORD holdMs, std::function<void()> beforeClose = {});
    ~TBoxWatcher();
    TBoxWatcher(const TBoxWatcher&) = delete;
    TBoxWatcher& operator=(const TBoxWatcher&) = delete;

    // Waits for the watcher to finish; false if no box came within 10 s.
    bool Finish();
    const TBoxSeen& Seen() const { return FSeen; }
    // The most boxes with the caption that were open at one time.
    int MostOpen() const { return FMostOpen; }
    // OK has been pressed (and the box has handled it).
    bool Closed() const { return FClosed; }

private:
    void Watch();

    std::wstring FCaption;
    DWORD FHoldMs;
    std::function<void()> FBeforeClose;
    TBoxSeen FSeen;
    std::atomic<bool> FFound{false};
    std::atomic<int> FMostOpen{0};
    std::atomic<bool> FClosed{false};
    std::thread FThread;
};

// The top-level windows of this process whose text is `caption`.
std::vector<HWND> BoxesCaptioned(const std::wstring& caption);
std::wstring WindowText(HWND window);
std::wstring ClassOf(HWND window);
