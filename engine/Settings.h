#pragma once
// The three settings of a star field, and the six bytes of the settings file
// that keep them between runs.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/SaverRules.h"

struct TSettings {
    bool Colored = DefaultColored;
    bool Rotating = DefaultRotating;
    int32_t StarCount = DefaultStarCount;
};

// Colour flag, rotation flag, star count as a little-endian int32.
constexpr size_t SettingsFileSize = 6;
using TSettingsBytes = std::array<uint8_t, SettingsFileSize>;

// The settings that the first `count` bytes of a file give. Any non-zero flag
// byte is on. A short file gives what it holds and the values it lacks keep
// their defaults; bytes after the sixth are never looked at.
TSettings SettingsFromBytes(const uint8_t* bytes, size_t count);
// The file's bytes for the settings; flags are written as 0 or 1.
TSettingsBytes SettingsToBytes(const TSettings& settings);
