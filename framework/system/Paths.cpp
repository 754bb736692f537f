#include "framework/system/Paths.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDrive(const std::wstring& name) { return name.size() == 2 && name[1] == L':'; }

bool IsUnc(const std::wstring& name) { return SameTextIgnoringCase(name, L"UNC"); }

// Where the names start: after "C:\", "\\server\share\" or nothing for a
// relative path. The root comes back with backslashes.
size_t SplitRoot(const std::wstring& path, std::wstring& root)
{
    if (path.size() >= 2 && path[1] == L':') {
        root = path.substr(0, 2);
        if (path.size() >= 3 && IsSeparator(path[2])) {
            root += L'\\';
            return 3;
        }
        return 2;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // A share: its server and share names belong to the root.
        size_t at = 2;
        for (int names = 0; names < 2 && at < path.size(); ++names) {
            const size_t end = path.find_first_of(L"\\/", at);
            root += (names == 0 ? L"\\\\" : L"\\") + path.substr(at, end - at);
            at = end == std::wstring::npos ? path.size() : end + 1;
        }
        root += L'\\';
        return at;
    }
    if (!path.empty() && IsSeparator(path[0])) {
        root = L"\\";
        return 1;
    }
    return 0;
}

// The names from `at` on, with "." and ".." steps taken and trailing dots
// and blanks dropped. A ".." above a root goes; in a relative path it stays.
std::vector<std::wstring> Steps(const std::wstring& path, size_t at, bool rooted)
{
    std::vector<std::wstring> names;
    while (at <= path.size()) {
        size_t end = path.find_first_of(L"\\/", at);
        if (end == std::wstring::npos) end = path.size();
        std::wstring name = path.substr(at, end - at);
        if (name != L"." && name != L"..") {
            while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
        }
        if (name == L"..") {
            if (!names.empty() && names.back() != L"..")
                names.pop_back();
            else if (!rooted)
                names.push_back(name);
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    return names;
}

std::wstring Joined(std::wstring root, const std::vector<std::wstring>& names, size_t first = 0)
{
    for (size_t i = first; i < names.size(); ++i) {
        if (i > first) root += L'\\';
        root += names[i];
    }
    return root;
}

std::wstring PlainPath(const std::wstring& path)
{
    std::wstring root;
    const size_t at = SplitRoot(path, root);
    return Joined(root, Steps(path, at, !root.empty()));
}

// "\\?\" with backslashes hands the rest to the system untouched: only "\"
// separates, and "." and ".." steps and trailing dots stay names. "\\?\UNC\"
// (in any case) is the way to a share.
std::wstring VerbatimPath(std::wstring path)
{
    if (path.size() >= 4 && IsUnc(path.substr(0, 3)) && path[3] == L'\\') path = L"\\\\" + path.substr(4);
    std::wstring root;
    if (path.size() > SplitRoot(path, root) && path.back() == L'\\') path.pop_back();
    return path;
}

// "\\.\" (and "\\?\" written with any slash) names a device and is read as
// any other path, above its device prefix alone. A drive or "UNC" as the
// device names what "C:\" or "\\server\share\" names.
std::wstring DevicePath(const std::wstring& path)
{
    const std::vector<std::wstring> names = Steps(path, 4, true);
    if (!names.empty() && IsDrive(names[0])) return PlainPath(Joined(names[0] + L'\\', names, 1));
    if (names.size() >= 2 && IsUnc(names[0])) return PlainPath(Joined(L"\\\\", names, 1));
    return Joined(L"\\\\.\\", names);
}

} // namespace

std::wstring NormalisedPath(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0) return VerbatimPath(path.substr(4));
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
        IsSeparator(path[3]))
        return DevicePath(path);
    return PlainPath(path);
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return SameTextIgnoringCase(NormalisedPath(a), NormalisedPath(b));
}
