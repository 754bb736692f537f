// Prints the hashes of a white star field's first frames, one a line, in
// hexadecimal: the native side of the comparison with the web page's module.
// Usage: cosmara_frame_digest WIDTH HEIGHT STARS ROTATING FRAMES
#include <cstdio>
#include <cstdlib>

#include "tests/web/FrameDigest.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT STARS ROTATING FRAMES\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), stars = std::atoi(argv[3]);
    const std::vector<uint32_t> digests =
        WhiteFrameDigests(width, height, stars, std::atoi(argv[4]) != 0, std::atoi(argv[5]));
    if (digests.empty()) {
        std::fprintf(stderr, "no picture of %d x %d with %d stars\n", width, height, stars);
        return 1;
    }
    for (uint32_t d : digests) std::printf("%08x\n", unsigned(d));
    return 0;
}
