#include "wayland/Driver.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "hack/Clock.h"
#include "hack/SignalPipe.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {
int Fail(const std::string& reason)
{
    std::fprintf(stderr, "cosmara-wayland: %s\n", reason.c_str());
    return 1;
}

// As the Windows saver: the first ten motions may be a bumped desk.
constexpr int kMotionsThatEnd = 11;
// The size of --window's window until the compositor picks one.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

class TClient;

struct TOutput {
    TClient* Client = nullptr;
    uint32_t Name = 0;
    wl_output* Output = nullptr;
    int32_t Scale = 1;
    int ModeWidth = 0;
    int ModeHeight = 0;
    bool Done = false;
};

// One surface with its role and its hack: on an output, or --window's.
struct TView {
    TClient* Client = nullptr;
    // The output it covers; null for --window's window.
    TOutput* Output = nullptr;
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
    bool Configured = false;
    bool Closed = false;
    wl_callback* Frame = nullptr;
    int64_t Due = 0;
    std::unique_ptr<TPacedHack> Hack;

    TView() = default;
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;
    ~TView()
    {
        // The hack's buffers go before the surface they were attached to.
        Hack.reset();
        if (Frame) wl_callback_destroy(Frame);
        if (Fractional) wp_fractional_scale_v1_destroy(Fractional);
        if (Viewport) wp_viewport_destroy(Viewport);
        if (Layer) zwlr_layer_surface_v1_destroy(Layer);
        if (Toplevel) xdg_toplevel_destroy(Toplevel);
        if (XdgSurface) xdg_surface_destroy(XdgSurface);
        if (Surface) wl_surface_destroy(Surface);
    }
};

class TClient {
public:
    TClient(const TDriverOptions& options, const TMakeSurfaceHack& make) : Options(options), Make(make) {}
    ~TClient();
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;
    int Run();

private:
    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void OnOutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                                 const char*, int32_t)
    {
    }
    static void OnOutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void OnOutputDone(void* data, wl_output*);
    static void OnOutputScale(void* data, wl_output*, int32_t factor);
    static void OnOutputName(void*, wl_output*, const char*) {}
    static void OnOutputDescription(void*, wl_output*, const char*) {}
    static void OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void OnSeatName(void*, wl_seat*, const char*) {}
    static void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                                 uint32_t height);
    static void OnLayerClosed(void* data, zwlr_layer_surface_v1*);
    static void OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial);
    static void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*);
    static void OnToplevelClose(void* data, xdg_toplevel*);
    static void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
    static void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
    static void OnSurfaceEnter(void* data, wl_surface*, wl_output* output);
    static void OnSurfaceLeave(void*, wl_surface*, wl_output*) {}
    static void OnFrameDone(void* data, wl_callback* callback, uint32_t);
    static void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale);

    // Input: every listener of a seat's devices, filled as the version bound
    // needs; those that end the program say so.
    static void OnPointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t);
    static void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
    static void OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t);
    static void OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state);
    static void OnPointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void OnPointerFrame(void*, wl_pointer*) {}
    static void OnPointerAxisSource(void*, wl_pointer*, uint32_t) {}
    static void OnPointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void OnPointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void OnPointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
    static void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
    static void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state);
    static void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
    static void OnTouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t);
    static void OnTouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
    static void OnTouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
    static void OnTouchFrame(void*, wl_touch*) {}
    static void OnTouchCancel(void*, wl_touch*) {}
    static void OnTouchShape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
    static void OnTouchOrientation(void*, wl_touch*, int32_t, wl_fixed_t) {}

    static const wl_registry_listener RegistryListener;
    static const wl_output_listener OutputListener;
    static const wl_seat_listener SeatListener;
    static const xdg_wm_base_listener WmBaseListener;
    static const zwlr_layer_surface_v1_listener LayerListener;
    static const xdg_surface_listener XdgSurfaceListener;
    static const xdg_toplevel_listener ToplevelListener;
    static const wl_surface_listener SurfaceListener;
    static const wl_callback_listener FrameListener;
    static const wp_fractional_scale_v1_listener FractionalListener;
    static const wl_pointer_listener PointerListener;
    static const wl_keyboard_listener KeyboardListener;
    static const wl_touch_listener TouchListener;

    void OutputReady(TOutput& output);
    void RemoveOutput(TOutput& output);
    void MakeView(TOutput* output);
    // Called from the compositor's events, under libwayland's C frames: a
    // failure ends the program with its reason instead of unwinding there.
    void Apply(TView& view, int width, int height);
    void Resize(TView& view, int width, int height);
    void Draw(TView& view, int64_t now);
    int Broken();

    TDriverOptions Options;
    TMakeSurfaceHack Make;
    bool ForceXdg = false;
    bool Started = false;
    bool End = false;
    int Motions = 0;
    std::string Failure;

    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    zwlr_layer_shell_v1* LayerShell = nullptr;
    xdg_wm_base* WmBase = nullptr;
    wp_viewporter* Viewporter = nullptr;
    wp_fractional_scale_manager_v1* FractionalScales = nullptr;
    wl_seat* Seat = nullptr;
    wl_pointer* Pointer = nullptr;
    wl_keyboard* Keyboard = nullptr;
    wl_touch* Touch = nullptr;
    std::vector<std::unique_ptr<TOutput>> Outputs;
    std::vector<std::unique_ptr<TView>> Views;
};

