#pragma once
// The settings a user keeps for the Linux editions: one small text file that
// the settings window writes and the Wayland saver reads.
//
// Where: $XDG_CONFIG_HOME/cosmara/settings, or ~/.config/cosmara/settings
// when XDG_CONFIG_HOME is unset, empty or not an absolute path.
//
// What: one "key=value" per line, in UTF-8 or plain ASCII. Spaces around the
// key and the value are ignored, so are empty lines and lines that start with
// '#'. Every key may appear once; a key left out keeps its default.
//
//   # Cosmara XE
//   colored=true          true or false
//   rotating=true         true or false
//   stars=5000            0 to 1000000 (the slider offers 10 to 10000; any
//                         other count in the range is kept as it is)
//   idle-minutes=5        1 to 1440: how long the session is idle before the
//                         saver shows (the range of --idle, in minutes)
//
// A file with anything else in it (an unknown key, a value out of its range,
// a line with no '=', a key twice) is not used at all: the reader gives the
// defaults and one sentence that says which line is wrong and why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/SaverRules.h"

// How long the session is idle before the saver shows, when nothing says.
constexpr int DefaultIdleMinutes = 5;
constexpr int MinIdleMinutes = 1;
// --idle takes at most 86400 seconds, a day.
constexpr int MaxIdleMinutes = 1440;

struct TUserSettings {
    bool Colored = DefaultColored;
    bool Rotating = DefaultRotating;
    int32_t StarCount = DefaultStarCount;
    int IdleMinutes = DefaultIdleMinutes;
};

bool operator==(const TUserSettings& a, const TUserSettings& b);
inline bool operator!=(const TUserSettings& a, const TUserSettings& b) { return !(a == b); }

// The file's path for these two variables' values (either may be null).
std::string UserSettingsPathFor(const char* xdgConfigHome, const char* home);
// The file's path for this process's environment.
std::string UserSettingsPath();

// What a reading gave. When Problem is empty, Settings holds the file's
// values (and the defaults for the keys it lacks); otherwise Settings holds
// the defaults and Problem one sentence, without a final full stop, naming
// what is wrong.
struct TUserSettingsReading {
    TUserSettings Settings;
    std::string Problem;
    // False when there is no file at all: a first run, not a problem.
    bool Found = false;
};

// The settings a file's text gives; a problem names the line by number but
// not the file.
TUserSettingsReading ParseUserSettings(const std::string& text);
// The settings in the file at `path`; a problem names the file.
TUserSettingsReading ReadUserSettings(const std::string& path);
// The file's text for the settings, with every key.
std::string UserSettingsText(const TUserSettings& settings);

// The system calls the writer makes, so that a test can make one of them
// fail as a full disk or a broken rename would.
struct TFileCalls {
    long (*Write)(int fd, const void* data, size_t size);
    int (*Sync)(int fd);
    int (*Rename)(const char* from, const char* to);
};
const TFileCalls& SystemFileCalls();

// Saves the settings at `path`, making its folder when it is missing. The
// text goes to a new file in the same folder, is flushed to the disk, and
// only then takes the old file's place: a full disk, a crash or a power cut
// leaves either the old file or the new one, never a part of either. Returns
// an empty text when saved, or one sentence saying what stopped it; the old
// file is then as it was and no temporary file is left behind.
std::string WriteUserSettings(const std::string& path, const TUserSettings& settings,
                              const TFileCalls& calls = SystemFileCalls());
