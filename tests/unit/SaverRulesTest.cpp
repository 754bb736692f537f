/*
 * Checks which star counts the saver takes, what a first run starts with and which inputs end it.
 * A count can arrive as text through ReadStarCount or as a number through StarCountProblem, and
 * both must refuse with the same sentence. TSaverEnding keeps its state from one Take to the next,
 * so the order of the calls in the last test is part of what it checks.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/SaverRules.h"
#include "engine/Settings.h"

TEST(SaverRules, ACountIsTakenWholeOrRefusedInTheSaversWords)
{
    struct Case {
        // A std::string built with its length, so that the case with a null byte inside keeps all
        // three characters.
        std::string text;
        int32_t count; // -1: refused
    };
    const Case cases[] = {
        {"5000", 5000},
        {"0", 0},
        {"-0", 0},
        {"1000000", 1000000},
        {"0000000000000000000000000000000000000000000000000000000000005000", 5000},
        {"1000001", -1},
        {"-1", -1},
        {"99999999999999999999999999", -1},
        {"", -1},
        {"-", -1},
        {"+5", -1},
        {" 5", -1},
        {"5 ", -1},
        {"5x", -1},
        {"abc", -1},
        {"0x10", -1},
        {"1e3", -1},
        {std::string("5\0x", 3), -1},
        {"٥", -1}, // an Arabic-Indic five: digits are ASCII ones only
    };
    for (const Case& c : cases) {
        const TStarCountReading reading = ReadStarCount(c.text);
        if (c.count >= 0) {
            EXPECT_EQ(reading.Problem, "") << c.text;
            EXPECT_EQ(reading.Count, c.count) << c.text;
        } else {
            EXPECT_EQ(reading.Problem, "Cannot show " + c.text + " stars: the number must be from 0 to 1000000")
                << c.text;
        }
    }
}

TEST(SaverRules, TheCountsSentenceIsTheSameFromANumberAndFromText)
{
    // -1 and 1000001 are the first values past either end of the range 0 to 1000000.
    for (const int64_t count : {int64_t(-1), int64_t(1000001), int64_t(2000000), int64_t(INT32_MIN)}) {
        EXPECT_EQ(StarCountProblem(count), ReadStarCount(std::to_string(count)).Problem) << count;
        EXPECT_NE(StarCountProblem(count), "");
    }
    EXPECT_EQ(StarCountProblem(MinStars), "");
    EXPECT_EQ(StarCountProblem(MaxStars), "");
}

TEST(SaverRules, TheDefaultsAreTheSettingsOfAFirstRun)
{
    const TSettings first;
    EXPECT_TRUE(first.Colored);
    EXPECT_TRUE(first.Rotating);
    EXPECT_EQ(first.StarCount, 5000);
    EXPECT_EQ(StarCountProblem(DefaultStarCount), "");
    EXPECT_LE(SliderMinStars, DefaultStarCount);
    EXPECT_GE(SliderMaxStars, DefaultStarCount);
}

TEST(SaverRules, AKeyAButtonATouchOrTheEleventhMoveEndsTheSaver)
{
    for (const TSaverInput at_once : {TSaverInput::Key, TSaverInput::Button, TSaverInput::Touch}) {
        TSaverEnding ending;
        EXPECT_TRUE(ending.Take(at_once));
    }
    TSaverEnding ending;
    for (int move = 1; move <= 10; ++move) EXPECT_FALSE(ending.Take(TSaverInput::Move)) << move;
    for (int wheel = 0; wheel < 50; ++wheel) EXPECT_FALSE(ending.Take(TSaverInput::Wheel));
    // Ten moves came before the wheel turns, so this is the eleventh: the wheel neither ends the
    // saver nor adds to the moves.
    EXPECT_TRUE(ending.Take(TSaverInput::Move));
    EXPECT_TRUE(ending.Ended());

    // Shown again, it counts from nothing.
    ending.Restart();
    // The count must go along with the ended state, or fewer than eleven new moves could end it.
    EXPECT_FALSE(ending.Ended());
    for (int move = 1; move <= 10; ++move) EXPECT_FALSE(ending.Take(TSaverInput::Move)) << move;
    EXPECT_TRUE(ending.Take(TSaverInput::Move));
}
