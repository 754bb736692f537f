// The WebAssembly side of the frame comparison (FrameDigest.h), in a module
// of its own that only the tests load (build/web/test-site/digest.html): the
// shipped module carries none of it, and the digests' reseeding of the
// process-wide position generator reaches no running field.
#include <vector>

#include <emscripten/emscripten.h>

#include "tests/web/FrameDigest.h"

namespace {
std::vector<uint32_t> gDigests;
} // namespace

// The hashes of the first frames, or null when they could not be had.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* cosmara_white_digests(int width, int height, int stars, int rotating,
                                                                      int frames)
{
    gDigests = WhiteFrameDigests(width, height, stars, rotating != 0, frames);
    return gDigests.empty() ? nullptr : gDigests.data();
}
