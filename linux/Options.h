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

struct TOptions {
    TSettings Settings;
    TTarget Target = TTarget::OwnWindow;
    unsigned long WindowId = 0;
    int32_t DelayMicroseconds = 40000;
    bool ShowFps = false;
    // Shared memory is used when the server offers it; --no-shm is for
    // servers that claim it and fail, as XScreenSaver's own hacks allow.
    bool UseShm = true;
    bool Help = false;
};

// A reason, in one line, why the command line was refused.
class EOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
TOptions ParseOptions(const std::vector<std::string>& args);

// The usage text printed by --help and after every error.
const char* UsageText();

// The longest delay taken: ten seconds between frames.
constexpr int32_t kMaxDelayMicroseconds = 10000000;
