// The Wayland saver's settings: the command line over the user's settings
// file over the defaults, and an --idle saver's watch of the file, which
// sees a change however the file is written and leaves a bad file alone.
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hack/UserSettings.h"
#include "wayland/Options.h"
#include "wayland/SettingsFile.h"

namespace {
struct TExpected {
    int Stars;
    bool Colored;
    bool Rotating;
    int IdleSeconds;
};


std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}
} // namespace

TEST(SettingsPrecedence, TheCommandLineWinsOverTheFileAndTheFileOverTheDefaults)
{
    const TUserSettings defaults;
    const TUserSettings file = TUserSettings{false, false, 40, 7};
    const int fileIdle = 7 * 60;
    const int defaultIdle = DefaultIdleMinutes * 60;
    const struct {
        TUserSettings File;
        std::vector<std::string> Args;
        TExpected Expected;
    } cases[] = {
        {defaults, {}, {DefaultStarCount, DefaultColored, DefaultRotating, 0}},
        {file, {}, {40, false, false, 0}},
        // The file's delay counts only where the saver waits for idle.
        {file, {"--when-idle"}, {40, false, false, fileIdle}},
        {defaults, {"--when-idle"}, {DefaultStarCount, DefaultColored, DefaultRotating, defaultIdle}},
        {file, {"--idle", "30"}, {40, false, false, 30}},
        {file, {"--when-idle", "--idle", "30"}, {40, false, false, 30}},
        {file, {"--idle", "30", "--when-idle"}, {40, false, false, 30}},
        {file, {"--stars", "900"}, {900, false, false, 0}},
        {file, {"--color", "--rotate"}, {40, true, true, 0}},
        {TUserSettings{true, true, 40, 7}, {"--no-color"}, {40, false, true, 0}},
        {TUserSettings{true, true, 40, 7}, {"--no-rotate", "--stars=0"}, {0, true, false, 0}},
        {defaults, {"--stars", "12", "--no-color"}, {12, false, DefaultRotating, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.Args) + " over stars=" + std::to_string(c.File.StarCount));
        const TWaylandOptions o = ParseWaylandOptions(c.Args, c.File);
        EXPECT_EQ(o.Settings.StarCount, c.Expected.Stars);
        EXPECT_EQ(o.Settings.Colored, c.Expected.Colored);
        EXPECT_EQ(o.Settings.Rotating, c.Expected.Rotating);
        EXPECT_EQ(o.IdleSeconds, c.Expected.IdleSeconds);
    }
    // What the file does not hold stays the command line's or the default.
    const TWaylandOptions o = ParseWaylandOptions({"--delay", "20000", "--window"}, file);
    EXPECT_EQ(o.DelayMicroseconds, 20000);
    EXPECT_EQ(o.Target, TTarget::OwnWindow);
    EXPECT_EQ(ParseWaylandOptions({}, file).DelayMicroseconds, FramePeriodMicroseconds);
}

namespace {
class SettingsWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/cosmara-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Root = pattern;
        Folder = Root + "/cosmara";
        Path = Folder + "/settings";
    }
    void TearDown() override { (void)!system(("rm -rf '" + Root + "'").c_str()); }

    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::trunc) << text;
    }
    static std::string Text(const std::string& path)
    {
        std::ifstream file(path);
        std::ostringstream all;
        all << file.rdbuf();
        return all.str();
    }
    // Whether the watch's descriptor says something happened, within a second.
    static bool Woken(const TSettingsFile& file)
    {
        pollfd wait = {file.Fd(), POLLIN, 0};
        return poll(&wait, 1, 1000) == 1;
    }

    std::unique_ptr<TSettingsFile> Watch(std::vector<std::string> args = {"--when-idle"})
    {
        return std::make_unique<TSettingsFile>(args, Path, true,
                                               [this](const std::string& line) { Said.push_back(line); });
    }

    std::string Root, Folder, Path;
    std::vector<std::string> Said;
};
} // namespace

