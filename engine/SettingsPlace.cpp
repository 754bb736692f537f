/*
 * Picks the settings file's path in two steps: SettingsPlace gathers the folders from the system,
 * and SettingsPlaceFor decides from those values alone.
 */
#include "engine/SettingsPlace.h"

#include "framework/system/Paths.h"

const wchar_t* const SettingsFileName = L"Cosmara.ini";
const wchar_t* const SettingsFolderName = L"Cosmara XE";

bool IsSystemFolder(const std::wstring& dir, const std::vector<std::wstring>& systemFolders)
{
    for (const std::wstring& folder : systemFolders) {
        if (SamePath(dir, folder)) return true;
    }
    return false;
}

TSettingsPlace SettingsPlaceFor(const std::wstring& currentDir, const std::vector<std::wstring>& systemFolders,
                                const std::wstring& userFolder)
{
    // The plain name, resolved at each access, where nothing speaks against it.
    if (userFolder.empty() || !IsSystemFolder(currentDir, systemFolders)) return {SettingsFileName, L"", L""};

    std::wstring folder = userFolder;
    // back() needs a non-empty string, which the early return above ensures; a root such as "D:\"
    // keeps its single separator.
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    folder += SettingsFolderName;
    // "D:\Data" gives "D:\Data\Cosmara XE\Cosmara.ini"; the bare fallback name still resolves
    // against the current directory.
    return {folder + L'\\' + SettingsFileName, SettingsFileName, folder};
}

TSettingsPlace SettingsPlace()
{
    const std::vector<std::wstring> folders = SystemFolders();
    // With no system folders nothing can match, so the directory is not asked for and the plain
    // name results.
    const std::wstring dir = folders.empty() ? std::wstring() : CurrentDir();
    // The user's folder is asked for only where it is used.
    const std::wstring user = IsSystemFolder(dir, folders) ? RoamingAppDataFolder() : std::wstring();
    return SettingsPlaceFor(dir, folders, user);
}
