// The Wayland program's command line: the saver's rules (engine/SaverRules.h)
// as its defaults and bounds, the option table's words for what it refuses,
// and a manual page that describes exactly its table.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ManualPage.h"

#include "engine/SaverRules.h"
#include "wayland/Options.h"

namespace {
// Brackets keep the argument boundaries visible: {"--delay", "-1"} becomes [--delay][-1], while
// one argument "--delay -1" would read [--delay -1]. An empty list gives an empty text.
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}

// Turns a parse into text that a test can compare. The parser comes as a plain function pointer,
// so it must have an overload taking the arguments alone; a default second argument would not fit
// this type. An exception other than EOptionError passes through and fails the calling test.
std::string Refusal(TWaylandOptions (*parse)(const std::vector<std::string>&), const std::vector<std::string>& args)
{
    try {
        // The parsed options are dropped: only whether the call throws matters here.
        parse(args);
    } catch (const EOptionError& e) {
        return e.what();
    }
    // Reached only when nothing was thrown. The word matches none of the expected reasons, so a
    // command line wrongly let through shows up as a plain mismatch.
    return "accepted";
}

} // namespace

TEST(WaylandOptions, CoversEveryOutputUnlessAskedForAWindow)
{
    // With no arguments each field shows its default; an idle time of 0 means no wait for idle was
    // asked for.
    const TWaylandOptions plain = ParseWaylandOptions({});
    EXPECT_EQ(plain.Target, TTarget::Root);
    EXPECT_EQ(plain.DelayMicroseconds, FramePeriodMicroseconds);
    EXPECT_EQ(plain.Settings.StarCount, DefaultStarCount);
    EXPECT_EQ(plain.Settings.Colored, DefaultColored);
    EXPECT_EQ(plain.Settings.Rotating, DefaultRotating);
    EXPECT_FALSE(plain.ShowFps);
    EXPECT_EQ(plain.IdleSeconds, 0);
    // These two lines cover both spellings, two dashes with a separate value and one dash with
    // "=". The 1 is also the lowest idle time accepted.
    EXPECT_EQ(ParseWaylandOptions({"--idle", "300"}).IdleSeconds, 300);
    EXPECT_EQ(ParseWaylandOptions({"-idle=1"}).IdleSeconds, 1);
    const TWaylandOptions o =
        ParseWaylandOptions({"-window", "--delay=20000", "--stars", "17", "--no-color", "-no-rotate", "--fps"});
    EXPECT_EQ(o.Target, TTarget::OwnWindow);
    EXPECT_EQ(o.DelayMicroseconds, 20000);
    EXPECT_EQ(o.Settings.StarCount, 17);
    EXPECT_FALSE(o.Settings.Colored);
    EXPECT_FALSE(o.Settings.Rotating);
    EXPECT_TRUE(o.ShowFps);
    // Help comes back as a flag in the result and not as an exception, so the caller decides what
    // to print.
    EXPECT_TRUE(ParseWaylandOptions({"-h"}).Help);
}

