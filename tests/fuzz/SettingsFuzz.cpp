// Feeds any bytes to the star field as its settings file. Whatever the file
// holds, the field either comes up with a count it can hold and draws, or
// fails with the errors meant for a bad file; what it then saves loads back
// to the same settings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "engine/TCosmara.h"
#include "graphics/Image.h"
#include "system/Exceptions.h"

namespace {
void WriteSettings(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen("Cosmara.ini", "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const auto dir = std::filesystem::temp_directory_path() / ("cosmara-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteSettings(data, size);
    TImage image;
    image.SetBounds(0, 0, 64, 48);
    try {
        TCosmara sky(&image);
        if (uint32_t(sky.StarCount()) > TCosmara::MaxStars) std::abort();
        sky.Resize();
        sky.DrawFrame();
        sky.DrawFrame();
        sky.SaveSettings();
        TCosmara again(&image);
        if (again.IsColored() != sky.IsColored() || again.IsRotating() != sky.IsRotating() ||
            again.StarCount() != sky.StarCount())
            std::abort();
    } catch (const std::length_error&) {
        // A count the field cannot hold: the error the user is shown.
    }
    return 0;
}