TEST_F(SettingsWatch, SeesAFileWrittenInPlaceOrByRenameAndAFolderMadeLater)
{
    // No folder yet: the defaults, and nothing said.
    auto file = Watch();
    ASSERT_GE(file->Fd(), 0);
    EXPECT_EQ(file->Options().Settings.StarCount, DefaultStarCount);
    EXPECT_EQ(file->Options().IdleSeconds, DefaultIdleMinutes * 60);

    ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
    ASSERT_TRUE(Woken(*file));
    file->Changed();
    Write(Path, "stars=40\nidle-minutes=2\n");
    ASSERT_TRUE(Woken(*file));
    EXPECT_EQ(file->Changed(), 120);
    EXPECT_EQ(file->Options().Settings.StarCount, 40);

    // As the settings window writes it: a new file renamed over the old one.
    Write(Folder + "/settings.new", "stars=77\ncolored=false\nidle-minutes=3\n");
    ASSERT_EQ(rename((Folder + "/settings.new").c_str(), Path.c_str()), 0);
    ASSERT_TRUE(Woken(*file));
    EXPECT_EQ(file->Changed(), 180);
    EXPECT_EQ(file->Options().Settings.StarCount, 77);
    EXPECT_FALSE(file->Options().Settings.Colored);

    // The showing under way keeps its settings until the next one.
    EXPECT_EQ(file->Shown().StarCount, DefaultStarCount);
    file->Showing();
    EXPECT_EQ(file->Shown().StarCount, 77);

    // The file gone: the defaults again.
    ASSERT_EQ(unlink(Path.c_str()), 0);
    ASSERT_TRUE(Woken(*file));
    EXPECT_EQ(file->Changed(), DefaultIdleMinutes * 60);
    EXPECT_TRUE(Said.empty());
}

TEST_F(SettingsWatch, ABadFileGivesOneLineAndTheDefaultsAndIsLeftAlone)
{
    ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
    const std::string bad = "stars=40\nstars=50\n";
    Write(Path, bad);
    auto file = Watch({"--when-idle", "--no-rotate"});
    ASSERT_EQ(Said.size(), 1u);
    EXPECT_EQ(Said[0], ReadUserSettings(Path).Problem + "; the defaults are used");
    EXPECT_EQ(file->Options().Settings.StarCount, DefaultStarCount);
    // The command line still counts.
    EXPECT_FALSE(file->Options().Settings.Rotating);
    EXPECT_EQ(Text(Path), bad);

    // Written again, as bad as before: nothing more said; made good: taken.
    Write(Path, bad);
    ASSERT_TRUE(Woken(*file));
    file->Changed();
    EXPECT_EQ(Said.size(), 1u);
    Write(Path, "stars=50\n");
    ASSERT_TRUE(Woken(*file));
    file->Changed();
    EXPECT_EQ(file->Options().Settings.StarCount, 50);
    EXPECT_EQ(Said.size(), 1u);
}

TEST_F(SettingsWatch, AFolderReplacedIsWatchedAnew)
{
    ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
    auto file = Watch();
    ASSERT_EQ(rename(Folder.c_str(), (Root + "/old").c_str()), 0);
    ASSERT_TRUE(Woken(*file));
    file->Changed();
    const std::string fresh = Root + "/fresh";
    ASSERT_EQ(mkdir(fresh.c_str(), 0700), 0);
    Write(fresh + "/settings", "stars=33\n");
    ASSERT_EQ(rename(fresh.c_str(), Folder.c_str()), 0);
    ASSERT_TRUE(Woken(*file));
    file->Changed();
    EXPECT_EQ(file->Options().Settings.StarCount, 33);
    // A change in the old folder, now elsewhere, is not the file's.
    Write(Root + "/old/settings", "stars=99\n");
    Write(Path, "stars=34\n");
    ASSERT_TRUE(Woken(*file));
    file->Changed();
    EXPECT_EQ(file->Options().Settings.StarCount, 34);
}
