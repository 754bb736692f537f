#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Settings.h"
#include "engine/TStar.h"

class TImage;

// The star field of one window: its stars, the two display modes, and the
// settings file they are loaded from and saved to.
class TCosmara {
public:
    explicit TCosmara(TImage* image);
    // Takes the given settings and touches no file.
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
};

// The name of the settings file, relative to the current directory.
extern const wchar_t* const SettingsFileName;
