#pragma once
// One surface of the saver with its role and its hack: an output's (an
// overlay of the layer shell, or a full-screen toplevel where there is none)
// or --window's own window. It follows what the compositor says of its size
// and scale, lays its picture out over the outputs it spans, and draws a
// frame when the driver says one is due.
#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "wayland/Registry.h"
#include "wayland/WaylandHack.h"

class TView {
public:
    // Covers `output`; --window's own window when it is null.
    TView(const TRegistry& registry, TOutput* output, const TMakeWaylandHack& make, const TDriverOptions& options);
    ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    TOutput* Output() const { return FOutput; }
    // An output changed its scale, size or place: the layout may follow.
    void OutputsChanged();

    // The compositor will not show it any more (its output went).
    bool Gone() const { return FGone; }
    // The compositor asked the window to close, as a user closes a window.
    bool CloseAsked() const { return FCloseAsked; }
    // Why the hack could not be set up, from within the compositor's events.
    const std::string& Failure() const { return FFailure; }

    // Configured, and the compositor has shown the last frame: the next one
    // may be drawn once it is due.
    bool Waiting() const { return Hack && !Frame; }
    int64_t Due() const { return FDue; }
    void Draw(int64_t now);

private:
    static void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                                 uint32_t height);
    static void OnLayerClosed(void* data, zwlr_layer_surface_v1*);
    static const zwlr_layer_surface_v1_listener LayerListener;

    static void OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial);
    static const xdg_surface_listener XdgSurfaceListener;
    static void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*);
    static void OnToplevelClose(void* data, xdg_toplevel*);
    static const xdg_toplevel_listener ToplevelListener;

    static void OnSurfaceEnter(void* data, wl_surface*, wl_output* output);
    static const wl_surface_listener SurfaceListener;
    static void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale);
    static const wp_fractional_scale_v1_listener FractionalListener;
    static void OnFrameDone(void* data, wl_callback* callback, uint32_t);
    static const wl_callback_listener FrameListener;

    // Called from the compositor's events, under libwayland's C frames: a
    // failure is kept for the driver instead of unwinding there.
    void Apply(int width, int height);
    void Resize(int width, int height);
    TSurfaceLayout LayoutFor(int pixelWidth, int pixelHeight) const;

    const TRegistry& Registry;
    TOutput* FOutput;
    TMakeWaylandHack Make;
    TDriverOptions Options;

    wl_surface* Surface = nullptr;
    zwlr_layer_surface_v1* Layer = nullptr;
    xdg_surface* XdgSurface = nullptr;
    xdg_toplevel* Toplevel = nullptr;
    // Where the compositor offers fractional scales: the scale it prefers for
    // the surface, in 120ths (0 until it says), and the viewport that shows
    // a buffer of that many pixels at the logical size.
    wp_fractional_scale_v1* Fractional = nullptr;
    wp_viewport* Viewport = nullptr;
    uint32_t Scale120 = 0;
    // The size the compositor gave, in its logical units, and the scale.
    int Width = 0;
    int Height = 0;
    int PendingWidth = 0;
    int PendingHeight = 0;
    int Scale = 1;
    bool FGone = false;
    bool FCloseAsked = false;
    std::string FFailure;
    wl_callback* Frame = nullptr;
    int64_t FDue = 0;
    std::unique_ptr<TWaylandHack> Hack;
};