const wl_registry_listener TClient::RegistryListener = {&TClient::OnGlobal, &TClient::OnGlobalRemove};
const wl_output_listener TClient::OutputListener = {&TClient::OnOutputGeometry, &TClient::OnOutputMode,
                                                    &TClient::OnOutputDone,     &TClient::OnOutputScale,
                                                    &TClient::OnOutputName,     &TClient::OnOutputDescription};
const wl_seat_listener TClient::SeatListener = {&TClient::OnSeatCapabilities, &TClient::OnSeatName};
const xdg_wm_base_listener TClient::WmBaseListener = {&TClient::OnPing};
const zwlr_layer_surface_v1_listener TClient::LayerListener = {&TClient::OnLayerConfigure, &TClient::OnLayerClosed};
const xdg_surface_listener TClient::XdgSurfaceListener = {&TClient::OnXdgConfigure};
const xdg_toplevel_listener TClient::ToplevelListener = {&TClient::OnToplevelConfigure, &TClient::OnToplevelClose,
                                                         &TClient::OnToplevelBounds, &TClient::OnToplevelCapabilities};
const wl_surface_listener TClient::SurfaceListener = {&TClient::OnSurfaceEnter, &TClient::OnSurfaceLeave};
const wl_callback_listener TClient::FrameListener = {&TClient::OnFrameDone};
const wp_fractional_scale_v1_listener TClient::FractionalListener = {&TClient::OnPreferredScale};
const wl_pointer_listener TClient::PointerListener = {&TClient::OnPointerEnter,        &TClient::OnPointerLeave,
                                                      &TClient::OnPointerMotion,       &TClient::OnPointerButton,
                                                      &TClient::OnPointerAxis,         &TClient::OnPointerFrame,
                                                      &TClient::OnPointerAxisSource,   &TClient::OnPointerAxisStop,
                                                      &TClient::OnPointerAxisDiscrete, &TClient::OnPointerAxisValue120};
const wl_keyboard_listener TClient::KeyboardListener = {&TClient::OnKeymap,        &TClient::OnKeyboardEnter,
                                                        &TClient::OnKeyboardLeave, &TClient::OnKey,
                                                        &TClient::OnModifiers,     &TClient::OnRepeatInfo};
const wl_touch_listener TClient::TouchListener = {
    &TClient::OnTouchDown,   &TClient::OnTouchUp,    &TClient::OnTouchMotion,     &TClient::OnTouchFrame,
    &TClient::OnTouchCancel, &TClient::OnTouchShape, &TClient::OnTouchOrientation};

TClient::~TClient()
{
    Views.clear();
    if (Pointer) wl_pointer_destroy(Pointer);
    if (Keyboard) wl_keyboard_destroy(Keyboard);
    if (Touch) wl_touch_destroy(Touch);
    if (Seat) wl_seat_destroy(Seat);
    for (auto& output : Outputs) wl_output_destroy(output->Output);
    if (LayerShell) zwlr_layer_shell_v1_destroy(LayerShell);
    if (WmBase) xdg_wm_base_destroy(WmBase);
    if (FractionalScales) wp_fractional_scale_manager_v1_destroy(FractionalScales);
    if (Viewporter) wp_viewporter_destroy(Viewporter);
    if (Shm) wl_shm_destroy(Shm);
    if (Compositor) wl_compositor_destroy(Compositor);
    if (Registry) wl_registry_destroy(Registry);
    if (Display) wl_display_disconnect(Display);
}

