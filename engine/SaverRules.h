#pragma once
// What the saver is, in every edition: its three settings with their
// defaults, the star count's range and how a count is read, the frame
// period, and the input that ends a running saver. The Windows forms, the
// X11 and Wayland option tables and the web page's module take these from
// here and restate none of them; each edition's tests hold what its user
// sees (a track bar, an option file, a manual page, a slider) to this file.
#include <cstdint>
#include <string>

// A first run, or one without saved settings: every star in its own colour,
// curved paths, 5000 stars.
constexpr bool DefaultColored = true;
constexpr bool DefaultRotating = true;
constexpr int32_t DefaultStarCount = 5000;

// Every count from 0 to MaxStars can be shown: far above anything a slider
// offers, low enough that a damaged settings file or a typed count cannot
// make the program eat all memory.
constexpr int32_t MinStars = 0;
constexpr uint32_t MaxStars = 1000000;
// What a track bar or a slider offers; a count outside it (from a file or a
// command line) is still shown as it is.
constexpr int32_t SliderMinStars = 10;
constexpr int32_t SliderMaxStars = 10000;

// One frame every 40 ms: 25 frames a second.
constexpr int FramePeriodMilliseconds = 40;
constexpr int32_t FramePeriodMicroseconds = FramePeriodMilliseconds * 1000;

// A key, a button or a touch ends a running saver at once; so does the
// eleventh pointer move, since the first ten may be a bumped desk. The wheel
// ends nothing.
constexpr int MovesThatEnd = 11;

enum class TSaverInput { Key, Button, Touch, Move, Wheel };

// The input a running saver has had, counted as the rule above says.
class TSaverEnding {
public:
    // True once the input so far ends the saver.
    bool Take(TSaverInput input)
    {
        switch (input) {
        case TSaverInput::Key:
        case TSaverInput::Button:
        case TSaverInput::Touch:
            FEnded = true;
            break;
        case TSaverInput::Move:
            if (++FMoves >= MovesThatEnd) FEnded = true;
            break;
        case TSaverInput::Wheel:
            break;
        }
        return FEnded;
    }
    bool Ended() const { return FEnded; }
    // The moves so far; the reference stays valid while the object lives.
    const int& Moves() const { return FMoves; }
    // A saver shown anew starts counting from nothing.
    void Restart() { *this = TSaverEnding(); }

private:
    int FMoves = 0;
    bool FEnded = false;
};

// Why a star count cannot be shown ("Cannot show ... stars: the number must
// be from 0 to ..."), or an empty text when it can.
std::string StarCountProblem(int64_t count);
// That sentence for a count as it was written, also one that is no number at
// all.
std::string CannotShowStars(const std::string& written);

// A count as a person wrote it: the whole text is decimal digits, with a
// minus sign in front at most, and any leading zeros; nothing before, after
// or inside it. Either Problem is empty and Count holds the count, or Problem
// is the saver's sentence for the text as written.
struct TStarCountReading {
    int32_t Count = 0;
    std::string Problem;
};
TStarCountReading ReadStarCount(const std::string& text);
