#include "wayland/View.h"

#include <algorithm>
#include <exception>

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
} // namespace

TView::TView(const TRegistry& registry, TOutput* output, const TMakeWaylandHack& make, const TDriverOptions& options)
    : Registry(registry), FOutput(output), Make(make), Options(options), Scale(output ? output->Scale() : 1)
{
    Surface = wl_compositor_create_surface(Registry.Compositor);
    wl_surface_add_listener(Surface, &SurfaceListener, this);
    if (Registry.FractionalScales && Registry.Viewporter) {
        Fractional = wp_fractional_scale_manager_v1_get_fractional_scale(Registry.FractionalScales, Surface);
        wp_fractional_scale_v1_add_listener(Fractional, &FractionalListener, this);
        Viewport = wp_viewporter_get_viewport(Registry.Viewporter, Surface);
    }
    if (Registry.LayerShell && output) {
        Layer = zwlr_layer_shell_v1_get_layer_surface(Registry.LayerShell, Surface, output->Handle(),
                                                      ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "cosmara");
        zwlr_layer_surface_v1_add_listener(Layer, &LayerListener, this);
        zwlr_layer_surface_v1_set_anchor(Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over panels too, not beside them.
        zwlr_layer_surface_v1_set_exclusive_zone(Layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(Layer, 1);
        zwlr_layer_surface_v1_set_size(Layer, 0, 0);
    } else {
        XdgSurface = xdg_wm_base_get_xdg_surface(Registry.WmBase, Surface);
        xdg_surface_add_listener(XdgSurface, &XdgSurfaceListener, this);
        Toplevel = xdg_surface_get_toplevel(XdgSurface);
        xdg_toplevel_add_listener(Toplevel, &ToplevelListener, this);
        xdg_toplevel_set_title(Toplevel, OwnWindowTitle);
        xdg_toplevel_set_app_id(Toplevel, OwnWindowAppId);
        if (output) xdg_toplevel_set_fullscreen(Toplevel, output->Handle());
    }
    // The first commit carries no buffer: it asks for the first configure.
    wl_surface_commit(Surface);
}

TView::~TView()
{
    // The hack's buffers go before the surface they were attached to.
    Hack.reset();
    if (Frame) wl_callback_destroy(Frame);
    if (Fractional) wp_fractional_scale_v1_destroy(Fractional);
    if (Viewport) wp_viewport_destroy(Viewport);
    if (Layer) zwlr_layer_surface_v1_destroy(Layer);
    if (Toplevel) xdg_toplevel_destroy(Toplevel);
    if (XdgSurface) xdg_surface_destroy(XdgSurface);
    wl_surface_destroy(Surface);
}

void TView::OutputsChanged()
{
    if (FOutput && FOutput->Scale() != Scale) Scale = FOutput->Scale();
    if (Hack) Apply(Width, Height);
}

void TView::Draw(int64_t now)
{
    Frame = wl_surface_frame(Surface);
    wl_callback_add_listener(Frame, &FrameListener, this);
    FDue = NextFrameDue(FDue, Hack->DrawFrame(), now);
}

void TView::Apply(int width, int height)
{
    try {
        Resize(width, height);
    } catch (const std::exception& e) {
        if (FFailure.empty()) FFailure = e.what();
    }
}

// The compositor gave the surface a size (0 x 0: ours to choose). sway gives
// a full-screen toplevel its output's size only once it holds a buffer, so
// the first one has the output's size already.
void TView::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        if (FOutput && FOutput->ModeWidth() > 0) {
            width = FOutput->ModeWidth() / Scale;
            height = FOutput->ModeHeight() / Scale;
        } else if (Hack) {
            width = Width;
            height = Height;
        } else {
            width = OwnWindowWidth;
            height = OwnWindowHeight;
        }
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
        wl_surface_set_buffer_scale(Surface, 1);
        wp_viewport_set_destination(Viewport, width, height);
    } else {
        wl_surface_set_buffer_scale(Surface, Scale);
    }
    const TSurfaceLayout layout = LayoutFor(int(pixelWidth), int(pixelHeight));
    if (!Hack) {
        Hack = Make(Registry.Shm, Surface, layout, Options);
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

void TView::OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    TView& view = *static_cast<TView*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    view.Apply(int(width), int(height));
}

// The output went, or the compositor will not show the surface any more.
void TView::OnLayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<TView*>(data)->FGone = true; }

const zwlr_layer_surface_v1_listener TView::LayerListener = {
    .configure = OnLayerConfigure,
    .closed = OnLayerClosed,
};

void TView::OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    TView& view = *static_cast<TView*>(data);
    xdg_surface_ack_configure(surface, serial);
    view.Apply(view.PendingWidth, view.PendingHeight);
}

const xdg_surface_listener TView::XdgSurfaceListener = {
    .configure = OnXdgConfigure,
};

void TView::OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    TView& view = *static_cast<TView*>(data);
    view.PendingWidth = width;
    view.PendingHeight = height;
}

void TView::OnToplevelClose(void* data, xdg_toplevel*) { static_cast<TView*>(data)->FCloseAsked = true; }

const xdg_toplevel_listener TView::ToplevelListener = {
    .configure = OnToplevelConfigure,
    .close = OnToplevelClose,
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

// --window's window draws in the pixels of the output it is on.
void TView::OnSurfaceEnter(void* data, wl_surface*, wl_output* entered)
{
    TView& view = *static_cast<TView*>(data);
    if (view.FOutput) return;
    for (const auto& output : view.Registry.Outputs)
        if (output->Handle() == entered && output->Scale() != view.Scale) {
            view.Scale = output->Scale();
            if (view.Hack) view.Apply(view.Width, view.Height);
        }
}

const wl_surface_listener TView::SurfaceListener = {
    .enter = OnSurfaceEnter,
    .leave = [](void*, wl_surface*, wl_output*) {},
};

void TView::OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    TView& view = *static_cast<TView*>(data);
    if (scale == 0 || scale == view.Scale120) return;
    view.Scale120 = scale;
    if (view.Hack) view.Apply(view.Width, view.Height);
}

const wp_fractional_scale_v1_listener TView::FractionalListener = {
    .preferred_scale = OnPreferredScale,
};

void TView::OnFrameDone(void* data, wl_callback* callback, uint32_t)
{
    TView& view = *static_cast<TView*>(data);
    wl_callback_destroy(callback);
    view.Frame = nullptr;
}

const wl_callback_listener TView::FrameListener = {
    .done = OnFrameDone,
};