void TClient::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    TClient& c = *static_cast<TClient*>(data);
    const std::string is = interface;
    // Damage in buffer pixels came with wl_compositor 4.
    if (is == wl_compositor_interface.name && version >= 4) {
        c.Compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (is == wl_shm_interface.name) {
        c.Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (is == zwlr_layer_shell_v1_interface.name && !c.ForceXdg) {
        c.LayerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    } else if (is == xdg_wm_base_interface.name) {
        c.WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c.WmBase, &WmBaseListener, &c);
    } else if (is == wp_viewporter_interface.name) {
        c.Viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        c.FractionalScales = static_cast<wp_fractional_scale_manager_v1*>(
            wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
    } else if (is == wl_seat_interface.name && !c.Seat) {
        c.Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(c.Seat, &SeatListener, &c);
    } else if (is == wl_output_interface.name && version >= 2) {
        auto output = std::make_unique<TOutput>();
        output->Client = &c;
        output->Name = name;
        output->Output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
        wl_output_add_listener(output->Output, &OutputListener, output.get());
        c.Outputs.push_back(std::move(output));
    }
}

void TClient::OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    TClient& c = *static_cast<TClient*>(data);
    for (auto& output : c.Outputs)
        if (output->Name == name) {
            c.RemoveOutput(*output);
            return;
        }
}

void TClient::OnOutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    TOutput& output = *static_cast<TOutput*>(data);
    output.ModeWidth = width;
    output.ModeHeight = height;
}

void TClient::OnOutputScale(void* data, wl_output*, int32_t factor)
{
    static_cast<TOutput*>(data)->Scale = std::max(factor, 1);
}

void TClient::OnOutputDone(void* data, wl_output*)
{
    TOutput& output = *static_cast<TOutput*>(data);
    output.Done = true;
    output.Client->OutputReady(output);
}

void TClient::OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    TClient& c = *static_cast<TClient*>(data);
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (pointer && !c.Pointer) {
        c.Pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c.Pointer, &PointerListener, &c);
    } else if (!pointer && c.Pointer) {
        wl_pointer_destroy(c.Pointer);
        c.Pointer = nullptr;
    }
    if (keyboard && !c.Keyboard) {
        c.Keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(c.Keyboard, &KeyboardListener, &c);
    } else if (!keyboard && c.Keyboard) {
        wl_keyboard_destroy(c.Keyboard);
        c.Keyboard = nullptr;
    }
    if (touch && !c.Touch) {
        c.Touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(c.Touch, &TouchListener, &c);
    } else if (!touch && c.Touch) {
        wl_touch_destroy(c.Touch);
        c.Touch = nullptr;
    }
}

// No cursor image: the pointer is hidden over every surface of ours.
void TClient::OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t)
{
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}

void TClient::OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t)
{
    TClient& c = *static_cast<TClient*>(data);
    if (++c.Motions >= kMotionsThatEnd) c.End = true;
}

void TClient::OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<TClient*>(data)->End = true;
}

void TClient::OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<TClient*>(data)->End = true;
}

void TClient::OnTouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t)
{
    static_cast<TClient*>(data)->End = true;
}

void TClient::OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                               uint32_t height)
{
    TView& view = *static_cast<TView*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    view.Client->Apply(view, int(width), int(height));
}

// The output went, or the compositor will not show the surface any more.
void TClient::OnLayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<TView*>(data)->Closed = true; }

void TClient::OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    TView& view = *static_cast<TView*>(data);
    view.PendingWidth = width;
    view.PendingHeight = height;
}

void TClient::OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    TView& view = *static_cast<TView*>(data);
    xdg_surface_ack_configure(surface, serial);
    view.Client->Apply(view, view.PendingWidth, view.PendingHeight);
}

void TClient::OnToplevelClose(void* data, xdg_toplevel*) { static_cast<TView*>(data)->Client->End = true; }

// --window's window draws in the pixels of the output it is on.
void TClient::OnSurfaceEnter(void* data, wl_surface*, wl_output* entered)
{
    TView& view = *static_cast<TView*>(data);
    if (view.Output) return;
    for (auto& output : view.Client->Outputs)
        if (output->Output == entered && output->Scale != view.Scale) {
            view.Scale = output->Scale;
            if (view.Configured) view.Client->Apply(view, view.Width, view.Height);
        }
}

