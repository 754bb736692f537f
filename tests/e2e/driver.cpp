// Looks at and pokes the windows of another process the way the end-to-end tests need:
// every command prints one JSON object (or a plain value) on stdout and sets the exit
// code, so the Python side only parses and asserts.
#include "framework/system/Win32.h"

#include <commctrl.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/ScopedGdi_win.h"
#include "framework/graphics/TopDownDib_win.h"

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring Wide(const char* text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(size_t(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    return result;
}

std::string Quoted(const std::wstring& text)
{
    std::string result = "\"";
    for (char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            result += escape;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

std::string Handle(const void* handle) { return std::to_string(reinterpret_cast<uintptr_t>(handle)); }

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    if (GetClassNameW(window, name, 256) == 0) return {};
    return name;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    // GetWindowText would not ask another process's window for its text.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &length))
        return {};
    return text;
}

std::vector<std::wstring> SplitClasses(const char* list)
{
    std::vector<std::wstring> result;
    std::wstring all = Wide(list);
    size_t start = 0;
    while (start <= all.size()) {
        size_t comma = all.find(L',', start);
        if (comma == std::wstring::npos) comma = all.size();
        result.push_back(all.substr(start, comma - start));
        start = comma + 1;
    }
    return result;
}

// A named function, not a lambda: in 32-bit code a lambda does not convert to the
// stdcall callback that the Enum calls take.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindTopLevel(const std::vector<std::wstring>& classes)
{
    for (HWND window : TopLevelWindows()) {
        std::wstring name = ClassOf(window);
        for (const std::wstring& wanted : classes)
            if (name == wanted) return window;
    }
    return nullptr;
}

// Keeps this thread's queue served while waiting: another process's modal box can send
// us messages, and a plain Sleep would then hold it up.
void Pause(DWORD milliseconds)
{
    DWORD end = GetTickCount() + milliseconds;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        DWORD now = GetTickCount();
        if (int(end - now) <= 0) return;
        (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

template <typename Found>
bool WaitFor(DWORD timeout, Found found)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (found()) return true;
        if (GetTickCount() - start >= timeout) return false;
        Pause(20);
    }
}

std::string Describe(HWND window)
{
    // A window that vanished meanwhile reports zeros, which no assertion takes for a saver.
    RECT rect{};
    (void)GetWindowRect(window, &rect);
    RECT client{};
    (void)GetClientRect(window, &client);
    DWORD processId = 0;
    (void)GetWindowThreadProcessId(window, &processId);
    std::string json = "{";
    json += "\"hwnd\": " + Handle(window);
    json += ", \"class\": " + Quoted(ClassOf(window));
    json += ", \"text\": " + Quoted(TextOf(window));
    json += ", \"pid\": " + std::to_string(processId);
    json += ", \"style\": " + std::to_string(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)));
    json += ", \"exstyle\": " + std::to_string(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    json += ", \"rect\": [" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
            std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "]";
    json += ", \"client\": [" + std::to_string(client.right) + ", " + std::to_string(client.bottom) + "]";
    json += std::string(", \"visible\": ") + (IsWindowVisible(window) ? "true" : "false");
    json += std::string(", \"zoomed\": ") + (IsZoomed(window) ? "true" : "false");
    json += ", \"owner\": " + Handle(GetWindow(window, GW_OWNER));
    json += ", \"parent\": " + Handle(GetAncestor(window, GA_PARENT));
    json += ", \"classCursor\": " + Handle(reinterpret_cast<void*>(GetClassLongPtrW(window, GCLP_HCURSOR)));
    json += "}";
    return json;
}

int Usage();

HWND ParseHandle(const char* text)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 0)));
}

