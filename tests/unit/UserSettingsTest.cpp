/*
 * Checks the settings from text to disk: where the file lives, how text is parsed and written
 * back, and what reading and saving do when the file system refuses. The parsing tests are tables
 * run through ParseUserSettings alone; the file tests use a fixture with a private folder, save
 * known settings first where old content matters, and then compare the returned message, the
 * file's bytes and the folder's listing. An empty message means success throughout. Failures come
 * either from substituted system calls or from real permissions and misplaced files.
 */
#include "hack/UserSettings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestDir.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened reads as empty text, so comparing with known non-empty content also
// shows that the file still exists.
std::string ReadText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every file in the folder, so that a test sees a temporary one left behind.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// An empty or relative first argument counts as unset, and the path falls back to .config under
// the home folder: "relative/cfg" with "/home/u" gives "/home/u/.config/cosmara/settings".
TEST(UserSettingsPath, FollowsXdgConfigHomeOnlyWhenAbsolute)
{
    struct Case {
        const char* Xdg;
        const char* Home;
        const char* Path;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/cosmara/settings"},
        {nullptr, "/home/u", "/home/u/.config/cosmara/settings"},
        {"", "/home/u", "/home/u/.config/cosmara/settings"},
        {"relative/cfg", "/home/u", "/home/u/.config/cosmara/settings"},
    };
    // A null char pointer must not be streamed, hence the substitute text for the unset case.
    for (const Case& c : cases) EXPECT_EQ(UserSettingsPathFor(c.Xdg, c.Home), c.Path) << (c.Xdg ? c.Xdg : "(unset)");
}

TEST(UserSettingsParse, GoodFilesGiveTheirValuesAndDefaultsForTheRest)
{
    const TUserSettings defaults;
    struct Case {
        const char* Text;
        TUserSettings Expected;
    };
    // The values stand in the order colored, rotating, stars, idle-minutes. A key absent from the
    // text keeps its default of true, true, 5000 or 5, so "stars=3" expects {true, true, 3, 5}.
    const Case cases[] = {
        {"", defaults},
        {"# only a comment\n\n", defaults},
        {"colored=false\nrotating=false\nstars=10\nidle-minutes=1\n", TUserSettings{false, false, 10, 1}},
        {"  stars = 250  \r\n", TUserSettings{true, true, 250, 5}},
        {"stars=0", TUserSettings{true, true, 0, 5}},
        // Outside the slider, inside the rule book: kept as it is.
        {"stars=1000000\n", TUserSettings{true, true, 1000000, 5}},
        {"stars=3\n", TUserSettings{true, true, 3, 5}},
        {"stars=007\n", TUserSettings{true, true, 7, 5}},
        {"idle-minutes=1440\n", TUserSettings{true, true, 5000, 1440}},
        {"rotating=false\n#colored=false\n", TUserSettings{true, false, 5000, 5}},
    };
    for (const Case& c : cases) {
        const TUserSettingsReading r = ParseUserSettings(c.Text);
        EXPECT_EQ(r.Problem, "") << c.Text;
        EXPECT_TRUE(r.Settings == c.Expected) << c.Text;
    }
}

TEST(UserSettingsParse, BadFilesGiveTheDefaultsAndNameTheLine)
{
    struct Case {
        const char* Text;
        const char* Problem;
    };
    const Case cases[] = {
        {"stars=1000001\n", "line 1 (\"stars=1000001\"): Cannot show 1000001 stars: the number must be from 0 to 1000000"},
        {"colored=false\nstars=-5\n", "line 2 (\"stars=-5\"): Cannot show -5 stars: the number must be from 0 to 1000000"},
        {"stars=many\n", "line 1 (\"stars=many\"): Cannot show many stars: the number must be from 0 to 1000000"},
        {"stars=\n", "line 1 (\"stars=\"): Cannot show  stars: the number must be from 0 to 1000000"},
        {"colored=yes\n", "line 1 (\"colored=yes\"): colored must be true or false"},
        {"rotating=1\n", "line 1 (\"rotating=1\"): rotating must be true or false"},
        {"idle-minutes=0\n", "line 1 (\"idle-minutes=0\"): idle-minutes must be a whole number from 1 to 1440"},
        {"idle-minutes=1441\n", "line 1 (\"idle-minutes=1441\"): idle-minutes must be a whole number from 1 to 1440"},
        {"idle-minutes=5m\n", "line 1 (\"idle-minutes=5m\"): idle-minutes must be a whole number from 1 to 1440"},
        {"\n\nstar=10\n",
         "line 3 (\"star=10\"): \"star\" is no setting (there are colored, rotating, stars and idle-minutes)"},
        {"stars 10\n", "line 1 (\"stars 10\") is no \"key=value\" setting"},
        {"stars=10\nstars=20\n", "line 2 (\"stars=20\"): \"stars\" is set a second time"},
    };
    for (const Case& c : cases) {
        const TUserSettingsReading r = ParseUserSettings(c.Text);
        EXPECT_EQ(r.Problem, c.Problem) << c.Text;
        // One bad line discards the good ones as well: in "colored=false\nstars=-5" the valid
        // first line has no effect, and colored comes back as true.
        EXPECT_TRUE(r.Settings == TUserSettings()) << c.Text;
    }
}

