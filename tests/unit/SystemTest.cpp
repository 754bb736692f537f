#include <climits>
#include <functional>
#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "framework/system/Exceptions.h"
#include "framework/system/Platform.h"
#include "framework/system/Random.h"
#include "framework/system/SysUtils.h"

TEST(LowerCase, ChangesOnlyAsciiLetters)
{
    EXPECT_EQ(LowerCase(L"/S"), L"/s");
    EXPECT_EQ(LowerCase(L"/P 123 ABC xyZ"), L"/p 123 abc xyz");
    // Letters outside A-Z keep their case: the switch test is ASCII only.
    EXPECT_EQ(LowerCase(L"\u00C4\u00DC/\u0130"), L"\u00C4\u00DC/\u0130");
    EXPECT_EQ(LowerCase(L"@[`{"), L"@[`{");
}

TEST(StrToInt, AcceptsDecimalIntegers)
{
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {{L"0", 0},      {L"1234", 1234},          {L"-17", -17},
                 {L"+5", 5},     {L"2147483647", INT_MAX}, {L"-2147483648", INT_MIN},
                 {L"000012", 12}};
    for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << ToUtf8(c.text);
}

TEST(StrToInt, RejectsEverythingElseWithTheTextInTheMessage)
{
    const wchar_t* cases[] = {L"",      L"-",   L"+",    L"12a",        L"a12",         L" 12",
                              L"12 ",   L"1.5", L"0x10", L"2147483648", L"-2147483649", L"99999999999999999999",
                              L"\u0661"};
    for (const wchar_t* text : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted " << ToUtf8(text);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), L"'" + std::wstring(text) + L"' is not a valid integer value");
        }
    }
}