int Find(int argc, char** argv)
{
    if (argc < 3) return Usage();
    std::vector<std::wstring> classes = SplitClasses(argv[2]);
    DWORD timeout = argc > 3 ? DWORD(std::strtoul(argv[3], nullptr, 0)) : 10000;
    bool mustBeVisible = argc > 4 && std::string(argv[4]) == "visible";
    HWND found = nullptr;
    WaitFor(timeout, [&] {
        found = FindTopLevel(classes);
        return found && (!mustBeVisible || IsWindowVisible(found));
    });
    if (!found || (mustBeVisible && !IsWindowVisible(found))) {
        std::puts("null");
        return 1;
    }
    std::puts(Describe(found).c_str());
    return 0;
}

int Gone(int argc, char** argv)
{
    if (argc < 3) return Usage();
    std::vector<std::wstring> classes = SplitClasses(argv[2]);
    DWORD timeout = argc > 3 ? DWORD(std::strtoul(argv[3], nullptr, 0)) : 10000;
    bool gone = WaitFor(timeout, [&] { return FindTopLevel(classes) == nullptr; });
    std::puts(gone ? "true" : "false");
    return gone ? 0 : 1;
}

int Windows()
{
    std::string json = "[";
    for (HWND window : TopLevelWindows()) {
        if (json.size() > 1) json += ",\n ";
        json += Describe(window);
    }
    std::puts((json + "]").c_str());
    return 0;
}

int Children(int argc, char** argv)
{
    if (argc < 3) return Usage();
    std::vector<HWND> children;
    EnumChildWindows(ParseHandle(argv[2]), CollectWindow, reinterpret_cast<LPARAM>(&children));
    std::string json = "[";
    for (HWND child : children) {
        if (json.size() > 1) json += ",\n ";
        json += Describe(child);
    }
    std::puts((json + "]").c_str());
    return 0;
}

bool SaveBmp(const char* path, int width, int height, const uint32_t* pixels)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height; // the rows are stored top row first
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    DWORD imageSize = DWORD(width) * DWORD(height) * 4;
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + imageSize;
    bool written = std::fwrite(&fileHeader, sizeof fileHeader, 1, file) == 1 &&
                   std::fwrite(&header, sizeof header, 1, file) == 1 && std::fwrite(pixels, imageSize, 1, file) == 1;
    return std::fclose(file) == 0 && written;
}

// Copies a rectangle of the screen into a 32-bit top-down DIB and counts black, white
// and coloured pixels; the hash tells two frames apart.
int Screen(int argc, char** argv)
{
    int x = 0, y = 0;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (argc >= 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    const char* bmpPath = argc == 3 ? argv[2] : argc >= 7 ? argv[6] : nullptr;
    if (width <= 0 || height <= 0) return Usage();

    TWindowDC screen;
    if (!screen.DC()) {
        std::fputs("GetDC failed\n", stderr);
        return 1;
    }
    uint32_t* pixels = nullptr;
    TGdiObject<HBITMAP> section(CreateTopDownDib(width, height, &pixels));
    TMemoryDC memory(screen.DC());
    if (!section.Get() || !memory.DC()) {
        std::fputs("cannot make a bitmap to copy the screen into\n", stderr);
        return 1;
    }
    {
        TSelection selected(memory.DC(), section.Get());
        if (!selected.Selected() || !BitBlt(memory.DC(), 0, 0, width, height, screen.DC(), x, y, SRCCOPY)) {
            std::fputs("BitBlt from the screen failed\n", stderr);
            return 1;
        }
    }
    (void)GdiFlush();

    uint64_t black = 0, white = 0, other = 0;
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
        uint32_t pixel = pixels[i] & 0xFFFFFF;
        if (pixel == 0)
            ++black;
        else if (pixel == 0xFFFFFF)
            ++white;
        else
            ++other;
        hash = (hash ^ pixel) * 1099511628211ull;
    }
    if (bmpPath && !SaveBmp(bmpPath, width, height, pixels)) {
        std::fprintf(stderr, "cannot write %s\n", bmpPath);
        return 1;
    }
    std::printf("{\"width\": %d, \"height\": %d, \"black\": %llu, \"white\": %llu, \"other\": %llu, "
                "\"hash\": \"%016llx\"}\n",
                width, height, static_cast<unsigned long long>(black), static_cast<unsigned long long>(white),
                static_cast<unsigned long long>(other), static_cast<unsigned long long>(hash));
    return 0;
}

