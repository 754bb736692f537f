#pragma once
#include <cstdint>
#include <vector>

#include "engine/Settings.h"
#include "engine/TStar.h"

class TImage;

// The star field of one window: its stars, the two display modes, and the
// settings file they are loaded from and saved to.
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
    bool IsColored() const { return Colored; }
    bool IsRotating() const { return Rotating; }
    int32_t StarCount() const { return int32_t(Stars.size()); }
    TSettings Settings() const { return {Colored, Rotating, StarCount()}; }

    void LoadSettings();
    void SaveSettings();
    // The file's settings without making a field; raises when it cannot be read.
    static TSettings ReadSettings();

    // For tests: the stars in drawing order.
    const std::vector<TStar>& GetStars() const { return Stars; }

    // Far above anything the dialog offers (10000), low enough that a damaged
    // file cannot make the program eat all memory.
    static constexpr uint32_t MaxStars = 1000000;

private:
    void Apply(const TSettings& settings);

    bool Colored = true;
    bool Rotating = true;
    TImage* Image;
    // One block: a frame walks them in order.
    std::vector<TStar> Stars;
    // The last size the picture could not be made in, or -1.
    int UnmadeWidth = -1;
    int UnmadeHeight = -1;
};
