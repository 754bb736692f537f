/*
 * Feeds argument lists to ParseX11Options and compares the structure it returns, or the text of
 * the EOptionError it throws, with expected outcomes. Later tests walk X11OptionTable() and hold
 * the parser, the usage text, the settings program's XML and the manual page to its entries, so
 * that none of them can drift from the table. The last test holds the same texts to the saver's
 * rule constants instead. Two tests also build a TCosmara, to compare its refusals and to show
 * that its settings come from the caller. The XML and the page are read under COSMARA_SOURCE_DIR,
 * so the source tree must be there at run time.
 */
#include <climits>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ManualPage.h"

#include "tests/unit/TestDir.h"
#include "engine/SaverRules.h"
#include "engine/TCosmara.h"
#include "framework/graphics/Image.h"
#include "x11/Options.h"

namespace {
// One command line and the options it must give. Rows fill the fields by position, so a bool put
// in the middle would silently shift those after it, and one left out at the end would read as
// false.
struct Accepted {
    std::vector<std::string> Args;
    TTarget Target;
    // 0 stands for no window given. It cannot be mistaken for a user's choice, since the parser
    // refuses "--window-id 0".
    unsigned long WindowId;
    int32_t Delay;
    int32_t Stars;
    bool Colored;
    bool Rotating;
    bool Fps;
    bool Shm;
    bool Help;
};

const TTarget Own = TTarget::OwnWindow, Root = TTarget::Root;

// The row without arguments states the defaults, and the others repeat them except for what their
// arguments change; a new default therefore touches nearly the whole table. Where two switches
// contradict each other the last one wins: "--root --window" gives Own. Numbers with leading zeros
// are decimal, so "007" is 7, while a window id may also be hexadecimal with either case of x:
// "0X1F" is 31.
const Accepted AcceptedCases[] = {
    {{}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--root"}, Root, 0, 40000, 5000, true, true, false, true, false},
    {{"-root"}, Root, 0, 40000, 5000, true, true, false, true, false},
    {{"--root", "--window"}, Own, 0, 40000, 5000, true, true, false, true, false},
    {{"--window-id", "0x2a00007"}, Own, 0x2a00007, 40000, 5000, true, true, false, true, false},
    {{"-window-id", "0X1F"}, Own, 31, 40000, 5000, true, true, false, true, false},
    {{"--window-id=4194311"}, Own, 4194311, 40000, 5000, true, true, false, true, false},
    {{"--window-id", "0xffffffff"}, Own, 0xffffffffUL, 40000, 5000, true, true, false, true, false},
    // The window id is kept beside --root or --window in any order: the
    // driver draws in that window whatever they say.
    {{"--window-id", "9", "--root"}, Root, 9, 40000, 5000, true, true, false, true, false},
    {{"--root", "--window-id", "9", "--window"}, Own, 9, 40000, 5000, true, true, false, true, false},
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
     Root,
     0,
     25000,
     10000,
     false,
     false,
     true,
     true,
     false},
};

// Brackets keep empty arguments and blanks visible in a failure message: {"--delay", ""} becomes
// "[--delay][]" and {"--delay", " 5"} becomes "[--delay][ 5]".
std::string Joined(const std::vector<std::string>& args)
{
    std::string text;
    for (const auto& a : args) text += "[" + a + "]";
    return text;
}
} // namespace