// Each refusal in the option table's words, a count in the saver's own.
TEST(WaylandOptions, RefusesWithTheReason)
{
    // Each pair holds the arguments and the whole message, compared for equality, so any rewording
    // must be made here too. A bad value is quoted alone ("-1"), but a switch given a value is
    // quoted as typed ("--fps=1"). The limits are probed one step outside, as with 0 and 86401 for
    // idle. 9223372036854775808 is one more than a signed 64-bit integer holds.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"root"}, "unexpected argument \"root\""},
        {{"--delay"}, "option \"--delay\" needs a value"},
        {{"--delay", "-1"}, "delay \"-1\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", "10000001"}, "delay \"10000001\" must be a number of microseconds from 0 to 10000000"},
        {{"--stars", "12abc"}, CannotShowStars("12abc")},
        {{"--stars", "1000001"}, CannotShowStars("1000001")},
        {{"--stars=-1"}, CannotShowStars("-1")},
        {{"--fps=1"}, "option \"--fps=1\" takes no value"},
        {{"--window=yes"}, "option \"--window=yes\" takes no value"},
        {{"--no-window"}, "unknown option \"--no-window\""},
        {{"--idle", "0"}, "idle \"0\" must be a number from 1 to 86400"},
        {{"--idle", "86401"}, "idle \"86401\" must be a number from 1 to 86400"},
        {{"--idle", "5m"}, "idle \"5m\" is not a number"},
        {{"--idle"}, "option \"--idle\" needs a value"},
        // A number past what any integer holds is still a number out of range,
        // for every numeric option.
        {{"--idle", "99999999999999999999"}, "idle \"99999999999999999999\" must be a number from 1 to 86400"},
        {{"--idle", "-99999999999999999999"}, "idle \"-99999999999999999999\" must be a number from 1 to 86400"},
        {{"--idle=9223372036854775808"}, "idle \"9223372036854775808\" must be a number from 1 to 86400"},
        {{"--delay", "99999999999999999999"},
         "delay \"99999999999999999999\" must be a number of microseconds from 0 to 10000000"},
        {{"--delay", "-99999999999999999999"},
         "delay \"-99999999999999999999\" must be a number of microseconds from 0 to 10000000"},
        {{"--stars", "99999999999999999999"}, CannotShowStars("99999999999999999999")},
    };
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(Joined(args));
        EXPECT_EQ(Refusal(ParseWaylandOptions, args), reason);
    }
    // What only X11 has is unknown here.
    for (const char* x11 : {"--root", "--window-id", "--shm", "--no-shm"})
        EXPECT_EQ(Refusal(ParseWaylandOptions, {x11}), "unknown option \"" + std::string(x11) + "\"");
}

// The saver's settings have the rule book's bounds and defaults, and the
// usage shows each entry's line.
TEST(WaylandOptions, SettingsFollowTheRuleBook)
{
    std::map<std::string, const TOptionInfo*> entries;
    for (const TOptionInfo& entry : WaylandOptionTable()) entries[entry.Name] = &entry;
    // The assertion must come before the lookup: operator[] on a missing name would insert a null
    // pointer, which the next line would dereference.
    ASSERT_EQ(entries.count("stars"), 1u);
    EXPECT_EQ(entries["stars"]->Min, MinStars);
    EXPECT_EQ(entries["stars"]->Max, MaxStars);
    EXPECT_EQ(entries["stars"]->Default, DefaultStarCount);
    ASSERT_EQ(entries.count("color"), 1u);
    // The table keeps a switch's default as a number, so the bool is compared as 1 or 0.
    EXPECT_EQ(entries["color"]->Default, DefaultColored ? 1 : 0);
    ASSERT_EQ(entries.count("rotate"), 1u);
    EXPECT_EQ(entries["rotate"]->Default, DefaultRotating ? 1 : 0);
    ASSERT_EQ(entries.count("delay"), 1u);
    EXPECT_EQ(entries["delay"]->Default, FramePeriodMicroseconds);
    const std::string usage = WaylandUsageText();
    // rfind with position 0 can match only at the very start, so this checks how the text begins.
    EXPECT_EQ(usage.rfind("Usage: cosmara-wayland [options]\n", 0), 0u);
    for (const TOptionInfo& entry : WaylandOptionTable()) EXPECT_NE(usage.find(UsageLine(entry)), std::string::npos);
    // Built from the constants, so a changed bound or default must reach the usage text without an
    // edit here.
    const std::string stars = std::to_string(MinStars) + " to " + std::to_string(MaxStars);
    EXPECT_NE(usage.find("number of stars, " + stars + " (default " + std::to_string(DefaultStarCount) + ")"),
              std::string::npos);
}

// The manual page's OPTIONS names exactly the table's options, each with its
// bounds and default.
TEST(WaylandOptions, ManualPageDescribesExactlyTheTablesOptions)
{
    std::ifstream file(std::string(COSMARA_SOURCE_DIR) + "/wayland/cosmara-wayland.6");
    // Stops here if the page can't be opened, so that a wrong path isn't reported as undescribed
    // options.
    ASSERT_TRUE(file.good());
    std::ostringstream whole;
    whole << file.rdbuf();
    ExpectPageDescribesExactly(whole.str(), WaylandOptionTable());
}
