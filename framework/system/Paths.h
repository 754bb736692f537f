#pragma once
// Paths as Windows reads them, and the folders a program asks the system
// about: where it was started, the system's own, the user's.
#include <string>
#include <vector>

// The path Windows makes of `path` before it looks at a disk: either slash
// separates, repeated separators count once, "." and ".." steps are taken,
// trailing dots and blanks of a name are dropped, and nothing but a root ends
// in a separator. A "\\?\" path is taken as it is, without its prefix; a
// device path ("\\.\C:\", "\\.\UNC\server\share\") becomes the drive's or
// the share's own path.
std::wstring NormalisedPath(const std::wstring& path);
// Whether two paths name the same place as Windows compares them:
// normalised, and letters compared regardless of case.
bool SamePath(const std::wstring& a, const std::wstring& b);

// Texts compared letter for letter regardless of case, by the system's
// own upper-case table on Windows.
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b);

// The current directory.
std::wstring CurrentDir();
// The Windows folder and its system folders (on 64-bit Windows the 32-bit
// one too); none natively.
std::vector<std::wstring> SystemFolders();
// The user's roaming application-data folder; "" where there is none.
std::wstring RoamingAppDataFolder();
// Makes one folder; false when it could not be made (also when it exists).
bool CreateDir(const std::wstring& name);
