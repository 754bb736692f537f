#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/system/Exceptions.h"
#include "framework/system/Paths.h"

namespace {

// Windows' table upper-cases every letter that has a capital; here those
// of ASCII and of most of Latin-1 do, which is all the native tests compare.
wchar_t Upper(wchar_t c)
{
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return wchar_t(c - 0x20);
    return c;
}

} // namespace

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

std::wstring CurrentDir()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? FromUtf8(buffer) : std::wstring();
}

// A native program has no system folders to keep its files out of, nor an
// application-data folder: its settings stay where it runs.
std::vector<std::wstring> SystemFolders() { return {}; }

std::wstring RoamingAppDataFolder() { return std::wstring(); }

bool CreateDir(const std::wstring& name) { return mkdir(ToUtf8(name).c_str(), 0777) == 0; }