void TClient::OnFrameDone(void* data, wl_callback* callback, uint32_t)
{
    TView& view = *static_cast<TView*>(data);
    wl_callback_destroy(callback);
    view.Frame = nullptr;
}

void TClient::OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    TView& view = *static_cast<TView*>(data);
    if (scale == 0 || scale == view.Scale120) return;
    view.Scale120 = scale;
    if (view.Configured) view.Client->Apply(view, view.Width, view.Height);
}

void TClient::OutputReady(TOutput& output)
{
    if (!Started || Options.Target == TTarget::OwnWindow) return;
    for (auto& view : Views)
        if (view->Output == &output) {
            if (view->Scale != output.Scale) {
                view->Scale = output.Scale;
                if (view->Configured) Apply(*view, view->Width, view->Height);
            }
            return;
        }
    MakeView(&output);
}

void TClient::RemoveOutput(TOutput& output)
{
    Views.erase(std::remove_if(Views.begin(), Views.end(), [&](const auto& v) { return v->Output == &output; }),
                Views.end());
    if (wl_output_get_version(output.Output) >= 3)
        wl_output_release(output.Output);
    else
        wl_output_destroy(output.Output);
    Outputs.erase(std::remove_if(Outputs.begin(), Outputs.end(), [&](const auto& o) { return o.get() == &output; }),
                  Outputs.end());
}

