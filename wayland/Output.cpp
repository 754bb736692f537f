/*
 * Collects what the compositor says about one output and reports it to the watcher when a
 * description is complete. The geometry, mode, scale and logical events only store values; OnDone,
 * or OnXdgDone once the output is ready, passes them on together. Later changes take the same
 * path, so the watcher can hear of the same output repeatedly.
 */
#include "wayland/Output.h"

#include <algorithm>

TOutput::TOutput(wl_output* output, uint32_t name, TOutputWatcher& watcher)
    : FOutput(output), FName(name), Watcher(watcher)
{
    wl_output_add_listener(FOutput, &Listener, this);
}

TOutput::~TOutput()
{
    if (FXdgOutput) zxdg_output_v1_destroy(FXdgOutput);
    // The release request exists only from wl_output version 3; on an older binding just the
    // client's proxy can be destroyed.
    if (wl_output_get_version(FOutput) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(FOutput);
    else
        wl_output_destroy(FOutput);
}

void TOutput::Describe(zxdg_output_manager_v1* manager)
{
    // The manager may be announced before or after the output, so TRegistry calls this from both
    // places. A null manager or a second call does nothing.
    if (FXdgOutput || !manager) return;
    FXdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, FOutput);
    zxdg_output_v1_add_listener(FXdgOutput, &XdgListener, this);
}

TRect TOutput::Logical() const
{
    // An empty size means xdg-output has not spoken. The fallback then divides the mode by the
    // scale: 3840x2160 at scale 2, placed at 1920,0, gives 1920,0 to 3840,1080.
    if (FLogical.Width() > 0 && FLogical.Height() > 0) return FLogical;
    // Without xdg-output: the mode at the output's integer scale, which is
    // what a compositor without fractional scales lays out.
    return Rect(GeometryX, GeometryY, GeometryX + FModeWidth / FScale, GeometryY + FModeHeight / FScale);
}

void TOutput::OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t)
{
    TOutput& o = *static_cast<TOutput*>(data);
    o.GeometryX = x;
    o.GeometryY = y;
}

void TOutput::OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // Modes that are merely available are skipped, or they would overwrite the current size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    TOutput& o = *static_cast<TOutput*>(data);
    o.FModeWidth = width;
    o.FModeHeight = height;
}

void TOutput::OnScale(void* data, wl_output*, int32_t factor)
{
    // At least 1, since Logical divides by it.
    static_cast<TOutput*>(data)->FScale = std::max(factor, 1);
}

void TOutput::OnDone(void* data, wl_output*)
{
    TOutput& o = *static_cast<TOutput*>(data);
    o.FReady = true;
    o.Watcher.OutputReady(o);
}

const wl_output_listener TOutput::Listener = {
    .geometry = OnGeometry,
    .mode = OnMode,
    .done = OnDone,
    .scale = OnScale,
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

void TOutput::OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    TOutput& o = *static_cast<TOutput*>(data);
    // Position and size come as separate events, so a move keeps the known size: an output 1920
    // wide moved to x 1920 ends at 3840.
    o.FLogical = Rect(x, y, x + o.FLogical.Width(), y + o.FLogical.Height());
}

void TOutput::OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    TOutput& o = *static_cast<TOutput*>(data);
    o.FLogical.Right = o.FLogical.Left + width;
    o.FLogical.Bottom = o.FLogical.Top + height;
}

// From version 3 on wl_output's done ends each description; before, this.
void TOutput::OnXdgDone(void* data, zxdg_output_v1*)
{
    TOutput& o = *static_cast<TOutput*>(data);
    // Before wl_output's first done the mode and scale may still be missing, so the watcher is not
    // told yet; OnDone will do it.
    if (o.FReady) o.Watcher.OutputReady(o);
}

const zxdg_output_v1_listener TOutput::XdgListener = {
    .logical_position = OnLogicalPosition,
    .logical_size = OnLogicalSize,
    .done = OnXdgDone,
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};
