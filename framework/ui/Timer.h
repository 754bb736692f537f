#pragma once
// A timer of a window: SetTimer on the owner's window, so its ticks are
// WM_TIMER messages of the one message loop, which the owner's window
// procedure hands to the timer. Windows keeps at most one
// WM_TIMER waiting per timer, so a slow tick delays the next one instead of
// letting them pile up.
#include "framework/system/Win32.h"

#include "framework/system/Classes.h"

class TWinControl;

class TTimer : public TObject {
public:
    explicit TTimer(TWinControl* owner);
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    void SetInterval(unsigned milliseconds);
    unsigned Interval() const { return FInterval; }
    void SetEnabled(bool enabled);
    // An exception from it goes to the owner's host.
    TNotifyEvent OnTimer;

    // Starts or stops the Windows timer to match the settings; the owner calls
    // it again once its window exists. Raises EOSError when Windows has no
    // timer left.
    void UpdateTimer();

private:
    friend class TWinControl;
    bool IsMine(WPARAM timerId) const { return timerId == Id(); }
    void Tick();
    // The owner is being destroyed, and its window with the running timer.
    void OwnerGone()
    {
        FOwner = nullptr;
        FWindow = nullptr;
    }
    UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
    void Stop();

    TWinControl* FOwner;
    HWND FWindow = nullptr; // where the running timer lives, null when stopped
    unsigned FInterval = 1000;
    bool FEnabled = true;
    bool FInTick = false;
};
