#pragma once
// One output as the compositor describes it: its mode in pixels, its integer
// scale, and where it lies in the compositor's logical space (from
// xdg-output where offered, else from wl_output's geometry and mode).
#include <wayland-client.h>

#include <cstdint>

#include "graphics/Rect.h"
#include "xdg-output-unstable-v1-client-protocol.h"

class TOutput;

// Told when an output has said all it has to say, first or anew.
class TOutputWatcher {
public:
    virtual ~TOutputWatcher() = default;
    virtual void OutputReady(TOutput& output) = 0;
};

class TOutput {
public:
    // Takes the bound wl_output; `name` is its global's.
    TOutput(wl_output* output, uint32_t name, TOutputWatcher& watcher);
    ~TOutput();
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    // Asks for the logical position and size too.
    void Describe(zxdg_output_manager_v1* manager);

    wl_output* Handle() const { return FOutput; }
    uint32_t Name() const { return FName; }
    bool Ready() const { return FReady; }
    int Scale() const { return FScale; }
    int ModeWidth() const { return FModeWidth; }
    int ModeHeight() const { return FModeHeight; }
    // The output's place in the compositor's logical space.
    TRect Logical() const;

private:
    static void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                           const char*, int32_t);
    static void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void OnDone(void* data, wl_output*);
    static void OnScale(void* data, wl_output*, int32_t factor);
    static const wl_output_listener Listener;

    static void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y);
    static void OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height);
    static void OnXdgDone(void* data, zxdg_output_v1*);
    static const zxdg_output_v1_listener XdgListener;

    wl_output* FOutput;
    zxdg_output_v1* FXdgOutput = nullptr;
    uint32_t FName;
    TOutputWatcher& Watcher;
    bool FReady = false;
    int FScale = 1;
    int FModeWidth = 0;
    int FModeHeight = 0;
    int GeometryX = 0;
    int GeometryY = 0;
    // From xdg-output; a width of 0 until it says.
    TRect FLogical{};
};
