// The floor the running saver's frame cost is measured against: a full-screen window
// that every 40 ms clears a 1920 x 1080 32-bit bitmap with memset and shows it with one
// blit, which is the least any frame of the saver must do. It ends on a key or after the
// number of seconds given, and prints how many frames it showed and over how long.
#include "framework/system/Win32.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>

#include "framework/graphics/ScopedGdi_win.h"
#include "framework/graphics/TopDownDib_win.h"

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr UINT_PTR FrameTimer = 1;
constexpr UINT_PTR EndTimer = 2;

// Declared in the order they are made: they go in reverse, the selection
// undone before the section is deleted, the DC last.
struct Floor {
    TMemoryDC Memory{nullptr};
    TGdiObject<HBITMAP> Section;
    std::optional<TSelection> Selected;
    uint32_t* Bits = nullptr;
    long Frames = 0;
    DWORD FirstFrame = 0;
    DWORD LastFrame = 0;
};

Floor* TheFloor = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Floor& floor = *TheFloor;
    switch (message) {
    case WM_TIMER:
        if (wParam == EndTimer) {
            (void)DestroyWindow(window);
            return 0;
        }
        std::memset(floor.Bits, 0, size_t(Width) * Height * 4);
        (void)InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        TPaintScope paint(window);
        if (paint.DC()) {
            (void)BitBlt(paint.DC(), 0, 0, Width, Height, floor.Memory.DC(), 0, 0, SRCCOPY);
            DWORD now = GetTickCount();
            if (floor.Frames++ == 0) floor.FirstFrame = now;
            floor.LastFrame = now;
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        (void)DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool MakeBitmap(Floor& floor)
{
    if (!floor.Memory.DC()) return false;
    floor.Section.Reset(CreateTopDownDib(Width, Height, &floor.Bits));
    if (!floor.Section.Get()) return false;
    floor.Selected.emplace(floor.Memory.DC(), floor.Section.Get());
    return floor.Selected->Selected();
}

int Run(HINSTANCE instance, DWORD seconds)
{
    Floor floor;
    TheFloor = &floor;
    if (!MakeBitmap(floor)) {
        std::fputs("cannot make the bitmap\n", stderr);
        return 1;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"CosmaraFloor";
    HWND window = nullptr;
    if (RegisterClassW(&windowClass))
        window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"Floor", WS_POPUP, 0, 0, Width, Height,
                                 nullptr, nullptr, instance, nullptr);
    if (!window || !SetTimer(window, FrameTimer, 40, nullptr) ||
        (seconds > 0 && !SetTimer(window, EndTimer, seconds * 1000, nullptr))) {
        std::fputs("cannot make the window or its timers\n", stderr);
        return 1;
    }
    (void)ShowWindow(window, SW_SHOWMAXIMIZED);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        (void)TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::printf("frames %ld over %lu ms\n", floor.Frames,
                static_cast<unsigned long>(floor.LastFrame - floor.FirstFrame));
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int)
{
    return Run(instance, DWORD(std::wcstoul(commandLine, nullptr, 10)));
}
