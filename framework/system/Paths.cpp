#include "system/Paths.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool StartsWith(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, std::wstring(start).size(), start) == 0;
}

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

} // namespace

std::wstring NormalisedPath(const std::wstring& given)
{
    std::wstring path = given;
    // Paths in the "\\?\" form are taken as they are by Windows, apart from
    // the prefix itself.
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\"))
        path = path.substr(4);

    std::wstring root;
    size_t at = SplitRoot(path, root);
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
            else if (root.empty())
                names.push_back(name);
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        at = end + 1;
    }
    std::wstring result = root;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) result += L'\\';
        result += names[i];
    }
    return result;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return SameTextIgnoringCase(NormalisedPath(a), NormalisedPath(b));
}
