#pragma once
// Where the settings file of a process is.
//
// The file is "Cosmara.ini" in the current directory, except where that is
// the Windows folder or one of its system folders. Windows starts an
// installed saver there (its settings, its preview and its idle run), the
// saver is installed there too, and an ordinary user may not write there:
// the settings would never be saved. There the file is the user's own, in
// the roaming application-data folder; until that exists, the file an
// administrator may have saved in the system folder is read.
#include <string>
#include <vector>

// The name of the settings file, relative to the current directory.
extern const wchar_t* const SettingsFileName;
// The folder of the user's settings file inside the application-data folder.
extern const wchar_t* const SettingsFolderName;

struct TSettingsPlace {
    // Read when it exists, and written.
    std::wstring File;
    // Read instead when File does not exist; "" for none.
    std::wstring Fallback;
    // Made before File is written; "" for none.
    std::wstring Folder;
};

// Whether `dir` is one of `systemFolders`, as Windows compares paths.
bool IsSystemFolder(const std::wstring& dir, const std::vector<std::wstring>& systemFolders);
// The place for a process in `currentDir`, given the system's folders and
// the user's application-data folder ("" when there is none, which keeps
// the file in the current directory).
TSettingsPlace SettingsPlaceFor(const std::wstring& currentDir, const std::vector<std::wstring>& systemFolders,
                                const std::wstring& userFolder);
// The place for this process now, from what the system says.
TSettingsPlace SettingsPlace();