int Flag(int argc, char** argv)
{
    if (argc > 2) {
        std::string state = argv[2];
        if (state != "off" && state != "on") return Usage();
        if (!SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, state == "on", nullptr, 0)) {
            std::fputs("SPI_SETSCREENSAVERRUNNING failed\n", stderr);
            return 1;
        }
    }
    BOOL running = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) {
        std::fputs("SPI_GETSCREENSAVERRUNNING failed\n", stderr);
        return 1;
    }
    std::puts(running ? "1" : "0");
    return 0;
}

BOOL CALLBACK DescribeMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    std::string& json = *reinterpret_cast<std::string*>(list);
    const RECT& r = info.rcMonitor;
    json += std::string(json.back() == '[' ? "" : ", ") + "{\"rect\": [" + std::to_string(r.left) + ", " +
            std::to_string(r.top) + ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) +
            "], \"primary\": " + ((info.dwFlags & MONITORINFOF_PRIMARY) ? "true" : "false") + "}";
    return TRUE;
}

// The monitors as this process sees them.
std::string MonitorList()
{
    std::string json = "[";
    (void)EnumDisplayMonitors(nullptr, nullptr, DescribeMonitor, reinterpret_cast<LPARAM>(&json));
    return json + "]";
}

int Monitors()
{
    std::printf("{\"count\": %d, \"monitors\": %s}\n", GetSystemMetrics(SM_CMONITORS), MonitorList().c_str());
    return 0;
}

UINT DisplayChanges = 0;

LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DISPLAYCHANGE) ++DisplayChanges;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Keeps a top-level window for the given time and says how many WM_DISPLAYCHANGE it got
// and which monitors there were at the end. It prints "ready" once the window is up.
int DisplayChange(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const DWORD milliseconds = DWORD(std::strtoul(argv[2], nullptr, 0));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WatchProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CosmaraDisplayWatch";
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    std::puts("ready");
    std::fflush(stdout);
    Pause(milliseconds);
    std::printf("{\"displaychange\": %u, \"monitors\": %s}\n", DisplayChanges, MonitorList().c_str());
    (void)DestroyWindow(window);
    return 0;
}

// The code pages this process got: Wine takes them from the locale it was
// started in, Windows from the system's settings.
int CodePages()
{
    std::printf("{\"ansi\": %u, \"oem\": %u}\n", GetACP(), GetOEMCP());
    return 0;
}

// Wine answers with the cursor of the foreground thread, which is the saver's while its
// window is in front.
int Cursor()
{
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info)) {
        std::fputs("GetCursorInfo failed\n", stderr);
        return 1;
    }
    HWND foreground = GetForegroundWindow();
    std::printf("{\"showing\": %s, \"cursor\": %s, \"pos\": [%ld, %ld], \"foreground\": %s, "
                "\"foregroundClass\": %s}\n",
                (info.flags & CURSOR_SHOWING) ? "true" : "false", Handle(info.hCursor).c_str(), info.ptScreenPos.x,
                info.ptScreenPos.y, Handle(foreground).c_str(), Quoted(ClassOf(foreground)).c_str());
    return 0;
}

int Close(int argc, char** argv)
{
    if (argc < 3) return Usage();
    if (!PostMessageW(ParseHandle(argv[2]), WM_CLOSE, 0, 0)) {
        std::fputs("PostMessage WM_CLOSE failed\n", stderr);
        return 1;
    }
    return 0;
}

