#pragma once
// What a window that shows pictures does with them: owns them, repaints their
// rectangle when they change, and blits them unscaled when it paints. Forms
// and panels both host pictures this way.
#include "framework/system/Win32.h"

#include <memory>
#include <vector>

#include "framework/ui/ImageControl.h"

using TImageList = std::vector<std::unique_ptr<TImageControl>>;

// A new picture of `images`, shown in `window`: the handle is read at each
// change, so it may be made or remade later.
TImageControl* AddHostedImage(TImageList& images, const HWND& window);

// Blits every picture at its place, unscaled, one blit each, and cuts it out
// of the clipping region so that the caller's background fill leaves it alone.
void BlitHostedImages(HDC dc, TImageList& images);
