#pragma once
// One surface of the saver with its role and its hack: an output's (an
// overlay of the layer shell, or a full-screen toplevel where there is none)
// or --window's own window. Its events only record what the compositor said
// of its size and scale; once a pass the driver's loop has it follow that,
// laying its picture out over the outputs it spans, and draw a frame when
// one is due.
#include <wayland-client.h>

#include <cstdint>
#include <memory>

#include "wayland/Owned.h"
#include "wayland/Registry.h"
#include "wayland/WaylandHack.h"

class TView {
public:
    // Covers `output`; --window's own window when it is null.
    TView(const TRegistry& registry, TOutput* output, const TMakeWaylandHack& make, const TDriverOptions& options);
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    TOutput* Output() const { return FOutput; }
    // An output changed its scale, size or place: the layout may follow.
    void OutputsChanged() { Relayout = true; }
    // Applies what the events said since the last pass: the first size sets
    // the hack up, a later one lays it out anew. Raises std::exception with
    // a one-line reason where a buffer cannot be made. A size told while its
    // output is midway through a new description waits for that to end, so
    // that no buffer is made at a scale about to change.
    void Follow();

    // The compositor will not show it any more (its output went).
    bool Gone() const { return FGone; }
    // The compositor asked the window to close, as a user closes a window.
    bool CloseAsked() const { return FCloseAsked; }

    // Configured, and the compositor has shown the last frame: the next one
    // may be drawn once it is due.
    bool Waiting() const { return Hack && !Frame; }
    int64_t Due() const { return FDue; }
    void Draw(int64_t now);

    // What its events tell, recorded for Follow.
    void Configured(int width, int height);
    void ToplevelSized(int width, int height);
    void ToplevelConfigured() { Configured(ToplevelWidth, ToplevelHeight); }
    void Closed() { FGone = true; }
    void CloseRequested() { FCloseAsked = true; }
    void Entered(wl_output* output);
    void PreferredScale(uint32_t scale120);
    void FrameShown() { Frame.reset(); }

private:
    void Resize(int width, int height);
    TSurfaceLayout LayoutFor(int pixelWidth, int pixelHeight) const;

    const TRegistry& Registry;
    TOutput* FOutput;
    TMakeWaylandHack Make;
    TDriverOptions Options;

    // Declared first: destroyed last, after its roles, its helpers and the
    // hack's buffers that were attached to it.
    TOwned<wl_surface> Surface{nullptr, wl_surface_destroy};
    TOwned<xdg_surface> XdgSurface{nullptr, xdg_surface_destroy};
    TOwned<xdg_toplevel> Toplevel{nullptr, xdg_toplevel_destroy};
    TOwned<zwlr_layer_surface_v1> Layer{nullptr, zwlr_layer_surface_v1_destroy};
    // Where the compositor offers fractional scales: the scale it prefers for
    // the surface, in 120ths (0 until it says), and the viewport that shows
    // a buffer of that many pixels at the logical size.
    TOwned<wp_viewport> Viewport{nullptr, wp_viewport_destroy};
    TOwned<wp_fractional_scale_v1> Fractional{nullptr, wp_fractional_scale_v1_destroy};
    TOwned<wl_callback> Frame{nullptr, wl_callback_destroy};
    std::unique_ptr<TWaylandHack> Hack;

    uint32_t Scale120 = 0;
    // The size the compositor gave, in its logical units, and the scale.
    int Width = 0;
    int Height = 0;
    int Scale = 1;
    // Told and not yet followed.
    bool Pending = false;
    int PendingWidth = 0;
    int PendingHeight = 0;
    int ToplevelWidth = 0;
    int ToplevelHeight = 0;
    bool Relayout = false;
    // --window's: the output it is on, whose pixels it draws in.
    wl_output* On = nullptr;
    bool FGone = false;
    bool FCloseAsked = false;
    int64_t FDue = 0;
};