int Key(int argc, char** argv)
{
    if (argc < 4) return Usage();
    HWND window = ParseHandle(argv[2]);
    WPARAM key = WPARAM(std::strtoul(argv[3], nullptr, 0));
    if (!PostMessageW(window, WM_KEYDOWN, key, 1) || !PostMessageW(window, WM_KEYUP, key, 0xC0000001)) {
        std::fputs("PostMessage WM_KEYDOWN failed\n", stderr);
        return 1;
    }
    return 0;
}

// Returns once the window's thread has come back to its message loop.
int Sync(int argc, char** argv)
{
    if (argc < 3) return Usage();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(ParseHandle(argv[2]), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) {
        std::puts("false");
        return 1;
    }
    std::puts("true");
    return 0;
}

// A program's resources, without running it; null, said on stderr, when it cannot be
// loaded.
HMODULE LoadAsData(const char* path)
{
    HMODULE module =
        LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) std::fprintf(stderr, "cannot load %s as data (error %lu)\n", path, GetLastError());
    return module;
}

// Reads a string-table entry the way Windows' screen-saver list does, without running
// the file.
int String(int argc, char** argv)
{
    if (argc < 4) return Usage();
    HMODULE module = LoadAsData(argv[2]);
    if (!module) return 1;
    const wchar_t* text = nullptr;
    int length = LoadStringW(module, UINT(std::strtoul(argv[3], nullptr, 0)), reinterpret_cast<LPWSTR>(&text), 0);
    std::wstring value = length > 0 ? std::wstring(text, size_t(length)) : std::wstring();
    (void)FreeLibrary(module);
    if (length <= 0) {
        std::puts("null");
        return 1;
    }
    std::puts(Quoted(value).c_str());
    return 0;
}