TEST(UserSettingsText, ReadsBackAsWritten)
{
    // Besides the defaults, the two ends of each numeric range: 1000000 and 0 stars, 1440 minutes
    // and 1.
    for (const TUserSettings& s : {TUserSettings(), TUserSettings{false, true, 1000000, 1440}, TUserSettings{true, false, 0, 1}}) {
        const TUserSettingsReading r = ParseUserSettings(UserSettingsText(s));
        EXPECT_EQ(r.Problem, "");
        EXPECT_TRUE(r.Settings == s);
    }
    // The newlines on both sides require the setting to fill a line of its own, with something
    // before it.
    EXPECT_NE(UserSettingsText(TUserSettings()).find("\nstars=5000\n"), std::string::npos);
}

class UserSettingsFile : public TestDir {
protected:
    // SetUp makes only FDir, so both folders below it are missing until a test or the writer
    // creates them.
    std::string Path() const { return (FDir / "config" / "cosmara" / "settings").string(); }
};

TEST_F(UserSettingsFile, MissingFileIsAFirstRunNotAProblem)
{
    const TUserSettingsReading r = ReadUserSettings(Path());
    EXPECT_FALSE(r.Found);
    EXPECT_EQ(r.Problem, "");
    EXPECT_TRUE(r.Settings == TUserSettings());
}

