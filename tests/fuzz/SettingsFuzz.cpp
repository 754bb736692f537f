// Feeds any bytes to the star field as the content of its settings file,
// parsed in memory. Whatever the bytes hold, they give settings that are saved
// back the same; the field made from them either comes up and draws, or fails
// with the error meant for a count it cannot hold, exactly when the count is
// beyond its limit.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "engine/TCosmara.h"
#include "framework/graphics/Image.h"

namespace {
// A field takes time in proportion to its stars: a million take most of a
// second under the sanitizers. A count the field accepts is therefore made
// with at most this many, so that the fuzzer spends its time on many inputs
// rather than on a few big fields; big fields are the unit tests' part.
constexpr int32_t MostStars = 16;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TSettings settings = SettingsFromBytes(data, size);
    const TSettingsBytes saved = SettingsToBytes(settings);
    const TSettings again = SettingsFromBytes(saved.data(), saved.size());
    if (again.Colored != settings.Colored || again.Rotating != settings.Rotating ||
        again.StarCount != settings.StarCount)
        std::abort();

    const bool holdable = uint32_t(settings.StarCount) <= TCosmara::MaxStars;
    TSettings made = settings;
    if (holdable && made.StarCount > MostStars) made.StarCount = MostStars;
    TImage image;
    image.SetBounds(0, 0, 40, 30);
    try {
        TCosmara sky(&image, made);
        if (!holdable || sky.StarCount() != made.StarCount || sky.IsColored() != made.Colored ||
            sky.IsRotating() != made.Rotating)
            std::abort();
        sky.Resize();
        sky.DrawFrame();
        sky.DrawFrame();
    } catch (const std::length_error&) {
        if (holdable) std::abort();
    }
    return 0;
}