// The manifest Windows reads from a program before it starts it, as it is stored.
int Manifest(int argc, char** argv)
{
    if (argc < 3) return Usage();
    HMODULE module = LoadAsData(argv[2]);
    if (!module) return 1;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    const std::string manifest = bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    (void)FreeLibrary(module);
    if (manifest.empty()) {
        std::fprintf(stderr, "%s has no manifest\n", argv[2]);
        return 1;
    }
    std::fwrite(manifest.data(), 1, manifest.size(), stdout);
    return 0;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The frame of a host given a rectangle: none (a plain pop-up), a one-pixel border, or
// the caption and sizing border of an ordinary window.
DWORD HostStyle(const char* name)
{
    std::string frame = name ? name : "popup";
    if (frame == "bordered") return WS_POPUP | WS_BORDER;
    if (frame == "framed") return WS_OVERLAPPEDWINDOW;
    return frame == "popup" ? WS_POPUP : 0;
}

// A stand-in for the screen-saver settings page: a captioned window whose handle a
// preview can be started in, or, given a rectangle, a plain grey backdrop with the arrow
// cursor (or, with a frame named, a host of that size and frame). Prints the handle,
// then serves messages until closed or the time is up.
int Host(int argc, char** argv)
{
    DWORD seconds = argc > 2 ? DWORD(std::strtoul(argv[2], nullptr, 0)) : 60;
    bool backdrop = argc >= 7;
    int x = backdrop ? std::atoi(argv[3]) : 100, y = backdrop ? std::atoi(argv[4]) : 100;
    int width = backdrop ? std::atoi(argv[5]) : 320, height = backdrop ? std::atoi(argv[6]) : 240;
    DWORD frame = backdrop ? HostStyle(argc >= 8 ? argv[7] : nullptr) : WS_OVERLAPPEDWINDOW;
    if (frame == 0) return Usage();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"CosmaraTestHost";
    if (!RegisterClassW(&windowClass)) {
        std::fputs("RegisterClass failed\n", stderr);
        return 1;
    }
    DWORD style = frame | WS_VISIBLE;
    HWND host = CreateWindowExW(0, windowClass.lpszClassName, L"Preview host", style, x, y, width, height, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (!host) {
        std::fputs("CreateWindow failed\n", stderr);
        return 1;
    }
    std::puts(Handle(host).c_str());
    std::fflush(stdout);
    if (!SetTimer(host, 1, seconds * 1000, nullptr)) {
        std::fputs("SetTimer failed\n", stderr);
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == host) {
            (void)DestroyWindow(host);
            continue;
        }
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

struct MessageArgs {
    HWND Window;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

MessageArgs ParseMessage(int argc, char** argv)
{
    return {ParseHandle(argv[2]), UINT(std::strtoul(argv[3], nullptr, 0)),
            WPARAM(argc > 4 ? std::strtoull(argv[4], nullptr, 0) : 0),
            LPARAM(argc > 5 ? std::strtoll(argv[5], nullptr, 0) : 0)};
}

// Any message, posted: the sender does not wait for the window to handle it.
int Post(int argc, char** argv)
{
    if (argc < 4) return Usage();
    MessageArgs m = ParseMessage(argc, argv);
    if (!PostMessageW(m.Window, m.Msg, m.WParam, m.LParam)) {
        std::fprintf(stderr, "PostMessage failed (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

// Any message, sent: prints the window's answer once it has handled it. A window whose
// program ends while handling it gives no answer and fails.
int Send(int argc, char** argv)
{
    if (argc < 4) return Usage();
    MessageArgs m = ParseMessage(argc, argv);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(m.Window, m.Msg, m.WParam, m.LParam, SMTO_NORMAL, 5000, &result)) {
        std::fprintf(stderr, "SendMessage failed (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(result));
    return 0;
}

// Where a window lies in its parent's client area (the screen for a top-level window),
// with its outer and client sizes.
int Placement(int argc, char** argv)
{
    if (argc < 3) return Usage();
    HWND window = ParseHandle(argv[2]);
    RECT rect{};
    RECT client{};
    if (!GetWindowRect(window, &rect) || !GetClientRect(window, &client)) {
        std::puts("null");
        return 1;
    }
    HWND parent = GetAncestor(window, GA_PARENT);
    POINT topLeft = {rect.left, rect.top};
    if (!ScreenToClient(parent, &topLeft)) {
        std::puts("null");
        return 1;
    }
    std::printf("{\"parent\": %s, \"left\": %ld, \"top\": %ld, \"size\": [%ld, %ld], \"client\": [%ld, %ld]}\n",
                Handle(parent).c_str(), topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top,
                client.right, client.bottom);
    return 0;
}

// Save faults, the soak's GDI count, and pressing the buttons of message boxes.
namespace reliability {

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> found;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Clicks the control with the given text inside a window (a message box, a dialog).
// Posted, not sent: the click may open a modal box, which would hold a sender up.
int Press(int argc, char** argv)
{
    if (argc < 4) return Usage();
    const std::wstring text = Wide(argv[3]);
    for (HWND child : Descendants(ParseHandle(argv[2]))) {
        if (TextOf(child) != text) continue;
        if (!PostMessageW(child, BM_CLICK, 0, 0)) {
            std::fprintf(stderr, "PostMessage BM_CLICK failed (error %lu)\n", GetLastError());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "no control with the text %s\n", argv[3]);
    return 1;
}

// Holds a file open with no sharing, as another program may, until the time is up or
// the driver is killed. Prints "locked" once it holds the file.
int Lock(int argc, char** argv)
{
    if (argc < 3) return Usage();
    DWORD seconds = argc > 3 ? DWORD(std::strtoul(argv[3], nullptr, 0)) : 60;
    HANDLE file = CreateFileW(Wide(argv[2]).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s (error %lu)\n", argv[2], GetLastError());
        return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    Sleep(seconds * 1000);
    (void)CloseHandle(file);
    return 0;
}

// One entry of the GDI handle table that Windows, and Wine, map into every process at
// PEB + 0xF8 (64-bit layout). A free entry has type 0.
struct GdiHandleEntry {
    uint64_t Object;
    uint32_t Owner;
    uint16_t Unique;
    uint8_t Type;
    uint8_t Flags;
    uint64_t UserPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "the table's entries are 24 bytes");
constexpr size_t GdiTableEntries = 0x10000;
constexpr size_t PebGdiSharedHandleTable = 0xF8;

struct OwnedHandle {
    HANDLE Handle;
    explicit OwnedHandle(HANDLE handle) : Handle(handle) {}
    ~OwnedHandle()
    {
        if (Handle) (void)CloseHandle(Handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
};

// GetGuiResources is a stub in Wine, so the live entries of the process's table are
// counted instead. Only for 64-bit processes: a WOW64 process has another layout.
bool CountGdiObjects(HANDLE process, size_t& count, std::string& error)
{
    BOOL wow64 = FALSE;
    if (IsWow64Process(process, &wow64) && wow64) {
        error = "not a 64-bit process";
        return false;
    }
    using QueryProcess = LONG(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) {
        error = "NtQueryInformationProcess failed";
        return false;
    }
    uint64_t table = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + PebGdiSharedHandleTable,
                           &table, sizeof table, nullptr) ||
        table == 0) {
        error = "no GDI handle table in the PEB";
        return false;
    }
    static std::vector<GdiHandleEntry> entries(GdiTableEntries);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(table)), entries.data(),
                           entries.size() * sizeof(GdiHandleEntry), nullptr)) {
        error = "cannot read the GDI handle table (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    count = 0;
    for (const GdiHandleEntry& entry : entries)
        if (entry.Type != 0) ++count;
    return true;
}

// GDI objects and memory of a running 64-bit process, by its Windows process id.
int Gdi(int argc, char** argv)
{
    if (argc < 3) return Usage();
    OwnedHandle process{
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(std::strtoul(argv[2], nullptr, 0)))};
    if (!process.Handle) {
        std::fprintf(stderr, "cannot open process %s (error %lu)\n", argv[2], GetLastError());
        return 1;
    }
    size_t count = 0;
    std::string error;
    if (!CountGdiObjects(process.Handle, count, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    // Only informative next to the count; zeros when Wine cannot tell.
    (void)GetProcessMemoryInfo(process.Handle, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    std::printf("{\"gdi\": %zu, \"workingSet\": %zu, \"private\": %zu}\n", count, size_t(memory.WorkingSetSize),
                size_t(memory.PrivateUsage));
    return 0;
}

// The child side of gdi-check: after each signal from the parent it takes one step (warm
// up, make the brushes, delete them) and answers.
int GdiHold(int argc, char** argv)
{
    if (argc < 5) return Usage();
    HANDLE step = ParseHandle(argv[2]), done = ParseHandle(argv[3]);
    size_t count = std::strtoul(argv[4], nullptr, 0);
    // The first GDI calls of a process make lasting objects of their own.
    (void)DeleteObject(CreateSolidBrush(RGB(1, 2, 3)));
    std::vector<HBRUSH> brushes;
    if (!SetEvent(done) || WaitForSingleObject(step, 30000) != WAIT_OBJECT_0) return 1;
    for (size_t i = 0; i < count; ++i) brushes.push_back(CreateSolidBrush(RGB(i & 0xFF, (i >> 8) & 0xFF, 7)));
    if (!SetEvent(done) || WaitForSingleObject(step, 30000) != WAIT_OBJECT_0) return 1;
    for (HBRUSH brush : brushes) (void)DeleteObject(brush);
    if (!SetEvent(done) || WaitForSingleObject(step, 30000) != WAIT_OBJECT_0) return 1;
    return 0;
}

// Proves the count on a known process: a child of ours makes N brushes and deletes them
// again, and the count read from outside must follow exactly.
int GdiCheck(int argc, char** argv)
{
    size_t made = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : 100;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    OwnedHandle step{CreateEventW(&inherit, FALSE, FALSE, nullptr)};
    OwnedHandle done{CreateEventW(&inherit, FALSE, FALSE, nullptr)};
    if (!step.Handle || !done.Handle) {
        std::fputs("CreateEvent failed\n", stderr);
        return 1;
    }
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) {
        std::fputs("GetModuleFileName failed\n", stderr);
        return 1;
    }
    std::wstring command = L"\"" + std::wstring(self) + L"\" gdi-hold " +
                           std::to_wstring(reinterpret_cast<uintptr_t>(step.Handle)) + L" " +
                           std::to_wstring(reinterpret_cast<uintptr_t>(done.Handle)) + L" " + std::to_wstring(made);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        std::fprintf(stderr, "CreateProcess failed (error %lu)\n", GetLastError());
        return 1;
    }
    OwnedHandle process{child.hProcess};
    OwnedHandle thread{child.hThread};
    size_t counts[3] = {};
    for (size_t& count : counts) {
        std::string error;
        if (WaitForSingleObject(done.Handle, 30000) != WAIT_OBJECT_0) {
            std::fputs("the child did not answer\n", stderr);
            (void)TerminateProcess(process.Handle, 1);
            return 1;
        }
        bool counted = CountGdiObjects(process.Handle, count, error);
        (void)SetEvent(step.Handle);
        if (!counted) {
            std::fprintf(stderr, "%s\n", error.c_str());
            (void)TerminateProcess(process.Handle, 1);
            return 1;
        }
    }
    (void)WaitForSingleObject(process.Handle, 30000);
    bool follows = counts[1] == counts[0] + made && counts[2] == counts[0];
    std::printf("{\"before\": %zu, \"made\": %zu, \"deleted\": %zu, \"follows\": %s}\n", counts[0], counts[1],
                counts[2], follows ? "true" : "false");
    return follows ? 0 : 1;
}

} // namespace reliability

// What the settings-dialog scenarios look at: a caption from the moment the window
// exists, the state of a control, where the keyboard focus is.
namespace dialog {

// Every caption a window of the classes shows from the moment it exists, each change
// once, until `duration` ms after it appeared. Prints "ready" first, so the program can
// be started after the watch has begun and no early caption is missed. A caption is
// asked for with a sent message, which the window's thread answers before it handles
// any timer message: the caption it had before its first tick cannot slip by.
int Captions(int argc, char** argv)
{
    if (argc < 4) return Usage();
    std::vector<std::wstring> classes = SplitClasses(argv[2]);
    DWORD duration = DWORD(std::strtoul(argv[3], nullptr, 0));
    DWORD timeout = argc > 4 ? DWORD(std::strtoul(argv[4], nullptr, 0)) : 20000;
    std::puts("ready");
    std::fflush(stdout);
    HWND window = nullptr;
    DWORD start = GetTickCount();
    while (!(window = FindTopLevel(classes))) {
        if (GetTickCount() - start >= timeout) {
            std::puts("null");
            return 1;
        }
        Sleep(1);
    }
    std::vector<std::wstring> seen;
    DWORD found = GetTickCount();
    while (GetTickCount() - found < duration && IsWindow(window)) {
        wchar_t text[256] = {};
        DWORD_PTR length = 0;
        if (SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &length) &&
            (seen.empty() || seen.back() != text))
            seen.push_back(text);
        Sleep(2);
    }
    std::string json = "[";
    for (const std::wstring& caption : seen) json += (json.size() > 1 ? ", " : "") + Quoted(caption);
    std::puts((json + "]").c_str());
    return 0;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 5000, &result)) return -1;
    return LRESULT(result);
}

// The state of a check box, button, speed button or track bar of another process.
int Control(int argc, char** argv)
{
    if (argc < 3) return Usage();
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) {
        std::puts("null");
        return 1;
    }
    std::wstring name = ClassOf(window);
    std::string json = "{\"class\": " + Quoted(name);
    json += ", \"text\": " + Quoted(TextOf(window));
    json += std::string(", \"enabled\": ") + (IsWindowEnabled(window) ? "true" : "false");
    if (lstrcmpiW(name.c_str(), L"Button") == 0 || name == L"TSpeedButton")
        json += std::string(", \"checked\": ") + (Ask(window, BM_GETCHECK) == BST_CHECKED ? "true" : "false");
    if (lstrcmpiW(name.c_str(), TRACKBAR_CLASSW) == 0) {
        json += ", \"position\": " + std::to_string(Ask(window, TBM_GETPOS));
        json += ", \"min\": " + std::to_string(Ask(window, TBM_GETRANGEMIN));
        json += ", \"max\": " + std::to_string(Ask(window, TBM_GETRANGEMAX));
        json += ", \"line\": " + std::to_string(Ask(window, TBM_GETLINESIZE));
        json += ", \"page\": " + std::to_string(Ask(window, TBM_GETPAGESIZE));
        json += ", \"tics\": " + std::to_string(Ask(window, TBM_GETNUMTICS));
    }
    std::puts((json + "}").c_str());
    return 0;
}

// The window with the keyboard focus and the active window, of the foreground thread.
int Focus()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(0, &info)) {
        std::fputs("GetGUIThreadInfo failed\n", stderr);
        return 1;
    }
    std::printf("{\"focus\": %s, \"focusClass\": %s, \"focusText\": %s, \"active\": %s}\n",
                Handle(info.hwndFocus).c_str(), Quoted(ClassOf(info.hwndFocus)).c_str(),
                Quoted(TextOf(info.hwndFocus)).c_str(), Handle(info.hwndActive).c_str());
    return 0;
}

} // namespace dialog

namespace {

// Every command: its name, its arguments as the usage text shows them, and
// what runs it.
struct Command {
    const char* Name;
    const char* Arguments;
    int (*Run)(int argc, char** argv);
};

const Command Commands[] = {
    {"find", "CLASS[,CLASS...] [timeout-ms] [visible]", Find},
    {"gone", "CLASS[,CLASS...] [timeout-ms]", Gone},
    {"windows", "", [](int, char**) { return Windows(); }},
    {"children", "HWND", Children},
    {"screen", "[x y width height] [bmp-file]", Screen},
    {"flag", "[off|on]", Flag},
    {"cursor", "", [](int, char**) { return Cursor(); }},
    {"close", "HWND", Close},
    {"key", "HWND VK", Key},
    {"sync", "HWND", Sync},
    {"string", "FILE ID", String},
    {"manifest", "FILE", Manifest},
    {"press", "WINDOW TEXT", reliability::Press},
    {"lock", "FILE [seconds]", reliability::Lock},
    {"gdi", "PID", reliability::Gdi},
    {"gdi-check", "[count]", reliability::GdiCheck},
    {"gdi-hold", "STEP DONE COUNT (the child of gdi-check)", reliability::GdiHold},
    {"host", "[seconds [x y width height [popup|bordered|framed]]]", Host},
    {"post", "HWND MSG [WPARAM [LPARAM]]", Post},
    {"send", "HWND MSG [WPARAM [LPARAM]]", Send},
    {"placement", "HWND", Placement},
    {"captions", "CLASS[,CLASS...] duration-ms [timeout-ms]", dialog::Captions},
    {"control", "HWND", dialog::Control},
    {"focus", "", [](int, char**) { return dialog::Focus(); }},
    {"monitors", "", [](int, char**) { return Monitors(); }},
    {"displaychange", "milliseconds", DisplayChange},
    {"codepages", "", [](int, char**) { return CodePages(); }},
};

int Usage()
{
    const char* lead = "usage: driver ";
    for (const Command& command : Commands) {
        std::fprintf(stderr, "%s%s%s%s\n", lead, command.Name, *command.Arguments ? " " : "", command.Arguments);
        lead = "       driver ";
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    const std::string name = argv[1];
    for (const Command& command : Commands)
        if (name == command.Name) return command.Run(argc, argv);
    return Usage();
}
