#include "framework/system/Win32.h"
#include <shlobj.h>

#include "framework/system/Paths.h"

namespace {

// A path from one of the calls that take a buffer and answer with the length
// they need when it is too short, or 0 on failure.
template <typename Call>
std::wstring Ask(Call call)
{
    std::wstring text(MAX_PATH, L'\0');
    UINT got = call(&text[0], UINT(text.size()));
    if (got >= text.size()) {
        text.resize(got);
        got = call(&text[0], UINT(text.size()));
    }
    if (got == 0 || got >= text.size()) return std::wstring();
    text.resize(got);
    return text;
}

// "C:\PROGRA~1" and "C:\Program Files" are one folder: the long form is the
// one the system's own folders are given in.
std::wstring LongForm(const std::wstring& path)
{
    const std::wstring text =
        Ask([&](wchar_t* buffer, UINT size) { return UINT(GetLongPathNameW(path.c_str(), buffer, size)); });
    return text.empty() ? path : text;
}

} // namespace

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring CurrentDir()
{
    return LongForm(Ask([](wchar_t* buffer, UINT size) { return UINT(GetCurrentDirectoryW(size, buffer)); }));
}

std::vector<std::wstring> SystemFolders()
{
    std::vector<std::wstring> folders;
    for (const std::wstring& folder : {Ask(GetWindowsDirectoryW), Ask(GetSystemDirectoryW),
                                       // Fails on 32-bit Windows, which has no such folder.
                                       Ask(GetSystemWow64DirectoryW)}) {
        if (!folder.empty()) folders.push_back(LongForm(folder));
    }
    return folders;
}

std::wstring RoamingAppDataFolder()
{
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path))) folder = path;
    // Freed whether the call succeeded or not, as its documentation asks.
    CoTaskMemFree(path);
    return folder;
}

bool CreateDir(const std::wstring& name) { return CreateDirectoryW(name.c_str(), nullptr) != 0; }