void TClient::MakeView(TOutput* output)
{
    auto view = std::make_unique<TView>();
    TView& v = *view;
    v.Client = this;
    v.Output = output;
    v.Scale = output ? output->Scale : 1;
    v.Surface = wl_compositor_create_surface(Compositor);
    wl_surface_add_listener(v.Surface, &SurfaceListener, &v);
    if (FractionalScales && Viewporter) {
        v.Fractional = wp_fractional_scale_manager_v1_get_fractional_scale(FractionalScales, v.Surface);
        wp_fractional_scale_v1_add_listener(v.Fractional, &FractionalListener, &v);
        v.Viewport = wp_viewporter_get_viewport(Viewporter, v.Surface);
    }
    if (LayerShell && output) {
        v.Layer = zwlr_layer_shell_v1_get_layer_surface(LayerShell, v.Surface, output->Output,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "cosmara");
        zwlr_layer_surface_v1_add_listener(v.Layer, &LayerListener, &v);
        zwlr_layer_surface_v1_set_anchor(v.Layer,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over panels too, not beside them.
        zwlr_layer_surface_v1_set_exclusive_zone(v.Layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(v.Layer, 1);
        zwlr_layer_surface_v1_set_size(v.Layer, 0, 0);
    } else {
        v.XdgSurface = xdg_wm_base_get_xdg_surface(WmBase, v.Surface);
        xdg_surface_add_listener(v.XdgSurface, &XdgSurfaceListener, &v);
        v.Toplevel = xdg_surface_get_toplevel(v.XdgSurface);
        xdg_toplevel_add_listener(v.Toplevel, &ToplevelListener, &v);
        xdg_toplevel_set_title(v.Toplevel, "Cosmara XE");
        xdg_toplevel_set_app_id(v.Toplevel, "cosmara");
        if (output) xdg_toplevel_set_fullscreen(v.Toplevel, output->Output);
    }
    // The first commit carries no buffer: it asks for the first configure.
    wl_surface_commit(v.Surface);
    Views.push_back(std::move(view));
}

// The compositor gave the surface a size (0 x 0: ours to choose). sway gives
// a full-screen toplevel its output's size only once it holds a buffer, so
// the first one has the output's size already.
void TClient::Apply(TView& view, int width, int height)
{
    try {
        Resize(view, width, height);
    } catch (const std::exception& e) {
        if (Failure.empty()) Failure = e.what();
        End = true;
    }
}

void TClient::Resize(TView& view, int width, int height)
{
    if (width <= 0 || height <= 0) {
        if (view.Output && view.Output->ModeWidth > 0) {
            width = view.Output->ModeWidth / view.Scale;
            height = view.Output->ModeHeight / view.Scale;
        } else if (view.Configured) {
            width = view.Width;
            height = view.Height;
        } else {
            width = kWindowWidth;
            height = kWindowHeight;
        }
    }
    view.Width = width;
    view.Height = height;
    int pixelWidth = width * view.Scale, pixelHeight = height * view.Scale;
    if (view.Viewport && view.Scale120 > 0) {
        // A fractional scale: the buffer has the pixels the compositor will
        // show it in, and the viewport maps it onto the logical size.
        pixelWidth = int((int64_t(width) * view.Scale120 + 60) / 120);
        pixelHeight = int((int64_t(height) * view.Scale120 + 60) / 120);
        wl_surface_set_buffer_scale(view.Surface, 1);
        wp_viewport_set_destination(view.Viewport, width, height);
    } else {
        wl_surface_set_buffer_scale(view.Surface, view.Scale);
    }
    if (!view.Hack)
        view.Hack = Make(Shm, view.Surface, pixelWidth, pixelHeight, Options);
    else
        view.Hack->Reshape(pixelWidth, pixelHeight);
    if (!view.Configured) view.Due = NowMicroseconds();
    view.Configured = true;
}

void TClient::Draw(TView& view, int64_t now)
{
    view.Frame = wl_surface_frame(view.Surface);
    wl_callback_add_listener(view.Frame, &FrameListener, &view);
    // A slow frame lowers the rate; frames never pile up.
    view.Due = std::max(view.Due + view.Hack->DrawFrame(), now);
}

int TClient::Broken()
{
    const int error = wl_display_get_error(Display);
    return Fail(std::string("the connection to the compositor broke: ") + std::strerror(error ? error : EPIPE));
}

int TClient::Run()
{
    const char* shell = std::getenv("COSMARA_WAYLAND_SHELL");
    ForceXdg = shell && std::strcmp(shell, "xdg") == 0;
    Display = wl_display_connect(nullptr);
    if (!Display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        return Fail(std::string("cannot connect to a Wayland compositor at \"") + (name && *name ? name : "wayland-0") +
                    "\"");
    }
    Registry = wl_display_get_registry(Display);
    wl_registry_add_listener(Registry, &RegistryListener, this);
    // The globals, then what each output says of itself.
    if (wl_display_roundtrip(Display) < 0 || wl_display_roundtrip(Display) < 0) return Broken();
    if (!Compositor) return Fail("the compositor offers no wl_compositor of version 4");
    if (!Shm) return Fail("the compositor offers no wl_shm");
    if (!LayerShell && !WmBase) return Fail("the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base");
    if (Options.Target == TTarget::OwnWindow && !WmBase) return Fail("the compositor offers no xdg_wm_base");

    Started = true;
    if (Options.Target == TTarget::OwnWindow) {
        MakeView(nullptr);
    } else {
        for (auto& output : Outputs)
            if (output->Done) MakeView(output.get());
    }

    const int fd = wl_display_get_fd(Display);
    while (!End && !StopRequested() && Failure.empty()) {
        const int64_t now = NowMicroseconds();
        Views.erase(std::remove_if(Views.begin(), Views.end(), [](const auto& v) { return v->Closed; }), Views.end());
        for (auto& view : Views)
            if (view->Configured && !view->Frame && view->Due <= now) Draw(*view, now);

        while (wl_display_prepare_read(Display) != 0)
            if (wl_display_dispatch_pending(Display) < 0) return Broken();
        short events = POLLIN;
        if (wl_display_flush(Display) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(Display);
                return Broken();
            }
            events |= POLLOUT;
        }
        int timeout = -1;
        for (auto& view : Views)
            if (view->Configured && !view->Frame) {
                const int wait = int(std::max<int64_t>(0, (view->Due - now + 999) / 1000));
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        pollfd waits[2] = {{fd, events, 0}, {StopSignalFd(), POLLIN, 0}};
        if (poll(waits, 2, timeout) > 0 && (waits[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(Display) < 0) return Broken();
        } else {
            wl_display_cancel_read(Display);
        }
        if (wl_display_dispatch_pending(Display) < 0) return Broken();
    }
    return Failure.empty() ? 0 : Fail(Failure);
}
} // namespace

int WaylandMain(const TDriverOptions& options, const TMakeSurfaceHack& make)
{
    if (!InstallStopSignals()) return Fail(std::string("cannot watch for signals: ") + std::strerror(errno));
    try {
        TClient client(options, make);
        return client.Run();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
