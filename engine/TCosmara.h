#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/TStar.h"

class TImage;

// The star field of one window: its stars, the two display modes, and the
// settings file they are loaded from and saved to.
class TCosmara {
public:
    // What the settings file holds; without a file, the defaults.
    struct TSettings {
        bool Colored = true;
        bool Rotating = true;
        int32_t StarCount = 5000;
    };

    explicit TCosmara(TImage* image);
    // A field made from the settings given, without reading the file: the
    // dialog starts from these when the file's own cannot be honoured.
    TCosmara(TImage* image, const TSettings& settings);
    ~TCosmara();
    TCosmara(const TCosmara&) = delete;
    TCosmara& operator=(const TCosmara&) = delete;

    void DrawFrame();
    void Resize();
    void SetColored(const bool& on);
    void SetRotating(const bool& on);
    void SetStarCount(const int32_t& count);
    bool IsColored() const { return Colored; }
    bool IsRotating() const { return Rotating; }
    int32_t StarCount() const { return int32_t(Stars.size()); }

    void LoadSettings();
    void SaveSettings();
    // The file's settings without making a field; raises when it cannot be read.
    static TSettings ReadSettings();

    // For tests: the stars in drawing order.
    const std::vector<std::unique_ptr<TStar>>& GetStars() const { return Stars; }

    // Far above anything the dialog offers (10000), low enough that a damaged
    // file cannot make the program eat all memory.
    static constexpr uint32_t MaxStars = 1000000;

private:
    bool Colored = true;
    bool Rotating = true;
    TImage* Image;
    std::vector<std::unique_ptr<TStar>> Stars;
    // The last size the picture could not be made in, or -1.
    int UnmadeWidth = -1;
    int UnmadeHeight = -1;
};

// The name of the settings file, relative to the current directory.
extern const wchar_t* const SettingsFileName;
