#include "wayland/View.h"

#include <algorithm>

#include "hack/Clock.h"
#include "hack/OwnWindow.h"
#include "hack/Pacing.h"
#include "wayland/ShmBuffer.h"

namespace {
// The smallest rectangle that holds both.
TRect Bounding(const TRect& a, const TRect& b)
{
    return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom));
}

TView& Of(void* data) { return *static_cast<TView*>(data); }

void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    Of(data).Configured(int(width), int(height));
}

const zwlr_layer_surface_v1_listener LayerListener = {
    .configure = OnLayerConfigure,
    // The output went, or the compositor will not show the surface any more.
    .closed = [](void* data, zwlr_layer_surface_v1*) { Of(data).Closed(); },
};

void OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    Of(data).ToplevelConfigured();
}

const xdg_surface_listener XdgSurfaceListener = {
    .configure = OnXdgConfigure,
};

const xdg_toplevel_listener ToplevelListener = {
    .configure = [](void* data, xdg_toplevel*, int32_t width, int32_t height,
                    wl_array*) { Of(data).ToplevelSized(width, height); },
    .close = [](void* data, xdg_toplevel*) { Of(data).CloseRequested(); },
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wl_surface_listener SurfaceListener = {
    .enter = [](void* data, wl_surface*, wl_output* output) { Of(data).Entered(output); },
    .leave = [](void*, wl_surface*, wl_output*) {},
};

const wp_fractional_scale_v1_listener FractionalListener = {
    .preferred_scale = [](void* data, wp_fractional_scale_v1*, uint32_t scale) { Of(data).PreferredScale(scale); },
};

void OnFrameDone(void* data, wl_callback*, uint32_t) { Of(data).FrameShown(); }

const wl_callback_listener FrameListener = {
    .done = OnFrameDone,
};
} // namespace

TView::TView(const TRegistry& registry, TOutput* output, const TMakeWaylandHack& make, const TDriverOptions& options)
    : Registry(registry), FOutput(output), Make(make), Options(options), Scale(output ? output->Scale() : 1)
{
    Surface.reset(wl_compositor_create_surface(Registry.Compositor.get()));
    wl_surface_add_listener(Surface.get(), &SurfaceListener, this);
    if (Registry.FractionalScales && Registry.Viewporter) {
        Fractional.reset(
            wp_fractional_scale_manager_v1_get_fractional_scale(Registry.FractionalScales.get(), Surface.get()));
        wp_fractional_scale_v1_add_listener(Fractional.get(), &FractionalListener, this);
        Viewport.reset(wp_viewporter_get_viewport(Registry.Viewporter.get(), Surface.get()));
    }
    if (Registry.LayerShell && output) {
        Layer.reset(zwlr_layer_shell_v1_get_layer_surface(Registry.LayerShell.get(), Surface.get(), output->Handle(),
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "cosmara"));
        zwlr_layer_surface_v1* layer = Layer.get();
        zwlr_layer_surface_v1_add_listener(layer, &LayerListener, this);
        zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over panels too, not beside them.
        zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
        zwlr_layer_surface_v1_set_size(layer, 0, 0);
    } else {
        XdgSurface.reset(xdg_wm_base_get_xdg_surface(Registry.WmBase.get(), Surface.get()));
        xdg_surface_add_listener(XdgSurface.get(), &XdgSurfaceListener, this);
        Toplevel.reset(xdg_surface_get_toplevel(XdgSurface.get()));
        xdg_toplevel* toplevel = Toplevel.get();
        xdg_toplevel_add_listener(toplevel, &ToplevelListener, this);
        xdg_toplevel_set_title(toplevel, OwnWindowTitle);
        xdg_toplevel_set_app_id(toplevel, OwnWindowAppId);
        if (output) xdg_toplevel_set_fullscreen(toplevel, output->Handle());
    }
    // The first commit carries no buffer: it asks for the first configure.
    wl_surface_commit(Surface.get());
}

void TView::Configured(int width, int height)
{
    Pending = true;
    PendingWidth = width;
    PendingHeight = height;
}

void TView::ToplevelSized(int width, int height)
{
    ToplevelWidth = width;
    ToplevelHeight = height;
}

void TView::Entered(wl_output* output)
{
    On = output;
    Relayout = true;
}

void TView::PreferredScale(uint32_t scale120)
{
    if (scale120 == 0 || scale120 == Scale120) return;
    Scale120 = scale120;
    Relayout = true;
}

