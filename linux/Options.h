#pragma once
// The command line of the Linux program, in XScreenSaver's manner: every
// option may be written with one dash or two, a value follows as the next
// argument or after "=".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Settings.h"

enum class TTarget { OwnWindow, Root, WindowId };

// The longest delay taken: ten seconds between frames.
constexpr int32_t kMaxDelayMicroseconds = 10000000;
constexpr int32_t kDefaultDelayMicroseconds = 40000;

struct TOptions {
    TSettings Settings;
    TTarget Target = TTarget::OwnWindow;
    unsigned long WindowId = 0;
    int32_t DelayMicroseconds = kDefaultDelayMicroseconds;
    bool ShowFps = false;
    // Shared memory is used when the server offers it; --no-shm is for
    // servers that claim it and fail, as XScreenSaver's own hacks allow.
    bool UseShm = true;
    bool Help = false;
};

// What a value of the command line is, and how it is judged.
enum class TValueKind { Switch, Microseconds, StarCount, WindowId };

// The range XScreenSaver's settings program offers for a value (its
// slider), or the box it shows for an on/off pair; Id is the control's id
// in cosmara.xml. A null Id: the settings program does not offer it.
struct TSettingsControl {
    const char* Id;
    long long Low;
    long long High;
};

// One option of the command line. A switch (Value Switch) sets 1 and its
// Negation sets 0; a value option takes a number from Min to Max. The usage
// text and the parser come from this one table, and tests hold cosmara.xml
// and the manual page's OPTIONS to it.
struct TOptionSpec {
    const char* Name;        // written after "--" or "-"
    const char* Negation;    // the "no-" form of an on/off pair, or null
    const char* Alias;       // another spelling (its "no-" form too), not shown
    TValueKind Value;
    const char* ValueName;   // the value's placeholder in the usage text
    long long Min;
    long long Max;
    long long Default;       // for a pair: 1 on, 0 off; -1: nothing to say
    const char* Help;        // one line of the usage text
    TSettingsControl Control;
    void (*Set)(TOptions& options, long long value);
};

// Every option, in the order the usage text lists them.
const std::vector<TOptionSpec>& OptionTable();

// A reason, in one line, why the command line was refused.
class EOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
TOptions ParseOptions(const std::vector<std::string>& args);

// The usage text printed by --help and after every error.
const char* UsageText();
