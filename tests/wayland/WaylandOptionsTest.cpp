// The Wayland program's command line: the X11 hack's options where they make
// sense, with the very same bounds, defaults and words, and a manual page that
// describes exactly its table.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ManualPage.h"

#include "x11/Options.h"
#include "wayland/Options.h"

namespace {
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}

std::string Refusal(TWaylandOptions (*parse)(const std::vector<std::string>&), const std::vector<std::string>& args)
{
    try {
        parse(args);
    } catch (const EOptionError& e) {
        return e.what();
    }
    return "accepted";
}

TWaylandOptions ParseX11(const std::vector<std::string>& args)
{
    const TX11Options o = ParseX11Options(args);
    TWaylandOptions w;
    static_cast<TDriverOptions&>(w) = o;
    w.Settings = o.Settings;
    return w;
}
} // namespace

TEST(WaylandOptions, CoversEveryOutputUnlessAskedForAWindow)
{
    const TWaylandOptions plain = ParseWaylandOptions({});
    EXPECT_EQ(plain.Target, TTarget::Root);
    EXPECT_EQ(plain.DelayMicroseconds, 40000);
    EXPECT_EQ(plain.Settings.StarCount, 5000);
    EXPECT_TRUE(plain.Settings.Colored);
    EXPECT_TRUE(plain.Settings.Rotating);
    EXPECT_FALSE(plain.ShowFps);
    const TWaylandOptions o =
        ParseWaylandOptions({"-window", "--delay=20000", "--stars", "17", "--no-color", "-no-rotate", "--fps"});
    EXPECT_EQ(o.Target, TTarget::OwnWindow);
    EXPECT_EQ(o.DelayMicroseconds, 20000);
    EXPECT_EQ(o.Settings.StarCount, 17);
    EXPECT_FALSE(o.Settings.Colored);
    EXPECT_FALSE(o.Settings.Rotating);
    EXPECT_TRUE(o.ShowFps);
    EXPECT_TRUE(ParseWaylandOptions({"-h"}).Help);
}

// A command line both programs take is refused by both in the same words.
TEST(WaylandOptions, RefusesAsTheX11HackDoes)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"root"},
        {"--delay"},
        {"--delay", "-1"},
        {"--delay", "10000001"},
        {"--stars", "12abc"},
        {"--stars", "1000001"},
        {"--stars=-1"},
        {"--fps=1"},
        {"--window=yes"},
        {"--no-window"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const std::string reason = Refusal(ParseWaylandOptions, args);
        EXPECT_NE(reason, "accepted");
        EXPECT_EQ(reason, Refusal(ParseX11, args));
    }
    // What only X11 has is unknown here.
    for (const char* x11 : {"--root", "--window-id", "--shm", "--no-shm"})
        EXPECT_EQ(Refusal(ParseWaylandOptions, {x11}), "unknown option \"" + std::string(x11) + "\"");
}

// An option of both tables has the same bounds, default and settings
// control in both.
TEST(WaylandOptions, SharedOptionsAreTheX11HacksOwn)
{
    std::map<std::string, const TOptionInfo*> x11;
    for (const TOptionInfo& entry : X11OptionTable()) x11[entry.Name] = &entry;
    for (const TOptionInfo& entry : WaylandOptionTable()) {
        SCOPED_TRACE(entry.Name);
        ASSERT_EQ(x11.count(entry.Name), 1u);
        const TOptionInfo& other = *x11[entry.Name];
        EXPECT_EQ(entry.Value, other.Value);
        EXPECT_EQ(entry.Min, other.Min);
        EXPECT_EQ(entry.Max, other.Max);
        EXPECT_EQ(entry.Default, other.Default);
        EXPECT_EQ(entry.Negation == nullptr, other.Negation == nullptr);
    }
    const std::string usage = WaylandUsageText();
    EXPECT_EQ(usage.rfind("Usage: cosmara-wayland [options]\n", 0), 0u);
    for (const TOptionInfo& entry : WaylandOptionTable()) EXPECT_NE(usage.find(UsageLine(entry)), std::string::npos);
}

// The manual page's OPTIONS names exactly the table's options, each with its
// bounds and default.
TEST(WaylandOptions, ManualPageDescribesExactlyTheTablesOptions)
{
    std::ifstream file(std::string(COSMARA_SOURCE_DIR) + "/wayland/cosmara-wayland.6");
    ASSERT_TRUE(file.good());
    std::ostringstream whole;
    whole << file.rdbuf();
    ExpectPageDescribesExactly(whole.str(), WaylandOptionTable());
}
