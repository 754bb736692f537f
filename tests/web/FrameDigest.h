#pragma once
// Fingerprints of a white star field's first frames, for comparing the
// WebAssembly build's frames with the native build's: in white mode the
// frames depend only on the fixed-seed birth points and the arithmetic.
#include <cstdint>
#include <vector>

// One FNV-1a hash over the 32-bit pixels of the whole picture a frame, as the page draws it (red
// first, opaque), the position generator started from its fixed seed. Empty
// when the picture or the count cannot be had.
std::vector<uint32_t> WhiteFrameDigests(int width, int height, int stars, bool rotating, int frames);
