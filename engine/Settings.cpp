/*
 * Converts settings to and from their file bytes by shifts, so the layout does not depend on the
 * machine's byte order; the star count's range is not checked here.
 */
#include "engine/Settings.h"

TSettings SettingsFromBytes(const uint8_t* bytes, size_t count)
{
    TSettings settings;
    if (count >= 1) settings.Colored = bytes[0] != 0;
    if (count >= 2) settings.Rotating = bytes[1] != 0;
    // All four count bytes or none: 136, 19, 0, 0 give 136 + 19 * 256 = 5000.
    if (count >= SettingsFileSize)
        settings.StarCount =
            int32_t(uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 | uint32_t(bytes[5]) << 24);
    return settings;
}

TSettingsBytes SettingsToBytes(const TSettings& settings)
{
    const uint32_t count = uint32_t(settings.StarCount);
    return {uint8_t(settings.Colored ? 1 : 0),
            uint8_t(settings.Rotating ? 1 : 0),
            uint8_t(count),
            uint8_t(count >> 8),
            uint8_t(count >> 16),
            uint8_t(count >> 24)};
}
