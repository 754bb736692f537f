#include "framework/ui/Timer.h"

#include <algorithm>

#include "framework/system/Exceptions.h"
#include "framework/ui/Controls.h"

TTimer::TTimer(TWinControl* owner) : FOwner(owner)
{
    FOwner->FTicking.push_back(this);
    UpdateTimer();
}

TTimer::~TTimer()
{
    Stop();
    if (!FOwner) return;
    auto& timers = FOwner->FTicking;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == FInterval) return;
    FInterval = milliseconds;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    Stop();
    if (!FEnabled || FInterval == 0 || !FOwner || !FOwner->HandleAllocated()) return;
    HWND window = FOwner->Handle();
    CheckOS(SetTimer(window, Id(), FInterval, nullptr) != 0, "SetTimer");
    FWindow = window;
}

void TTimer::Stop()
{
    if (!FWindow) return;
    // Fails harmlessly when the window has gone, taking its timers with it.
    (void)KillTimer(FWindow, Id());
    FWindow = nullptr;
}

void TTimer::Tick()
{
    // A message box shown for an exception runs its own message loop, and
    // this timer keeps ticking in it. A tick that comes while an earlier one
    // (or the box about its failure) is still open is dropped, so a handler
    // that fails every time opens one box, not a new one every interval.
    if (FInTick || !OnTimer) return;
    FInTick = true;
    try {
        OnTimer(this);
    } catch (...) {
        if (FOwner) FOwner->HandleException(this);
    }
    FInTick = false;
}