TEST(Options, AcceptedCommandLines)
{
    for (const Accepted& c : AcceptedCases) {
        // The expectations below do not say which row they belong to; the trace adds its arguments
        // to their messages.
        SCOPED_TRACE(Joined(c.Args));
        // An exception here would end the test at this row. The expectations after it do not stop
        // the loop, and they compare the untouched options too, so an option with a side effect on
        // another shows.
        const TX11Options o = ParseX11Options(c.Args);
        EXPECT_EQ(o.Target, c.Target);
        EXPECT_EQ(o.WindowId, c.WindowId);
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
    // Reason is the complete message, compared for equality. It quotes the argument as typed, so
    // "-stars" and "--stars" give different texts.
    struct Refused {
        std::vector<std::string> Args;
        std::string Reason;
    };
    // Two counts probe overflow: 99999999999999999999 does not fit in 64 bits, and 4294967296 is
    // 2^32, which cut to 32 bits would become an acceptable 0. The range must therefore be checked
    // before the value is narrowed. Likewise 0x100000000 is one more than the largest window id
    // accepted above, 0xffffffff.
    const Refused cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--bogus=1"}, "unknown option \"--bogus=1\""},
        {{"--no-window"}, "unknown option \"--no-window\""},
        {{"--no-help"}, "unknown option \"--no-help\""},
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
        // A count is read as the saver reads one: what is no count at all
        // gets the saver's sentence too.
        {{"--stars", "12abc"}, "Cannot show 12abc stars: the number must be from 0 to 1000000"},
        {{"--stars", "99999999999999999999"},
         "Cannot show 99999999999999999999 stars: the number must be from 0 to 1000000"},
        {{"--stars", "+5"}, "Cannot show +5 stars: the number must be from 0 to 1000000"},
        {{"--stars", "0x10"}, "Cannot show 0x10 stars: the number must be from 0 to 1000000"},
        {{"--stars", " 5"}, "Cannot show  5 stars: the number must be from 0 to 1000000"},
        {{"--stars", "1000001"}, "Cannot show 1000001 stars: the number must be from 0 to 1000000"},
        {{"--stars=-1"}, "Cannot show -1 stars: the number must be from 0 to 1000000"},
        {{"--stars", "4294967296"}, "Cannot show 4294967296 stars: the number must be from 0 to 1000000"},
        {{"--window-id", "0"}, "window id \"0\" is not a window number"},
        {{"--window-id", "0x"}, "window id \"0x\" is not a window number"},
        {{"--window-id", "0xg1"}, "window id \"0xg1\" is not a window number"},
        {{"--window-id", "-5"}, "window id \"-5\" is not a window number"},
        {{"--window-id", "0x100000000"}, "window id \"0x100000000\" is not a window number"},
        // A later good option does not excuse an earlier bad one.
        {{"--stars", "x", "--help"}, "Cannot show x stars: the number must be from 0 to 1000000"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(Joined(c.Args));
        try {
            // Only the exception matters, so the result is dropped. A return is recorded as a
            // failure and the loop goes on; an exception of another type is not caught here and
            // fails the test.
            ParseX11Options(c.Args);
            ADD_FAILURE() << "accepted";
        } catch (const EOptionError& e) {
            EXPECT_EQ(std::string(e.what()), c.Reason);
            // States the one-line rule by itself, so that a Reason written with a line break would
            // still fail.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

// The command line refuses a count with the very words the star field uses
// when it is handed one (from a damaged settings file on Windows).
TEST(Options, StarCountErrorIsTheStarFieldsOwn)
{
    // One below the range, one above it and the lowest 32-bit number. They are held as long long
    // so that the list has one type, yet each fits in int32_t and the cast below changes none of
    // them.
    for (long long count : {-1LL, (long long)TCosmara::MaxStars + 1, (long long)INT32_MIN}) {
        SCOPED_TRACE(count);
        // Declared outside the try block so that the star field's words outlive the handler and
        // can be compared with the parser's.
        std::string fromStarField;
        try {
            TImage image;
            // With a usable picture size, the count is the only thing left to refuse.
            image.SetBounds(0, 0, 64, 48);
            TSettings settings;
            settings.StarCount = int32_t(count);
            TCosmara sky(&image, settings);
            ADD_FAILURE() << "the star field took the count";
        } catch (const std::length_error& e) {
            fromStarField = e.what();
        }
        try {
            // The same number goes in as decimal text. For -1 the value itself starts with a dash,
            // and it must still be taken as the value of --stars, not as another option.
            ParseX11Options({"--stars", std::to_string(count)});
            ADD_FAILURE() << "the command line took the count";
        } catch (const EOptionError& e) {
            EXPECT_EQ(std::string(e.what()), fromStarField);
        }
    }
}

TEST(Options, UsageNamesEveryOption)
{
    // The names are written out by hand instead of read from the table, so an option that vanished
    // from both the table and the usage would still be missed here.
    const std::string usage = X11UsageText();
    for (const char* option : {"--root", "--window-id", "--window", "--delay", "--stars", "--color", "--no-color",
                               "--rotate", "--no-rotate", "--fps", "--shm", "--no-shm", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The Linux program hands the star field its settings: a settings file in
// the current directory is neither read nor written.
class SettingsFromCommandLine : public TestDir {};

TEST_F(SettingsFromCommandLine, NeitherReadsNorWritesTheSettingsFile)
{
    // What the bytes mean is of no concern here: they only have to come back unchanged at the end.
    const std::vector<unsigned char> saved = {0, 0, 0x0A, 0, 0, 0};
    WriteBytes("Cosmara.ini", saved);
    TImage image;
    image.SetBounds(0, 0, 320, 200);
    // Colour is not mentioned, so it must keep its default of on, while the count and the rotation
    // come from the arguments.
    const TX11Options options = ParseX11Options({"--stars", "123", "--no-rotate"});
    TCosmara sky(&image, options.Settings);
    EXPECT_TRUE(sky.IsColored());
    EXPECT_FALSE(sky.IsRotating());
    EXPECT_EQ(sky.StarCount(), 123);
    // The stars answer for their own colour and rotation, so the settings must have reached them
    // and not just the field.
    for (const auto& star : sky.GetStars()) {
        EXPECT_TRUE(star.IsColored());
        EXPECT_FALSE(star.IsRotating());
    }
    // A resize and a frame come before the file is read back, so a write by either would show as
    // well as one by the constructor.
    sky.Resize();
    sky.DrawFrame();
    EXPECT_EQ(ReadBytes("Cosmara.ini"), saved);

    // The second half starts without a file: the count must then be the built-in 5000, and
    // building the field must not create one.
    std::filesystem::remove("Cosmara.ini");
    TCosmara fresh(&image, TSettings{});
    EXPECT_EQ(fresh.StarCount(), 5000);
    EXPECT_FALSE(std::filesystem::exists("Cosmara.ini"));
}

// The table is the only source of the defaults: a command line of nothing
// gives what the option structure and the engine's settings start with.
TEST(OptionTable, DefaultsAreTheStructuresAndTheEnginesOwn)
{
    // Goes through the parser with nothing to parse, so what comes back is what the parser starts
    // from. WindowId is not compared here; the row without arguments in AcceptedCases expects it
    // to be 0.
    const TX11Options parsed = ParseX11Options({});
    const TX11Options plain;
    EXPECT_EQ(parsed.DelayMicroseconds, plain.DelayMicroseconds);
    EXPECT_EQ(parsed.Settings.StarCount, plain.Settings.StarCount);
    EXPECT_EQ(parsed.Settings.Colored, plain.Settings.Colored);
    EXPECT_EQ(parsed.Settings.Rotating, plain.Settings.Rotating);
    EXPECT_EQ(parsed.ShowFps, plain.ShowFps);
    EXPECT_EQ(parsed.UseShm, plain.UseShm);
    EXPECT_EQ(parsed.Target, plain.Target);
    EXPECT_FALSE(parsed.Help);
}

// Each value option takes its bounds and refuses one step beyond them, with
// one dash or two; each pair switches both ways. Read from the table, so an
// entry that the parser does not honour shows here.
TEST(OptionTable, ParserHonoursEveryEntry)
{
    for (const TX11OptionEntry& entry : X11OptionTable()) {
        SCOPED_TRACE(entry.Name);
        const std::string name = entry.Name;
        if (entry.Value != TValueKind::Switch) {
            // Both bounds belong to the range. For the delay, 0 and 10000000 must pass, while the
            // -1 and 10000001 tried below must be refused.
            for (long long edge : {entry.Min, entry.Max}) {
                EXPECT_NO_THROW(ParseX11Options({"--" + name, std::to_string(edge)}));
                // Covers the other spelling in the same pass: one dash, with the value joined by
                // an equals sign.
                EXPECT_NO_THROW(ParseX11Options({"-" + name + "=" + std::to_string(edge)}));
            }
            EXPECT_THROW(ParseX11Options({"--" + name, std::to_string(entry.Min - 1)}), EOptionError);
            EXPECT_THROW(ParseX11Options({"--" + name, std::to_string(entry.Max + 1)}), EOptionError);
        } else {
            EXPECT_NO_THROW(ParseX11Options({"--" + name}));
            // A switch must refuse a joined value even when it looks like a harmless "on".
            EXPECT_THROW(ParseX11Options({"--" + name + "=1"}), EOptionError);
        }
        // Only acceptance is checked in this loop; what the switches and values do is checked on
        // the combined command line after it.
        if (entry.Negation) {
            EXPECT_NO_THROW(ParseX11Options({"-" + std::string(entry.Negation)}));
        }
    }
    // Each argument moves its option away from the default, for example 17 stars instead of 5000,
    // so an option that is accepted but stored nowhere, or in another option's field, fails below.
    const TX11Options o = ParseX11Options(
        {"--stars", "17", "--delay", "3", "--no-color", "--no-rotate", "--fps", "--no-shm", "--window-id", "9"});
    EXPECT_EQ(o.Settings.StarCount, 17);
    EXPECT_EQ(o.DelayMicroseconds, 3);
    EXPECT_FALSE(o.Settings.Colored);
    EXPECT_FALSE(o.Settings.Rotating);
    EXPECT_TRUE(o.ShowFps);
    EXPECT_FALSE(o.UseShm);
    EXPECT_EQ(o.WindowId, 9u);
}

TEST(OptionTable, UsageGivesEachOptionItsBoundsAndDefault)
{
    const std::string usage = X11UsageText();
    for (const TX11OptionEntry& entry : X11OptionTable()) {
        SCOPED_TRACE(entry.Name);
        // Rebuilds the start of the option's line, such as "  --stars N" or "  --color,
        // --no-color". The blank added in the search ends the name, so "  --window " cannot match
        // the line of --window-id.
        std::string line = "  --" + std::string(entry.Name);
        if (entry.Negation) line += ", --" + std::string(entry.Negation);
        if (entry.ValueName) line += " " + std::string(entry.ValueName);
        const size_t at = usage.find(line + " ");
        // Has to stop the test: substr throws when it is given npos as its start.
        ASSERT_NE(at, std::string::npos);
        // If the last line has no line break, find gives npos and the length becomes huge; substr
        // then cuts it at the end of the text.
        const std::string text = usage.substr(at, usage.find('\n', at) - at);
        EXPECT_NE(text.find(entry.Help), std::string::npos) << text;
        // A negative Default marks a value option that has no default, and its line is not held to
        // bounds or a default.
        if (entry.Value != TValueKind::Switch && entry.Default >= 0) {
            EXPECT_NE(text.find(std::to_string(entry.Min) + " to " + std::to_string(entry.Max)), std::string::npos)
                << text;
            EXPECT_NE(text.find("(default " + std::to_string(entry.Default) + ")"), std::string::npos) << text;
        }
        if (entry.Negation) {
            // For a switch pair, Default is read as a truth value: nonzero must appear as "on",
            // zero as "off".
            EXPECT_NE(text.find(entry.Default ? "(default on)" : "(default off)"), std::string::npos) << text;
        }
    }
}

namespace {
// The check is an EXPECT because an ASSERT can only be used in a function that returns void. A
// file that cannot be opened is reported by path and gives an empty text, so callers go on and
// must cope with that.
std::string SourceFile(const std::string& path)
{
    std::ifstream file(std::string(COSMARA_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The attributes of each <number> and <boolean> element of the option file,
// by the element's id, with the element's name under "tag".
std::map<std::string, std::map<std::string, std::string>> SettingsControls(const std::string& xml)
{
    std::map<std::string, std::map<std::string, std::string>> controls;
    // A simple scan, not an XML parser: an element runs from "<" to the next ">", so the option
    // file must not use ">" inside an attribute value.
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const size_t end = xml.find('>', at);
        std::istringstream element(xml.substr(at + 1, end - at - 1));
        std::map<std::string, std::string> attributes;
        // Reads up to the first blank, so an element starting with "number id=" gives "number".
        // Closing tags keep their slash in the name and are skipped by the test below, as are
        // other elements.
        element >> attributes["tag"];
        if (attributes["tag"] != "number" && attributes["tag"] != "boolean") continue;
        std::string name;
        // name="value" pairs, where a value may hold blanks ("--delay %").
        while (std::getline(element >> std::ws, name, '=')) {
            std::string value;
            // Drops the opening quote; the getline after it reads up to the closing quote and
            // consumes that too. For arg="--delay %" the name is "arg" and the value "--delay %",
            // blank included.
            element.ignore(1);
            std::getline(element, value, '"');
            attributes[name] = value;
        }
        // A later element with the same id replaces the earlier one.
        controls[attributes["id"]] = attributes;
    }
    return controls;
}

} // namespace

// XScreenSaver's settings program offers what cosmara.xml lists: exactly the
// table's controls, each slider with the table's range and default, and each
// box sending the switch that leaves the table's default.
TEST(OptionTable, SettingsProgramOffersExactlyTheTablesControls)
{
    // Not const, because each control found in the table is erased; what remains at the end is
    // what the table does not know.
    auto controls = SettingsControls(SourceFile("x11/cosmara.xml"));
    // Stops at once when the file could not be read or held no controls, instead of failing for
    // entry after entry.
    ASSERT_FALSE(controls.empty());
    for (const TX11OptionEntry& entry : X11OptionTable()) {
        // Entries without a control id are not offered in the settings program. Should the XML
        // offer one after all, it is left over and reported at the end.
        if (!entry.Control.Id) continue;
        SCOPED_TRACE(entry.Name);
        const auto found = controls.find(entry.Control.Id);
        ASSERT_NE(found, controls.end());
        // A reference into the map, valid until the erase below. Looking up a missing attribute
        // with [] adds it as empty text, so the comparison fails but nothing crashes. The count()
        // checks depend on their own key not having been looked up that way before.
        auto& c = found->second;
        if (entry.Value != TValueKind::Switch) {
            EXPECT_EQ(c["tag"], "number");
            // The settings program puts the slider's value in place of the percent sign, so the
            // text must be the option, a blank and "%".
            EXPECT_EQ(c["arg"], "--" + std::string(entry.Name) + " %");
            EXPECT_EQ(c["low"], std::to_string(entry.Control.Low));
            EXPECT_EQ(c["high"], std::to_string(entry.Control.High));
            EXPECT_EQ(c["default"], std::to_string(entry.Default));
            // The slider may offer less than the command line accepts, but never more, or a user
            // could pick a value that the parser refuses.
            EXPECT_GE(entry.Control.Low, entry.Min);
            EXPECT_LE(entry.Control.High, entry.Max);
        } else {
            EXPECT_EQ(c["tag"], "boolean");
            // Stops the test before a std::string is built from a null pointer, which is
            // undefined.
            ASSERT_NE(entry.Negation, nullptr);
            // A box is on unless the user clears it, or off unless set.
            if (entry.Default) {
                // A box in its default state sends nothing. One that is on by default therefore
                // carries only the switch for clearing it, "--no-color" for instance, and the
                // opposite attribute must be absent.
                EXPECT_EQ(c["arg-unset"], "--" + std::string(entry.Negation));
                EXPECT_EQ(c.count("arg-set"), 0u);
            } else {
                EXPECT_EQ(c["arg-set"], "--" + std::string(entry.Name));
                EXPECT_EQ(c.count("arg-unset"), 0u);
            }
        }
        // Comes last because c refers to this element. It also means that a second table entry
        // with the same control id would not be found.
        controls.erase(found);
    }
    for (const auto& extra : controls) ADD_FAILURE() << "cosmara.xml offers " << extra.first << ", the table does not";
}

// The manual page's OPTIONS names exactly the table's options, each with
// its bounds and default.
TEST(OptionTable, ManualPageDescribesExactlyTheTablesOptions)
{
    ExpectPageDescribesExactly(SourceFile("x11/cosmara.6x"), X11OptionTable());
}

// What the user sees of the saver's rules on X11 (the settings program's
// sliders and boxes, the usage, the manual page) says what
// engine/SaverRules.h says: held to the header itself, not to the table, so
// a table that drifted from the rules shows here too.
TEST(SaverRules, TheOptionFileTheUsageAndTheManualPageStateTheSaversRules)
{
    // Kept non-const for the [] lookups: a missing control or attribute reads as empty text and
    // fails its comparison.
    auto xml = SettingsControls(SourceFile("x11/cosmara.xml"));
    EXPECT_EQ(xml["stars"]["low"], std::to_string(SliderMinStars));
    EXPECT_EQ(xml["stars"]["high"], std::to_string(SliderMaxStars));
    EXPECT_EQ(xml["stars"]["default"], std::to_string(DefaultStarCount));
    EXPECT_EQ(xml["delay"]["default"], std::to_string(FramePeriodMicroseconds));
    // A box that is on by default is cleared to send its "no-" form.
    EXPECT_EQ(xml["color"].count("arg-unset"), size_t(DefaultColored));
    // A map holds a key at most once, so count gives 0 or 1 and equals the flag converted to a
    // number. This checks both directions: with a default of off, the attribute must be absent.
    EXPECT_EQ(xml["rotate"].count("arg-unset"), size_t(DefaultRotating));

    const std::string usage = X11UsageText();
    // Gives the text from the first match to the end of its line, or nothing when there is no
    // match; the searches in that empty text then fail without an exception from substr.
    const auto usageLine = [&usage](const std::string& start) {
        const size_t at = usage.find(start);
        return at == std::string::npos ? std::string() : usage.substr(at, usage.find('\n', at) - at);
    };
    const std::string range = std::to_string(MinStars) + " to " + std::to_string(MaxStars);
    // Range and default must stand side by side, as in "0 to 1000000 (default 5000)".
    EXPECT_NE(usageLine("  --stars N").find(range + " (default " + std::to_string(DefaultStarCount) + ")"),
              std::string::npos);
    EXPECT_NE(usageLine("  --delay US").find("(default " + std::to_string(FramePeriodMicroseconds) + ")"),
              std::string::npos);
    EXPECT_NE(usageLine("  --color").find(DefaultColored ? "(default on)" : "(default off)"), std::string::npos);
    EXPECT_NE(usageLine("  --rotate").find(DefaultRotating ? "(default on)" : "(default off)"), std::string::npos);

    const auto page = DescribedOptions(SourceFile("x11/cosmara.6x"));
    // Headings are looked up whole, so a switch pair needs its full form, "--color | --no-color".
    // A missing one is reported by name and gives empty text, because the end iterator must not be
    // dereferenced.
    const auto paragraph = [&page](const std::string& heading) {
        const auto found = page.find(heading);
        EXPECT_NE(found, page.end()) << heading;
        return found == page.end() ? std::string() : found->second;
    };
    const std::string stars = paragraph("--stars");
    // The full stop closes the number: without it, a page that said 10000000 would also match a
    // limit of 1000000.
    EXPECT_NE(stars.find("from " + range + "."), std::string::npos) << stars;
    EXPECT_NE(stars.find("Default: " + std::to_string(DefaultStarCount) + "."), std::string::npos) << stars;
    EXPECT_NE(stars.find("offers " + std::to_string(SliderMinStars) + " to " + std::to_string(SliderMaxStars)),
              std::string::npos)
        << stars;
    const std::string delay = paragraph("--delay");
    // A period of 40 milliseconds gives 1000 / 40 = 25 frames a second. The division drops any
    // remainder, so a period that does not divide 1000 needs the rounded-down rate on the page.
    EXPECT_NE(delay.find("Default: " + std::to_string(FramePeriodMicroseconds) + " (" +
                         std::to_string(1000 / FramePeriodMilliseconds) + " frames a second)"),
              std::string::npos)
        << delay;
    // The page states a pair's default once, under the heading that both switches share.
    EXPECT_NE(paragraph("--color | --no-color").find(DefaultColored ? "Default: on." : "Default: off."),
              std::string::npos);
    EXPECT_NE(paragraph("--rotate | --no-rotate").find(DefaultRotating ? "Default: on." : "Default: off."),
              std::string::npos);
}
