#pragma once
// An image of a given size with a bitmap to match, as a window gives the
// engine after it has been laid out.
#include "engine/TCosmara.h"
#include "framework/graphics/Image.h"

struct Picture {
    Picture(int w, int h)
    {
        Image.SetBounds(0, 0, w, h);
        Image.Picture()->Bitmap()->SetSize(w, h);
    }
    TBitmap& Bitmap() { return *Image.Picture()->Bitmap(); }
    // What a star sees of the picture now.
    TStarSpace View() { return StarSpaceOf(&Image); }
    uint32_t At(int x, int y) { return Bitmap().ScanLine(y)[x]; }
    int Count(uint32_t value)
    {
        int n = 0;
        for (int y = 0; y < Bitmap().Height(); ++y)
            for (int x = 0; x < Bitmap().Width(); ++x) n += At(x, y) == value;
        return n;
    }
    void Clear()
    {
        Bitmap().Canvas()->Brush.Color = clBlack;
        Bitmap().Canvas()->FillRect(Rect(0, 0, Bitmap().Width(), Bitmap().Height()));
    }
    TImage Image;
};
