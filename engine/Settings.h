#pragma once
#include <cstdint>

// The three settings of a star field, as the settings file holds them and as
// the Linux program takes them from its command line.
struct TSettings {
    bool Colored = true;
    bool Rotating = true;
    int32_t StarCount = 5000;
};