TEST_F(UserSettingsFile, WritingMakesTheFoldersAndReadsBack)
{
    const TUserSettings s = TUserSettings{false, false, 42, 7};
    ASSERT_EQ(WriteUserSettings(Path(), s), "");
    const TUserSettingsReading r = ReadUserSettings(Path());
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Problem, "");
    EXPECT_TRUE(r.Settings == s);
    // Nothing but the settings may remain, so a temporary file left after a successful save fails
    // here.
    EXPECT_EQ(FilesIn(FDir / "config" / "cosmara"), std::vector<std::string>{"settings"});
    // Exactly rw-r--r--. The mask drops the set-id and sticky bits from the comparison.
    EXPECT_EQ(fs::status(Path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(UserSettingsFile, BadFileNamesItselfAndIsLeftAsItIs)
{
    fs::create_directories(FDir / "config" / "cosmara");
    WriteText(Path(), "stars=lots\n");
    const TUserSettingsReading r = ReadUserSettings(Path());
    EXPECT_TRUE(r.Found);
    // The reader puts the path in front of the parser's own message, which otherwise stays the
    // same.
    EXPECT_EQ(r.Problem, "The settings file \"" + Path() +
                             "\", line 1 (\"stars=lots\"): Cannot show lots stars: the number must be from 0 to 1000000");
    EXPECT_EQ(ReadText(Path()), "stars=lots\n");
}

TEST_F(UserSettingsFile, OverlargeOrUnreadableFileIsAProblem)
{
    fs::create_directories(Path());  // a folder where the file should be
    TUserSettingsReading r = ReadUserSettings(Path());
    // Found is true even though nothing could be read: something occupies the path, so this is not
    // a first run.
    EXPECT_TRUE(r.Found);
    // rfind from position 0 tests for a prefix; the system's reason after it is left open.
    EXPECT_EQ(r.Problem.rfind("Cannot read the settings file \"" + Path() + "\": ", 0), 0u) << r.Problem;
    fs::remove(Path());
    // 70 KiB of '#' would parse as one long comment, so only the size can make this a problem.
    WriteText(Path(), std::string(70 * 1024, '#'));
    r = ReadUserSettings(Path());
    EXPECT_EQ(r.Problem, "The settings file \"" + Path() + "\" is no settings file: it is larger than 64 KiB");
}

// A failing call of the writer's, as a full disk, a failing flush or a
// failing rename shows it: the old file stays whole and nothing else is left.
TEST_F(UserSettingsFile, FailedWriteKeepsTheOldFileWhole)
{
    // These values differ from the ones each failing save tries to write, so even a partial
    // overwrite would change the text compared below.
    ASSERT_EQ(WriteUserSettings(Path(), TUserSettings{false, true, 77, 3}), "");
    const std::string before = ReadText(Path());

    struct Case {
        const char* Name;
        TFileCalls Calls;
        const char* Error;
    };
    const TFileCalls& sys = SystemFileCalls();
    // Half the text goes out, then the disk is full.
    static int calls = 0;
    // The first call really writes size / 2 bytes and reports that short count; the writer has to
    // come back for the rest and then meets the error. The counter is static, so the lambda can
    // use it without a capture.
    auto halfThenFull = [](int fd, const void* data, size_t size) -> long {
        if (calls++ == 0) return long(::write(fd, data, size / 2));
        errno = ENOSPC;
        return -1;
    };
    // The saved message ends with the system's words for errno, so each substitute sets it before
    // returning -1.
    auto syncFails = [](int) -> int {
        errno = EIO;
        return -1;
    };
    auto renameFails = [](const char*, const char*) -> int {
        errno = EXDEV;
        return -1;
    };
    // Each case replaces one call and keeps the other two real, so the failure comes at a known
    // stage. The expected words are the C library's texts for ENOSPC, EIO and EXDEV.
    const Case cases[] = {
        {"full disk", {halfThenFull, sys.Sync, sys.Rename}, "No space left on device"},
        {"flush", {sys.Write, syncFails, sys.Rename}, "Input/output error"},
        {"rename", {sys.Write, sys.Sync, renameFails}, "Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        calls = 0;
        EXPECT_EQ(WriteUserSettings(Path(), TUserSettings{true, false, 9, 9}, c.Calls),
                  "Cannot save the settings in \"" + Path() + "\": " + c.Error)
            << c.Name;
        EXPECT_EQ(ReadText(Path()), before) << c.Name;
        EXPECT_EQ(FilesIn(FDir / "config" / "cosmara"), std::vector<std::string>{"settings"}) << c.Name;
    }
}

// The writer's answer, given by a process that root's right to write
// anywhere does not cover: as root, a child that has become "nobody".
std::string WriteAsOrdinaryUser(const std::string& path, const TUserSettings& settings)
{
    // Without root's rights the permission bits already apply, and no child is needed.
    if (geteuid() != 0) return WriteUserSettings(path, settings);
    int ends[2];
    if (pipe(ends) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string answer = "could not become nobody";
        // The group has to change first: once the user id is given up, the process may no longer
        // change its group.
        if (setgid(65534) == 0 && setuid(65534) == 0) answer = WriteUserSettings(path, settings);
        (void)!write(ends[1], answer.data(), answer.size());
        // _exit skips the exit handlers and buffered output inherited from the parent, so the
        // child does not act as a second test run.
        _exit(0);
    }
    // While the parent holds a writing end open, read never reports the end of the pipe and the
    // loop below would hang.
    close(ends[1]);
    std::string answer;
    char block[512];
    // The answer may arrive in pieces; read returns 0 once the child has exited and its end is
    // closed.
    for (ssize_t got; (got = read(ends[0], block, sizeof block)) > 0;) answer.append(block, size_t(got));
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return answer;
}

TEST_F(UserSettingsFile, UnwritableFolderIsAClearErrorAndLosesNothing)
{
    ASSERT_EQ(WriteUserSettings(Path(), TUserSettings{false, false, 123, 2}), "");
    const std::string before = ReadText(Path());
    const fs::path folder = FDir / "config" / "cosmara";
    if (geteuid() == 0) {
        // The child becomes the folder's owner, so the owner bits set next are the ones that
        // decide for it.
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    }
    // Read and enter, but no write: existing files can be reached, while none can be created,
    // renamed or removed in the folder.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(FDir, fs::perms::all);  // the child may reach the folder
    EXPECT_EQ(WriteAsOrdinaryUser(Path(), TUserSettings()),
              "Cannot save the settings in \"" + Path() + "\": Permission denied");
    // Write permission is needed again so that TearDown can delete the folder's contents when not
    // running as root.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ReadText(Path()), before);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"settings"});
}

TEST_F(UserSettingsFile, FileInTheFoldersPlaceIsAClearErrorAndLosesNothing)
{
    fs::create_directories(FDir / "config");
    WriteText((FDir / "config" / "cosmara").string(), "not a folder");
    // A plain file stands where a folder is needed, so the save has to report that and not clear
    // the way itself.
    EXPECT_EQ(WriteUserSettings(Path(), TUserSettings()),
              "Cannot save the settings in \"" + Path() + "\": Not a directory");
    EXPECT_EQ(ReadText((FDir / "config" / "cosmara").string()), "not a folder");
}
