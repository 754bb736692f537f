/*
 * Starts the position generator afresh, builds a white star field and folds each drawn frame into
 * one 32-bit hash, returning no hashes when the field cannot be set up.
 */
#include "tests/web/FrameDigest.h"

#include "framework/system/Random.h"
#include "web/CanvasPicture.h"

std::vector<uint32_t> WhiteFrameDigests(int width, int height, int stars, bool rotating, int frames)
{
    std::vector<uint32_t> digests;
    if (!StarCountProblem(stars).empty()) return digests;
    SeedPositionRandom(PositionSeed);
    TCanvasPicture picture({false, rotating, stars});
    if (!picture.Resize(width, height)) return digests;
    const size_t count = size_t(width) * size_t(height);
    for (int frame = 0; frame < frames; ++frame) {
        picture.DrawFrame();
        uint32_t hash = 2166136261u;
        const uint32_t* pixels = picture.Pixels();
        // Unsigned arithmetic wraps at 32 bits; each step takes a whole pixel, not a byte.
        for (size_t i = 0; i < count; ++i) hash = (hash ^ pixels[i]) * 16777619u;
        digests.push_back(hash);
    }
    return digests;
}
