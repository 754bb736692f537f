#pragma once
// The base of everything that owns a window: one window procedure for all of
// them, a replaceable WindowProc, and creation from TCreateParams.
#include "framework/system/Win32.h"

#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/Colors.h"
#include "framework/system/Classes.h"
#include "framework/ui/Host.h"
#include "framework/ui/Input.h"

class TTimer;

// A message as the window procedure got it; handlers fill in Result.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

using TWndMethod = std::function<void(TMessage&)>;

// An event bound to a handler of an object, as a form binds its design's
// events: OnCreate = Method(this, &TForm1::FormCreate).
template <class TOwner, class... TArgs>
std::function<void(TArgs...)> Method(TOwner* owner, void (TOwner::*handler)(TArgs...))
{
    return [owner, handler](TArgs... args) { (owner->*handler)(args...); };
}

// System colours are negative: 0xFF000000 plus the GetSysColor index.
constexpr TColor clBtnFace = TColor(0xFF00000Fu);
COLORREF ColorToRGB(TColor color);

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner) : FOwner(owner) {}
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    TComponent* Owner() const { return FOwner; }

private:
    TComponent* FOwner;
};

struct TCreateParams {
    std::wstring WindowClassName;
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int Width = CW_USEDEFAULT;
    int Height = CW_USEDEFAULT;
    HWND WndParent = nullptr; // the parent of a child window, the owner of a top-level one
    int Id = 0;               // a child window's control ID (IDOK, IDCANCEL for a dialog's keys)
    // A class that Windows or the common controls provide (BUTTON, a track
    // bar): not registered by us; the window is subclassed once it exists.
    bool SystemClass = false;
};

// A notification that a child window sent its parent (WM_COMMAND, WM_HSCROLL)
// comes back to the child's own object as CN_BASE + the message.
constexpr UINT CN_BASE = WM_APP + 0x2000;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;

class TWinControl : public TComponent {
public:
    ~TWinControl() override;

    // The window, made on first use; raises EOSError when Windows refuses it.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { (void)Handle(); }

    // Every message of the window goes through WindowProc, which leads to
    // WndProc unless someone puts a handler of their own in between (and
    // calls WndProc for what they do not handle).
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& message);

    // Sends a message through WindowProc without Windows in between.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // The control whose window holds this one's; null for a top-level window.
    // Children's windows are made with their parent's, in the order they
    // joined it, which is also the order Tab goes through them.
    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* parent);
    const std::vector<TWinControl*>& Controls() const { return FControls; }

    // The object behind a window of this process made by the class library,
    // or null.
    static TWinControl* FromHandle(HWND window);

    // Who made the window: its own host, else its parent's; null for none.
    THost* Host() const;
    void SetHost(THost* host) { FHost = host; }
    // For catch blocks: the exception being handled goes to the host. With
    // no host it is dropped, as it must not unwind into Windows either way.
    void HandleException(TObject* sender) noexcept;

protected:
    explicit TWinControl(TComponent* owner);

    virtual void CreateParams(TCreateParams& params) = 0;
    // Makes the window and its children's; Handle() starts the timers after
    // it, so a timer that cannot start leaves a complete window behind.
    virtual void CreateWnd();
    void DestroyHandle();
    // For windows of our own classes, which have no class brush and no class
    // cursor: WM_PAINT calls Paint, which covers the whole update region, with
    // no erase before it (nothing flashes), and WM_SETCURSOR in the client
    // area shows CursorAt the pointer. True when the message was one of them
    // and is handled.
    bool PaintAndCursorMessage(TMessage& message);
    virtual void Paint(HDC) {}
    virtual TCursor CursorAt(int /*x*/, int /*y*/) const { return crDefault; }
    // Windows' own handling of the message: DefWindowProcW for our window
    // classes. A control built on a system class (BUTTON, a track bar) puts
    // that class's procedure here when it subclasses the window.
    void DefaultHandler(TMessage& message);

    HWND FHandle = nullptr;
    WNDPROC FDefWndProc = DefWindowProcW;

private:
    static LRESULT CALLBACK StdWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void Subclass(HWND window);
    void Detach();
    bool ReflectNotification(TMessage& message);

    THost* FHost = nullptr;
    TWinControl* FParent = nullptr;
    std::vector<TWinControl*> FControls; // not owned
    // The timers that tick on this window; they add and remove themselves.
    std::vector<TTimer*> FTicking;
    friend class TTimer;
};