TEST(SplitCommandLine, FollowsBlanksAndQuotes)
{
    const struct {
        const wchar_t* line;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"", {}},
        {L"Cosmara.scr", {L"Cosmara.scr"}},
        {L"\"C:\\Program Files\\Cosmara.scr\" /p 1234", {L"C:\\Program Files\\Cosmara.scr", L"/p", L"1234"}},
        {L"  a   b\tc  ", {L"a", L"b", L"c"}},
        {L"x \"two words\" y", {L"x", L"two words", L"y"}},
        {L"x \"say \"\"hi\"\"\"", {L"x", L"say \"hi\""}},
        {L"x a\"b c\"d", {L"x", L"ab cd"}},
        {L"x \"\"", {L"x", L""}},
        {L"x \"open to the end", {L"x", L"open to the end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << ToUtf8(c.line);
}

TEST(ParamStr, CountsArgumentsAfterTheProgram)
{
    SetCommandLineForTesting(L"Cosmara.scr /P 42");
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(0), L"Cosmara.scr");
    EXPECT_EQ(ParamStr(1), L"/P");
    EXPECT_EQ(ParamStr(2), L"42");
    EXPECT_EQ(ParamStr(3), L"");
    EXPECT_EQ(ParamStr(-1), L"");
    SetCommandLineForTesting(L"Cosmara.scr");
    EXPECT_EQ(ParamCount(), 0);
    EXPECT_EQ(ParamStr(1), L"");
}

TEST(MessageForDisplay, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(MessageForDisplay(L""), L"");
    EXPECT_EQ(MessageForDisplay(L"Broken"), L"Broken.");
    EXPECT_EQ(MessageForDisplay(L"Done."), L"Done.");
    EXPECT_EQ(MessageForDisplay(L"Really!"), L"Really!");  // '!' sorts before '.'
    EXPECT_EQ(MessageForDisplay(L"value 7"), L"value 7."); // '7' sorts after '.'
    EXPECT_EQ(MessageForDisplay(L"path/"), L"path/.");
}

// A missing file is error 2 both in errno and in Win32. The user's text shows
// the code and the system's words for it; the call's name is kept apart.
TEST(CheckOS, RaisesTheErrorTheCallLeftAndKeepsTheCallsName)
{
    ASSERT_EQ(platform::OpenRead(L"no-such-file-for-CheckOS"), platform::NoFile);
    try {
        CheckOS(false, "OpenRead");
        FAIL() << "no exception";
    } catch (const EOSError& error) {
        EXPECT_EQ(error.ErrorCode(), 2u);
        EXPECT_EQ(error.FailedCall(), "OpenRead");
        EXPECT_EQ(error.Message(), L"System Error.  Code: 2.\r\n" + SysErrorMessage(2));
        EXPECT_NE(SysErrorMessage(2), L"");
    }
    // A call that worked raises nothing, whatever an earlier call left.
    EXPECT_NO_THROW(CheckOS(true, "OpenRead"));
}

// what() is what a log or a failed test prints: it names the call as well.
// A call that fails without an error code (ImageList_Create) gets no
// "Code: 0" and "completed successfully": the message names the call.
TEST(CheckOS, NamesTheCallInWhatAndWithoutACodeInTheMessage)
{
    const EOSError coded(2, "OpenRead");
    EXPECT_EQ(std::string(coded.what()), "OpenRead: " + ToUtf8(coded.Message()));

    ASSERT_EQ(platform::OpenRead(L"no-such-file-for-CheckSucceeded"), platform::NoFile);
    for (const std::function<void()>& fail :
         std::vector<std::function<void()>>{[] { throw EOSError(0, "ImageList_Create"); },
                                            // An error code left by an earlier call is not this call's.
                                            [] { CheckSucceeded(false, "ImageList_Create"); }}) {
        try {
            fail();
            ADD_FAILURE() << "no exception";
        } catch (const EOSError& error) {
            EXPECT_EQ(error.ErrorCode(), 0u);
            EXPECT_EQ(error.FailedCall(), "ImageList_Create");
            EXPECT_EQ(error.Message(), L"ImageList_Create failed");
            EXPECT_EQ(std::string(error.what()), "ImageList_Create failed");
        }
    }
    EXPECT_NO_THROW(CheckSucceeded(true, "ImageList_Create"));
}

// Every catch that shows an error goes through one conversion: ours as they
// are, the standard library's with their text, anything else without text.
TEST(ExceptionBeingHandled, GivesEveryKindOfExceptionAsOneOfOurs)
{
    struct TCase {
        const char* Name;
        std::function<void()> Raise;
        std::wstring Message;
    };
    const TCase cases[] = {
        {"ours", [] { throw EConvertError(L"'x' is not a valid integer value"); }, L"'x' is not a valid integer value"},
        {"operating system", [] { throw EOSError(0, "SetTimer"); }, L"SetTimer failed"},
        {"standard library", [] { throw std::length_error("vector too long \xC3\x9C"); }, L"vector too long \u00DC"},
        {"anything else", [] { throw 42; }, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Raise();
        } catch (...) {
            EXPECT_EQ(ExceptionBeingHandled().Message(), c.Message);
        }
    }
}

TEST(Utf8, RoundTripsTextOutsideAscii)
{
    const std::wstring text = L"\u00DCber \u00E9t\u00E9 \u20AC \U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(L"\u00DC"), "\xC3\x9C");
}

TEST(Random, StaysInRangeAndCoversIt)
{
    SetRandSeed(1);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        int v = Random(256);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 256);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(1), 0);
}

TEST(Random, PositionGeneratorIsFixedAndIndependentOfTheColourGenerator)
{
    SeedPositionRandom(PositionSeed);
    const int32_t first = PositionRandom();
    const int32_t second = PositionRandom();
    SeedPositionRandom(PositionSeed);
    Randomize();
    (void)Random(256);
    EXPECT_EQ(PositionRandom(), first);
    EXPECT_EQ(PositionRandom(), second);

    SeedPositionRandom(PositionSeed);
    int64_t sum = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        int32_t v = PositionRandom();
        ASSERT_GE(v, 0);
        sum += v;
    }
    // The mean of a uniform 31-bit draw is 2^30; 100000 draws land within 1 %.
    EXPECT_NEAR(double(sum) / n, 1073741824.0, 0.01 * 1073741824.0);
}
