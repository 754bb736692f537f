/*
 * Checks which settings file a process gets, in steps from spelling to choice. NormalisedPath
 * brings a path to one spelling, SamePath compares two paths, SettingsPlaceFor picks a place from
 * folders handed to it, and SettingsPlace picks one from what the system answers. The first three
 * run on tables of literal strings with no platform condition, so the Windows rules are checked on
 * other systems too. The Folders tests work in a real directory, because they depend on the
 * current directory and make files there.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/unit/TestDir.h"
#include "engine/SettingsPlace.h"
#include "framework/system/Exceptions.h"
#include "framework/system/Paths.h"

// A trailing backslash goes except on a root: "C:\" and "\\srv\sh\" keep theirs, since "C:" alone
// means the current directory of that drive. In "sub\..\..\dir\" the first ".." takes "sub" and
// the second finds nothing left, so it stays and the result is "..\dir"; directly below "C:\" it
// would be dropped. The untouched form needs backslashes: "//?/C:/Windows/System32" still gets its
// slashes turned.
TEST(NormalisedPath, FollowsWindowsRules)
{
    const struct {
        const wchar_t* path;
        const wchar_t* normal;
    } cases[] = {
        {L"C:\\Windows\\System32", L"C:\\Windows\\System32"},
        {L"C:\\Windows\\System32\\", L"C:\\Windows\\System32"},
        {L"C:\\Windows\\System32\\\\\\", L"C:\\Windows\\System32"},
        {L"C:/Windows/System32/", L"C:\\Windows\\System32"},
        {L"C:\\Windows\\\\System32", L"C:\\Windows\\System32"},
        {L"C:\\Windows\\.\\System32\\.", L"C:\\Windows\\System32"},
        {L"C:\\Windows\\Temp\\..\\System32", L"C:\\Windows\\System32"},
        {L"C:\\Windows\\System32\\..", L"C:\\Windows"},
        {L"C:\\..\\..\\Windows", L"C:\\Windows"},                  // nothing above a root
        {L"C:\\Windows\\System32. . .", L"C:\\Windows\\System32"}, // trailing dots and blanks
        {L"\\\\?\\C:\\Windows\\System32\\", L"C:\\Windows\\System32"},
        {L"\\\\?\\UNC\\server\\share\\dir\\", L"\\\\server\\share\\dir"},
        {L"\\\\?\\unc\\srv\\sh\\Windows", L"\\\\srv\\sh\\Windows"}, // "UNC" in any case
        {L"\\\\?\\UNC\\srv\\sh\\", L"\\\\srv\\sh\\"},
        // "\\?\" hands the rest over untouched: its steps, dots and slashes stay.
        {L"\\\\?\\C:\\Windows\\System32\\..", L"C:\\Windows\\System32\\.."},
        {L"\\\\?\\C:\\Windows\\.\\System32", L"C:\\Windows\\.\\System32"},
        {L"\\\\?\\C:\\Windows\\System32.", L"C:\\Windows\\System32."},
        {L"\\\\?\\C:\\Windows/System32", L"C:\\Windows/System32"},
        {L"\\\\?\\C:\\", L"C:\\"},
        // A device path is read as any other; a drive or a share as the device
        // is that drive or share.
        {L"\\\\.\\UNC\\srv\\sh\\Windows", L"\\\\srv\\sh\\Windows"},
        {L"\\\\.\\unc\\srv\\sh\\dir\\..", L"\\\\srv\\sh\\"},
        {L"\\\\.\\C:\\Windows\\Temp\\..\\System32.\\", L"C:\\Windows\\System32"},
        {L"//?/C:/Windows/System32", L"C:\\Windows\\System32"},
        {L"\\\\.\\pipe\\x\\.\\y", L"\\\\.\\pipe\\x\\y"},
        {L"\\\\server\\share\\dir\\..\\..", L"\\\\server\\share\\"}, // the share is the root
        {L"C:\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"\\Windows\\", L"\\Windows"},
        {L"sub\\..\\..\\dir\\", L"..\\dir"}, // relative paths keep what they cannot take
        {L"", L""},
    };
    // Many rows expect the same result, so the input is added to tell which one failed.
    for (const auto& c : cases) EXPECT_EQ(NormalisedPath(c.path), c.normal) << ToUtf8(c.path);
}

TEST(SamePath, ComparesAsWindowsDoes)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"C:\\Windows\\System32", L"c:\\windows\\system32", true},
        {L"C:\\WINDOWS\\SYSTEM32\\", L"C:\\Windows\\System32", true},
        {L"c:/windows/syswow64/", L"C:\\Windows\\SysWOW64", true},
        {L"C:\\Windows\\System32\\..\\SysWOW64", L"C:\\Windows\\SysWOW64", true},
        {L"\\\\?\\C:\\Windows", L"C:\\Windows\\", true},
        {L"\\\\?\\unc\\srv\\sh\\Windows", L"\\\\srv\\sh\\windows", true},
        {L"\\\\.\\UNC\\srv\\sh\\Windows", L"\\\\?\\UNC\\srv\\sh\\Windows", true},
        {L"//?/C:/Windows/System32", L"C:\\Windows\\System32", true},
        {L"\\\\?\\C:\\Windows\\System32\\..", L"C:\\Windows", false},
        {L"\\\\?\\C:\\Windows.", L"C:\\Windows", false},
        {L"C:\\Windows\\\u00C4", L"C:\\WINDOWS\\\u00E4", true},
        {L"C:\\Windows\\System32\\drivers", L"C:\\Windows\\System32", false},
        {L"C:\\Windows\\System", L"C:\\Windows\\System32", false},
        {L"D:\\Windows\\System32", L"C:\\Windows\\System32", false},
        {L"C:\\Windows\\System32x", L"C:\\Windows\\System32", false},
        {L"C:\\Windows\\Sys tem32", L"C:\\Windows\\System32", false},
    };
    for (const auto& c : cases) {
        // Both orders are tried, so that normalising or case folding applied to one argument alone
        // would show.
        EXPECT_EQ(SamePath(c.a, c.b), c.same) << ToUtf8(c.a) << " | " << ToUtf8(c.b);
        EXPECT_EQ(SamePath(c.b, c.a), c.same) << ToUtf8(c.b) << " | " << ToUtf8(c.a);
    }
}

// In a system folder File is the full path under the user's folder, Folder the directory holding
// it, and Fallback the bare name, which means the file in the current directory. Elsewhere File is
// that bare name and the other two are empty. The whole path must match:
// "C:\Windows\System32\drivers" lies below a listed folder and still counts as elsewhere.
TEST(SettingsPlace, TheUsersFileOnlyWhereTheProgramRunsInASystemFolder)
{
    const std::vector<std::wstring> system = {L"C:\\Windows", L"C:\\Windows\\system32", L"C:\\Windows\\SysWOW64"};
    const std::wstring user = L"C:\\Users\\ann\\AppData\\Roaming";
    // One separator follows the user's folder, also in the row that gives this folder with a
    // trailing backslash.
    const std::wstring file = user + L"\\Cosmara XE\\Cosmara.ini";
    const std::wstring folder = user + L"\\Cosmara XE";
    const struct {
        const wchar_t* currentDir;
        std::vector<std::wstring> system;
        std::wstring user;
        TSettingsPlace place;
    } cases[] = {
        {L"C:\\Windows\\System32", system, user, {file, L"Cosmara.ini", folder}},
        {L"c:\\windows\\system32\\", system, user, {file, L"Cosmara.ini", folder}},
        {L"C:\\WINDOWS", system, user, {file, L"Cosmara.ini", folder}},
        {L"C:\\Windows\\SysWOW64", system, user, {file, L"Cosmara.ini", folder}},
        {L"C:\\Windows\\Temp\\..\\SYSWOW64\\.", system, user, {file, L"Cosmara.ini", folder}},
        {L"C:\\Windows\\System32", system, user + L"\\", {file, L"Cosmara.ini", folder}},
        // Everywhere else the file in the current directory, as ever.
        {L"C:\\Windows\\System32\\drivers", system, user, {L"Cosmara.ini", L"", L""}},
        {L"C:\\", system, user, {L"Cosmara.ini", L"", L""}},
        {L"C:\\Users\\ann\\Desktop", system, user, {L"Cosmara.ini", L"", L""}},
        {L"D:\\Windows\\System32", system, user, {L"Cosmara.ini", L"", L""}},
        {L"\\\\server\\share\\Windows", system, user, {L"Cosmara.ini", L"", L""}},
        // No user folder to go to, or no system folders known (natively): as ever.
        {L"C:\\Windows\\System32", system, L"", {L"Cosmara.ini", L"", L""}},
        {L"C:\\Windows\\System32", {}, user, {L"Cosmara.ini", L"", L""}},
    };
    for (const auto& c : cases) {
        const TSettingsPlace place = SettingsPlaceFor(c.currentDir, c.system, c.user);
        EXPECT_EQ(place.File, c.place.File) << ToUtf8(c.currentDir);
        EXPECT_EQ(place.Fallback, c.place.Fallback) << ToUtf8(c.currentDir);
        EXPECT_EQ(place.Folder, c.place.Folder) << ToUtf8(c.currentDir);
    }
}

class Folders : public TestDir {};

TEST_F(Folders, TheSystemsAnswersDecideThePlaceOfThisProcess)
{
    // SamePath instead of plain equality, since the system may spell the directory differently, in
    // letter case for example.
    EXPECT_TRUE(SamePath(CurrentDir(), FDir.wstring()));
    const TSettingsPlace here = SettingsPlace();
    EXPECT_EQ(here.File, L"Cosmara.ini");
    EXPECT_EQ(here.Folder, L"");
#ifdef _WIN32
    // The Windows folder and System32 at least; the known folder is absolute.
    EXPECT_GE(SystemFolders().size(), 2u);
    const std::wstring user = RoamingAppDataFolder();
    // Even "C:\" has three characters; ASSERT ends the test here, before a shorter string is
    // indexed.
    ASSERT_GE(user.size(), 3u);
    EXPECT_EQ(user[1], L':');
    // EXPECT_GE above does not end the test, so at() is used: on a short list it throws instead of
    // reading past the end.
    std::filesystem::current_path(SystemFolders().at(1));
    const TSettingsPlace system = SettingsPlace();
    EXPECT_EQ(system.File, user + L"\\Cosmara XE\\Cosmara.ini");
    EXPECT_EQ(system.Fallback, L"Cosmara.ini");
#else
    EXPECT_TRUE(SystemFolders().empty());
    EXPECT_EQ(RoamingAppDataFolder(), L"");
#endif
}

// CreateDir returns true when it made the folder itself. A second call for the same name returns
// false although the folder is there, so a caller cannot read false as "no such folder".
TEST_F(Folders, CreateDirMakesOneFolderOnly)
{
    EXPECT_TRUE(CreateDir(L"made"));
    EXPECT_TRUE(std::filesystem::is_directory("made"));
    EXPECT_FALSE(CreateDir(L"made"));
    // The parent does not exist, and it is not made on the way.
    EXPECT_FALSE(CreateDir(L"missing/made"));
    WriteBytes("file", {1});
    EXPECT_FALSE(CreateDir(L"file"));
    EXPECT_EQ(ReadBytes("file"), std::vector<unsigned char>{1});
}
