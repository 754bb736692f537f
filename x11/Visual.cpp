/*
 * Compares the class, depth and colour masks with the engine's pixel layout; one mismatch is
 * enough for the refusal, which names the depth.
 */
#include "x11/Visual.h"

std::string UnsupportedVisual(const Visual* visual, int depth)
{
    if (visual->c_class != TrueColor || (depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF)
        return "the window's visual is not TrueColor of depth 24 or 32 with 8 bits of red, green and blue "
               "(depth " +
               std::to_string(depth) + ")";
    return "";
}
