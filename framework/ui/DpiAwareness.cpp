#include "framework/ui/DpiAwareness.h"

#include "framework/system/Win32.h"

namespace {

// Not in the headers for the Windows version the program is built for: each
// call is looked up at run time, since older systems lack them.
using SetContextProc = BOOL(WINAPI*)(HANDLE);
using SetAwarenessProc = HRESULT(WINAPI*)(int);
using SetAwareProc = BOOL(WINAPI*)();
const HANDLE PerMonitorAwareV2 = reinterpret_cast<HANDLE>(LONG_PTR(-4));
constexpr int ProcessPerMonitorDpiAware = 2;

template <class T>
T Lookup(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

void AskForPerMonitorDpiAwareness()
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // Windows 10 1703 on: per monitor, with the non-client area and child
    // windows scaled by the system as well.
    if (auto setContext = Lookup<SetContextProc>(user32, "SetProcessDpiAwarenessContext"))
        if (setContext(PerMonitorAwareV2)) return;
    // Windows 8.1 on. Nothing else loads the library; it is left loaded for
    // the life of the process, like the setting it makes.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll"))
        if (auto setAwareness = Lookup<SetAwarenessProc>(shcore, "SetProcessDpiAwareness"))
            if (SUCCEEDED(setAwareness(ProcessPerMonitorDpiAware))) return;
    // Vista on: the system's density, which is the monitor's own on a
    // system with one monitor.
    if (auto setAware = Lookup<SetAwareProc>(user32, "SetProcessDPIAware")) (void)setAware();
}
