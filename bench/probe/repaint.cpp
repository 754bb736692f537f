// The repaint probe of scripts/probe.sh: the full-screen saver of Cosmara.scr, built
// from the same forms, that also measures what its main window asks Windows to repaint.
// As each WM_PAINT of the window is taken from the queue, before the paint handler
// validates it, the window's update region is read and its area added up; beside it the
// area of the rectangles the star field reported changed, as the image passes them on.
// After the warm-up it measures for the seconds given, prints one line and ends:
//   paints P frames F picture W H asked A changed C
// A and C are the pixels summed over the stretch.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "forms/CosmaraU1.h"
#include "framework/system/SysUtils.h"
#include "framework/ui/Application.h"
#include "framework/ui/DpiAwareness.h"

namespace {

struct TTally {
    bool Measuring = false;
    int64_t Paints = 0;
    int64_t Frames = 0;
    int64_t Asked = 0;
    int64_t Changed = 0;
    HRGN Update = nullptr;
    std::vector<char> Data;
};

TTally Tally;

int64_t AreaOf(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0) return 0;
    Tally.Data.resize(size);
    RGNDATA* data = reinterpret_cast<RGNDATA*>(Tally.Data.data());
    if (!GetRegionData(region, size, data)) return 0;
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    int64_t area = 0;
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        area += int64_t(rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    return area;
}

UINT_PTR StartTimer = 0;
UINT_PTR EndTimer = 0;

void Report()
{
    std::printf("paints %lld frames %lld picture %d %d asked %lld changed %lld\n", (long long)Tally.Paints,
                (long long)Tally.Frames, Form1->Image1->Width(), Form1->Image1->Height(), (long long)Tally.Asked,
                (long long)Tally.Changed);
    std::fflush(stdout);
}

// Sees every message the saver's loop takes. The thread's own timers come as
// messages for no window.
LRESULT CALLBACK TakenMessage(int code, WPARAM removed, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code != HC_ACTION || removed != PM_REMOVE || !Form1) return CallNextHookEx(nullptr, code, removed, lParam);
    if (message->message == WM_PAINT && Tally.Measuring && message->hwnd == Form1->Handle()) {
        const int kind = GetUpdateRgn(message->hwnd, Tally.Update, FALSE);
        if (kind != ERROR && kind != NULLREGION) {
            ++Tally.Paints;
            Tally.Asked += AreaOf(Tally.Update);
        }
    } else if (message->message == WM_TIMER && !message->hwnd && message->wParam == StartTimer) {
        (void)KillTimer(nullptr, StartTimer);
        Tally.Measuring = true;
    } else if (message->message == WM_TIMER && !message->hwnd && message->wParam == EndTimer) {
        (void)KillTimer(nullptr, EndTimer);
        Tally.Measuring = false;
        Report();
        Form1->Close();
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

UINT Seconds(const std::wstring& text, UINT otherwise)
{
    return text.empty() ? otherwise : UINT(std::wcstoul(text.c_str(), nullptr, 10));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const UINT warmup = Seconds(ParamStr(1), 3);
    const UINT seconds = Seconds(ParamStr(2), 10);

    AskForPerMonitorDpiAwareness();
    Tally.Update = CreateRectRgn(0, 0, 0, 0);
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, TakenMessage, nullptr, GetCurrentThreadId());
    if (!Tally.Update || !hook) {
        std::fputs("cannot watch the paints\n", stderr);
        return 1;
    }
    Application->Initialize();
    Application->SetTitle(L"Cosmara XE");
    Application->CreateForm(Form1);

    TImageControl* image = Form1->Image1;
    auto passOn = image->OnInvalidateRects;
    image->OnInvalidateRects = [passOn](const std::vector<TRect>& parts) {
        if (Tally.Measuring) {
            ++Tally.Frames;
            for (const TRect& r : parts) Tally.Changed += int64_t(r.Width()) * r.Height();
        }
        passOn(parts);
    };
    StartTimer = SetTimer(nullptr, 0, warmup * 1000, nullptr);
    EndTimer = SetTimer(nullptr, 0, (warmup + seconds) * 1000, nullptr);
    if (!StartTimer || !EndTimer) {
        std::fputs("cannot time the measurement\n", stderr);
        return 1;
    }
    Application->Run();
    (void)UnhookWindowsHookEx(hook);
    (void)DeleteObject(Tally.Update);
    return 0;
}
