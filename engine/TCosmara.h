#pragma once
// The star field of one window: the plain star field bound to the window's
// image and to the settings file the field is loaded from and saved to.
#include <cstdint>
#include <vector>

#include "engine/Settings.h"
#include "engine/StarField.h"

class TImage;

// What the stars of a field on `image` see of it now: the image's size, and
// the pixels of its bitmap inside it (none while it has no picture).
TStarSpace StarSpaceOf(TImage* image);

class TCosmara {
public:
    // Takes its settings from the settings file, or the defaults without one.
    explicit TCosmara(TImage* image);
    // Takes the settings given and touches no file.
    TCosmara(TImage* image, const TSettings& settings);
    ~TCosmara();
    TCosmara(const TCosmara&) = delete;
    TCosmara& operator=(const TCosmara&) = delete;

    void DrawFrame();
    // Paints and steps every star on the picture as it is, without clearing it
    // first: a frame without its first half.
    void DrawStars();
    void Resize();
    void SetColored(const bool& on);
    void SetRotating(const bool& on);
    void SetStarCount(const int32_t& count);
    bool IsColored() const { return Field.IsColored(); }
    bool IsRotating() const { return Field.IsRotating(); }
    int32_t StarCount() const { return Field.StarCount(); }
    TSettings Settings() const { return Field.Settings(); }

    void LoadSettings();
    void SaveSettings();
    // The file's settings without making a field; raises when it cannot be read.
    static TSettings ReadSettings();

    // For tests: the stars in drawing order.
    const std::vector<TStar>& GetStars() const { return Field.GetStars(); }

    static constexpr uint32_t MaxStars = ::MaxStars;

private:
    void Apply(const TSettings& settings);
    // The image's picture as the field draws on it; notes when anybody but
    // the field drew there since its last frame.
    TPixelView DrawingSurface();

    TImage* Image;
    TStarField Field;
    // The canvas's count of drawings when the field last drew.
    uint32_t DrawingCountSeen = 0;
    // The last size the picture could not be made in, or -1.
    int RefusedWidth = -1;
    int RefusedHeight = -1;
};
