#include "engine/TCosmara.h"

#include <algorithm>
#include <memory>

#include "engine/SettingsPlace.h"
#include "framework/graphics/Image.h"
#include "framework/system/Exceptions.h"
#include "framework/system/FileStream.h"
#include "framework/system/Paths.h"
#include "framework/system/SysUtils.h"

TStarSpace StarSpaceOf(TImage* image)
{
    TPixelView surface;
    // Looking must not make a picture: the image's first canvas use sizes the
    // bitmap it makes to the image.
    TPicture* picture = image->Picture();
    if (!picture->Empty()) {
        TBitmap* bitmap = picture->Bitmap();
        // The memory is 32 bits per pixel already; saying so once a frame
        // stands for every pixel star.
        bitmap->SetPixelFormat(pf32bit);
        surface = bitmap->Surface();
        // A bitmap larger than the image (not yet resized) is drawn on only
        // where the image shows it.
        surface.Width = std::min(surface.Width, image->Width());
        surface.Height = std::min(surface.Height, image->Height());
    }
    return TStarSpace(image->Width(), image->Height(), surface);
}

TCosmara::TCosmara(TImage* image) : TCosmara(image, ReadSettings()) {}

TCosmara::TCosmara(TImage* image, const TSettings& settings)
    : Image(image), Field(settings, image->Width(), image->Height())
{
}

TCosmara::~TCosmara() = default;

void TCosmara::Apply(const TSettings& settings)
{
    Field.SetColored(settings.Colored);
    Field.SetRotating(settings.Rotating);
    SetStarCount(settings.StarCount);
}

TPixelView TCosmara::DrawingSurface()
{
    // The first use of the canvas makes a picture of the image's size.
    TCanvas* canvas = Image->Canvas();
    if (canvas->DrawingCount() != DrawingCountSeen) Field.Invalidate();
    Field.SetSize(Image->Width(), Image->Height());
    return StarSpaceOf(Image).Surface;
}

void TCosmara::DrawFrame()
{
    const TChangedArea& changes = Field.DrawFrame(DrawingSurface());
    DrawingCountSeen = Image->Canvas()->DrawingCount();
    // Once a frame, however many stars were painted.
    Image->PictureChanged(changes.Rects());
}

void TCosmara::DrawStars()
{
    Field.DrawStars(DrawingSurface());
    DrawingCountSeen = Image->Canvas()->DrawingCount();
    const std::vector<TRect> all = {Image->ClientRect()};
    Image->PictureChanged(all);
}

void TCosmara::Resize()
{
    const int width = Image->Width();
    const int height = Image->Height();
    // A size whose picture could not be made is not asked for again: its
    // error has been shown once, and the picture stays black (the bitmap is
    // empty) until the size changes.
    if (width != RefusedWidth || height != RefusedHeight) {
        RefusedWidth = -1;
        RefusedHeight = -1;
        try {
            Image->Picture()->Bitmap()->SetSize(width, height);
        } catch (...) {
            RefusedWidth = width;
            RefusedHeight = height;
            throw;
        }
    }
    Field.Resize(width, height);
}

void TCosmara::SetColored(const bool& on) { Field.SetColored(on); }

void TCosmara::SetRotating(const bool& on) { Field.SetRotating(on); }

void TCosmara::SetStarCount(const int32_t& count)
{
    // New stars are born in the image as it is now.
    Field.SetSize(Image->Width(), Image->Height());
    Field.SetStarCount(count);
}

TSettings TCosmara::ReadSettings()
{
    const TSettingsPlace place = SettingsPlace();
    const std::wstring& name = place.Fallback.empty() || FileExists(place.File) ? place.File : place.Fallback;
    TSettings settings;
    if (FileExists(name)) {
        TFileStream file(name, TFileMode::fmOpenRead);
        TSettingsBytes bytes = {};
        settings = SettingsFromBytes(bytes.data(), file.Read(bytes.data(), bytes.size()));
    }
    return settings;
}

void TCosmara::LoadSettings() { Apply(ReadSettings()); }

// The new content goes to a file beside the old one, which it replaces only
// once it is complete: a full disk or a crash never leaves a damaged file.
void TCosmara::SaveSettings()
{
    const TSettingsBytes bytes = SettingsToBytes(Settings());
    const TSettingsPlace place = SettingsPlace();
    const std::wstring& target = place.File;
    const std::wstring temporary = target + L".tmp";
    // Made on the first save. When it cannot be made (a file in its way),
    // creating the file in it fails below with the usual error.
    if (!place.Folder.empty()) (void)CreateDir(place.Folder);

    // Replacing works even where the old file may not be written to; such a
    // file is meant to stay as it is.
    CheckWritable(target);
    auto file = std::make_unique<TFileStream>(temporary, TFileMode::fmCreate, target);
    const bool written = file->Write(bytes.data(), bytes.size()) == bytes.size() && file->Flush();
    const unsigned long code = written ? 0 : LastOSError();
    file.reset();
    if (!written) {
        DeleteFileQuietly(temporary);
        throw EWriteError(FileErrorMessage(L"write", target, code));
    }
    try {
        ReplaceFile(temporary, target);
    } catch (...) {
        DeleteFileQuietly(temporary);
        throw;
    }
}
