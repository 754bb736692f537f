/*
 * Seeds the star positions, draws the asked number of frames and hashes each whole picture into
 * one 32-bit value; a refused star count or picture size gives an empty list.
 */
#include "web/FrameDigest.h"

#include "system/Random.h"
#include "web/Page.h"

std::vector<uint32_t> WhiteFrameDigests(int width, int height, int stars, bool rotating, int frames)
{
    std::vector<uint32_t> digests;
    if (!StarCountProblem(stars).empty()) return digests;
    // Must come before Resize, where the stars are born.
    SeedPositionRandom(kPositionSeed);
    TPage page({false, rotating, stars});
    if (!page.Resize(width, height)) return digests;
    const size_t count = size_t(width) * size_t(height);
    for (int frame = 0; frame < frames; ++frame) {
        page.DrawFrame();
        uint32_t hash = 2166136261u;
        const uint32_t* pixels = page.Pixels();
        for (size_t i = 0; i < count; ++i) hash = (hash ^ pixels[i]) * 16777619u;
        digests.push_back(hash);
    }
    return digests;
}
