/*
 * Checks how command-line arguments become options and settings for the star field. Two tables
 * drive ParseOptions: one lists argument lists with the complete result expected, the other lists
 * arguments that must be refused with the exact message. Further tests tie the parser to its
 * neighbours: its star-count refusal must match the text TCosmara throws, the usage text must
 * mention the listed options, and parsed settings must reach a TCosmara without the settings file
 * playing a part.
 */
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestDir.h"
#include "engine/TCosmara.h"
#include "graphics/Image.h"
#include "linux/Options.h"

namespace {
// A row states the whole expected result, not just what its arguments change, so a switch that
// disturbs an unrelated option fails too.
struct Accepted {
    std::vector<std::string> Args;
    TTarget Target;
    // Compared only when Target is WindowId; the 0 in other rows is a filler.
    unsigned long WindowId;
    int32_t Delay;
    int32_t Stars;
    bool Colored;
    bool Rotating;
    bool Fps;
    bool Shm;
    bool Help;
};

const TTarget Own = TTarget::OwnWindow, Root = TTarget::Root, Id = TTarget::WindowId;

// The first row, with no arguments, fixes the defaults that the other rows build on. Where options
// contradict each other the last one wins: "--root", "--window" ends as Own. Window ids may be
// hexadecimal, so "0X1F" gives 1 * 16 + 15 = 31, while leading zeros in a star count stay decimal:
// "007" gives 7.
const Accepted kAccepted[] = {
    {{}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--root"}, Root, 0, 40000, 5000, true, true, false, true, false},
    {{"-root"}, Root, 0, 40000, 5000, true, true, false, true, false},
    {{"--root", "--window"}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--window-id", "0x2a00007"}, Id, 0x2a00007, 40000, 5000, true, true, false, true, false},
    {{"-window-id", "0X1F"}, Id, 31, 40000, 5000, true, true, false, true, false},
    {{"--window-id=4194311"}, Id, 4194311, 40000, 5000, true, true, false, true, false},
    {{"--window-id", "0xffffffff"}, Id, 0xffffffffUL, 40000, 5000, true, true, false, true, false},
    {{"--delay", "0"}, Own, 0, 0, 5000, true, true, false, true, false},
    {{"-delay", "10000000"}, Own, 0, 10000000, 5000, true, true, false, true, false},
    {{"--delay=20000", "-stars=10"}, Own, 0, 20000, 10, true, true, false, true, false},
    {{"--stars", "0"}, Own, 0, 40000, 0, true, true, false, true, false},
    {{"--stars", "1000000"}, Own, 0, 40000, 1000000, true, true, false, true, false},
    {{"--stars", "007"}, Own, 0, 40000, 7, true, true, false, true, false},
    {{"--no-color"}, Own, 0, 40000, 5000, false, true, false, true, false},
    {{"-no-color", "-color"}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--color", "--no-color"}, Own, 0, 40000, 5000, false, true, false, true, false},
    {{"-no-rotate"}, Own, 0, 40000, 5000, true, false, false, true, false},
    {{"--no-rotate", "--rotate"}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--fps"}, Own, 0, 40000, 5000, true, true, true, true, false},
    {{"-fps", "-no-fps"}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--no-shm"}, Own, 0, 40000, 5000, true, true, false, false, false},
    {{"-no-shm", "-shm"}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--help"}, Own, 0, 40000, 5000, true, true, false, true, true},
    {{"-help", "--stars", "3"}, Own, 0, 40000, 3, true, true, false, true, true},
    // What the daemon runs for a user who moved every control.
    {{"-root", "-delay", "25000", "-stars", "10000", "-no-color", "-no-rotate", "-fps"},
     Root, 0, 25000, 10000, false, false, true, true, false},
};

// Brackets keep the argument boundaries visible in a failure trace: {"--delay", ""} becomes
// "[--delay][]", and the space in " 5" can be seen.
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}
} // namespace

TEST(Options, AcceptedCommandLines)
{
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(Joined(c.Args));
        const TOptions o = ParseOptions(c.Args);
        EXPECT_EQ(o.Target, c.Target);
        // For the other targets the id has no expected value, so the parser is free to leave
        // anything there.
        if (c.Target == TTarget::WindowId) {
            EXPECT_EQ(o.WindowId, c.WindowId);
        }
        EXPECT_EQ(o.DelayMicroseconds, c.Delay);
        EXPECT_EQ(o.Settings.StarCount, c.Stars);
        EXPECT_EQ(o.Settings.Colored, c.Colored);
        EXPECT_EQ(o.Settings.Rotating, c.Rotating);
        EXPECT_EQ(o.ShowFps, c.Fps);
        EXPECT_EQ(o.UseShm, c.Shm);
        EXPECT_EQ(o.Help, c.Help);
    }
}

TEST(Options, RefusedCommandLinesSayWhyInOneLine)
{
    struct Refused {
        std::vector<std::string> Args;
        std::string Reason;
    };
    // The cases sit on the edges of what is accepted. 10000001 is one past the longest delay, and
    // 0x100000000 is one past the largest id in the accepted table. 4294967296 is 2^32, which
    // would wrap to a valid 0 if cut to 32 bits, so the message must quote it in full. In "--stars
    // 10 20" the 10 is consumed as the value and the 20 is left over.
    const Refused cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-r"}, "unknown option \"-r\""},
        {{"---root"}, "unknown option \"---root\""},
        {{"root"}, "unexpected argument \"root\""},
        {{"-"}, "unexpected argument \"-\""},
        {{"--stars", "10", "20"}, "unexpected argument \"20\""},
        {{"--delay"}, "option \"--delay\" needs a value"},
        {{"-stars"}, "option \"-stars\" needs a value"},
        {{"--window-id"}, "option \"--window-id\" needs a value"},
        {{"--fps=1"}, "option \"--fps=1\" takes no value"},
        {{"--root=yes"}, "option \"--root=yes\" takes no value"},
        {{"--delay", "-1"}, "delay \"-1\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", "10000001"}, "delay \"10000001\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", "4x"}, "delay \"4x\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", ""}, "delay \"\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", "0x10"}, "delay \"0x10\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", " 5"}, "delay \" 5\" must be a number of microseconds from 0 to 10000000"},
        {{"--stars", "12abc"}, "stars \"12abc\" is not a number"},
        {{"--stars", "99999999999999999999"}, "stars \"99999999999999999999\" is not a number"},
        {{"--stars", "+5"}, "stars \"+5\" is not a number"},
        {{"--stars", "1000001"}, "Cannot show 1000001 stars: the number must be from 0 to 1000000"},
        {{"--stars=-1"}, "Cannot show -1 stars: the number must be from 0 to 1000000"},
        {{"--stars", "4294967296"}, "Cannot show 4294967296 stars: the number must be from 0 to 1000000"},
        {{"--window-id", "0"}, "window id \"0\" is not a window number"},
        {{"--window-id", "0x"}, "window id \"0x\" is not a window number"},
        {{"--window-id", "0xg1"}, "window id \"0xg1\" is not a window number"},
        {{"--window-id", "-5"}, "window id \"-5\" is not a window number"},
        {{"--window-id", "0x100000000"}, "window id \"0x100000000\" is not a window number"},
        // A later good option does not excuse an earlier bad one.
        {{"--stars", "x", "--help"}, "stars \"x\" is not a number"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        try {
            // Returning at all is the failure, so the result is dropped. ADD_FAILURE does not stop
            // the test, and the remaining cases still run.
            ParseOptions(c.Args);
            ADD_FAILURE() << "accepted";
        } catch (const EOptionError& e) {
            EXPECT_EQ(std::string(e.what()), c.Reason);
            // Checked apart from the wording, so a message that changes and also gains a line
            // break is reported for both.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

// The command line refuses a count with the very words the star field uses
// when it is handed one (from a damaged settings file on Windows).
TEST(Options, StarCountErrorIsTheStarFieldsOwn)
{
    // The values lie just below the range, just above it and at the lowest int32_t. All three fit
    // int32_t, so the cast below hands the field the same number that the command line gets as
    // text.
    for (long long count : {-1LL, (long long)TCosmara::MaxStars + 1, (long long)INT32_MIN}) {
        SCOPED_TRACE(count);
        // Stays empty unless the constructor throws; the parser's message is then compared with
        // whatever was caught here.
        std::string fromStarField;
        try {
            TImage image;
            image.SetBounds(0, 0, 64, 48);
            TSettings settings;
            settings.StarCount = int32_t(count);
            TCosmara sky(&image, settings);
            ADD_FAILURE() << "the star field took the count";
        } catch (const std::length_error& e) {
            fromStarField = e.what();
        }
        try {
            // The value is a separate argument here, so "-1" after "--stars" must be read as its
            // value and not as an unknown option.
            ParseOptions({"--stars", std::to_string(count)});
            ADD_FAILURE() << "the command line took the count";
        } catch (const EOptionError& e) {
            EXPECT_EQ(std::string(e.what()), fromStarField);
        }
    }
}

TEST(Options, UsageNamesEveryOption)
{
    const std::string usage = UsageText();
    // A plain substring search; the option is streamed into the failure because the loop sets no
    // trace.
    for (const char* option : {"--root", "--window-id", "--window", "--delay", "--stars", "--color", "--no-color",
                               "--rotate", "--no-rotate", "--fps", "--shm", "--no-shm", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The Linux program hands the star field its settings: a settings file in
// the current directory is neither read nor written.
class SettingsFromCommandLine : public TestDir {};

TEST_F(SettingsFromCommandLine, NeitherReadsNorWritesTheSettingsFile)
{
    // The file exists before the field is made, and its bytes are kept for the comparison after
    // drawing.
    const std::vector<unsigned char> saved = {0, 0, 0x0A, 0, 0, 0};
    WriteBytes("Cosmara.ini", saved);
    TImage image;
    image.SetBounds(0, 0, 320, 200);
    // Both values differ from the defaults of 5000 stars and rotation on, so the checks below show
    // that the parsed settings arrived. Colour is not mentioned and must stay on.
    const TOptions options = ParseOptions({"--stars", "123", "--no-rotate"});
    TCosmara sky(&image, options.Settings);
    EXPECT_TRUE(sky.IsColored());
    EXPECT_FALSE(sky.IsRotating());
    EXPECT_EQ(sky.StarCount(), 123);
    // The flags are held per star as well as by the field, so both places are checked.
    for (const auto& star : sky.GetStars()) {
        EXPECT_TRUE(star.IsColored());
        EXPECT_FALSE(star.IsRotating());
    }
    // Resizing and drawing come before the comparison, so a write made by either would be noticed
    // too.
    sky.Resize();
    sky.DrawFrame();
    EXPECT_EQ(ReadBytes("Cosmara.ini"), saved);

    // The second half covers a missing file: constructing a field must not create one, and default
    // settings give the same 5000 stars as an empty command line.
    std::filesystem::remove("Cosmara.ini");
    TCosmara fresh(&image, TSettings{});
    EXPECT_EQ(fresh.StarCount(), 5000);
    EXPECT_FALSE(std::filesystem::exists("Cosmara.ini"));
}