void TView::Follow()
{
    if (FOutput && !FOutput->Settled()) return;
    // --window's window draws in the pixels of the output it is on.
    int scale = Scale;
    if (FOutput) {
        scale = FOutput->Scale();
    } else {
        for (const auto& output : Registry.Outputs)
            if (output->Handle() == On && output->Ready()) scale = output->Scale();
    }
    const bool rescaled = scale != Scale;
    Scale = scale;
    if (Pending) {
        Pending = false;
        Relayout = false;
        Resize(PendingWidth, PendingHeight);
    } else if (Hack && (Relayout || rescaled)) {
        Relayout = false;
        Resize(Width, Height);
    }
}

void TView::Draw(int64_t now)
{
    Frame.reset(wl_surface_frame(Surface.get()));
    wl_callback_add_listener(Frame.get(), &FrameListener, this);
    FDue = NextFrameDue(FDue, Hack->DrawFrame(), now);
}

// The compositor gave the surface a size (0 x 0: ours to choose). sway gives
// a full-screen toplevel its output's size only once it holds a buffer, so
// the first one has the output's logical size already, as it is turned and
// scaled.
void TView::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        if (FOutput && FOutput->ModeWidth() > 0) {
            width = FOutput->Logical().Width();
            height = FOutput->Logical().Height();
        } else if (Hack) {
            width = Width;
            height = Height;
        } else {
            width = OwnWindowWidth;
            height = OwnWindowHeight;
        }
    }
    if (width <= 0 || height <= 0) {
        // Nothing can show on a surface of no size: nothing is drawn there
        // until it has one again.
        Hack.reset();
        Width = Height = 0;
        return;
    }
    Width = width;
    Height = height;
    // The compositor's numbers, multiplied in 64 bits and judged before any
    // buffer is made.
    int64_t pixelWidth = int64_t(width) * Scale, pixelHeight = int64_t(height) * Scale;
    if (Viewport && Scale120 > 0) {
        // A fractional scale: the buffer has the pixels the compositor will
        // show it in, and the viewport maps it onto the logical size.
        pixelWidth = (int64_t(width) * Scale120 + 60) / 120;
        pixelHeight = (int64_t(height) * Scale120 + 60) / 120;
    }
    CheckBufferSize(pixelWidth, pixelHeight);
    if (Viewport && Scale120 > 0) {
        wl_surface_set_buffer_scale(Surface.get(), 1);
        wp_viewport_set_destination(Viewport.get(), width, height);
    } else {
        wl_surface_set_buffer_scale(Surface.get(), Scale);
    }
    const TSurfaceLayout layout = LayoutFor(int(pixelWidth), int(pixelHeight));
    if (!Hack) {
        Hack = Make(Registry.Shm.get(), Surface.get(), layout, Options);
        FDue = NowMicroseconds();
    } else {
        Hack->Lay(layout);
    }
}

// A full-screen window is its output's size. Some compositors (cage's
// extended layout) give every full-screen window the whole layout instead:
// then each output's part of it gets a field of its own. The window then
// starts at the layout's top left corner, where such a compositor puts it.
TSurfaceLayout TView::LayoutFor(int pixelWidth, int pixelHeight) const
{
    TSurfaceLayout layout{pixelWidth, pixelHeight, {Rect(0, 0, pixelWidth, pixelHeight)}};
    if (!FOutput) return layout;
    const TRect own = FOutput->Logical();
    if (own.Width() == Width && own.Height() == Height) return layout;
    TRect all = own;
    for (const auto& output : Registry.Outputs)
        if (output->Ready()) all = Bounding(all, output->Logical());
    if (all.Width() != Width || all.Height() != Height) return layout;
    layout.Regions.clear();
    for (const auto& output : Registry.Outputs) {
        if (!output->Ready()) continue;
        const TRect part = output->Logical();
        // In buffer pixels: the logical units times the surface's scale.
        const auto x = [&](int at) { return int(int64_t(at - all.Left) * pixelWidth / Width); };
        const auto y = [&](int at) { return int(int64_t(at - all.Top) * pixelHeight / Height); };
        const TRect region = Rect(x(part.Left), y(part.Top), x(part.Right), y(part.Bottom));
        if (!region.Empty()) layout.Regions.push_back(region);
    }
    return layout;
}
