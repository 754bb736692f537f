/*
 * Gathers the description of an output, which the compositor sends piece by piece, and marks it
 * complete at the done event. Each piece is stored and sets Describing; Done clears that and sets
 * Described, which the driver's loop collects through TakeDescribed. Logical then works out the
 * output's rectangle in the compositor's layout, from xdg-output where it has given a size, else
 * from the mode.
 */
#include "wayland/Output.h"

#include <algorithm>

namespace {
TOutput& Of(void* data) { return *static_cast<TOutput*>(data); }

void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform)
{
    Of(data).Placed(x, y, transform);
}

void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // A compositor may list modes that are not in use; only the current one gives the size.
    if (flags & WL_OUTPUT_MODE_CURRENT) Of(data).Moded(width, height);
}

const wl_output_listener Listener = {
    .geometry = OnGeometry,
    .mode = OnMode,
    .done = [](void* data, wl_output*) { Of(data).Done(false); },
    .scale = [](void* data, wl_output*, int32_t factor) { Of(data).Scaled(factor); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener XdgListener = {
    .logical_position = [](void* data, zxdg_output_v1*, int32_t x, int32_t y) { Of(data).LogicalPlaced(x, y); },
    .logical_size = [](void* data, zxdg_output_v1*, int32_t width,
                       int32_t height) { Of(data).LogicalSized(width, height); },
    .done = [](void* data, zxdg_output_v1*) { Of(data).Done(true); },
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};
} // namespace

TOutput::TOutput(wl_output* output, uint32_t name) : FName(name)
{
    FOutput.reset(output);
    wl_output_add_listener(FOutput.get(), &Listener, this);
}

void TOutput::Describe(zxdg_output_manager_v1* manager)
{
    // Does nothing without a manager or when the xdg-output is already made, so it can be called
    // again.
    if (FXdgOutput || !manager) return;
    FXdgOutput.reset(zxdg_output_manager_v1_get_xdg_output(manager, FOutput.get()));
    zxdg_output_v1_add_listener(FXdgOutput.get(), &XdgListener, this);
}

bool TOutput::TakeDescribed()
{
    // Reading clears the flag, so a description is reported once. The driver puts this call first
    // in its || chain, so that it runs for every output.
    const bool described = Described;
    Described = false;
    return described;
}

TRect TOutput::Logical() const
{
    if (FLogical.Width() > 0 && FLogical.Height() > 0) return FLogical;
    // Without xdg-output: the mode, turned as the output is, at its integer
    // scale, which is what a compositor without fractional scales lays out.
    const bool turned = Transform % 2 == 1;
    // A 3840x2160 mode with transform 1 and scale 2 gives 2160 / 2 = 1080 wide and 3840 / 2 = 1920
    // high. The odd transforms are the quarter turns, flipped or not.
    const int width = (turned ? FModeHeight : FModeWidth) / FScale;
    const int height = (turned ? FModeWidth : FModeHeight) / FScale;
    return Rect(GeometryX, GeometryY, GeometryX + width, GeometryY + height);
}

void TOutput::Placed(int x, int y, int transform)
{
    GeometryX = x;
    GeometryY = y;
    Transform = transform;
    Describing = true;
}

void TOutput::Moded(int width, int height)
{
    FModeWidth = width;
    FModeHeight = height;
    Describing = true;
}

void TOutput::Scaled(int factor)
{
    // Logical divides by the scale, so it is kept at 1 or more.
    FScale = std::max(factor, 1);
    Describing = true;
}

void TOutput::LogicalPlaced(int x, int y)
{
    // Moves the rectangle and keeps its size: one from 0 to 1920 placed at x 1920 then ends at
    // 3840. LogicalSized keeps the corner in turn, so the two events may come in either order.
    FLogical = Rect(x, y, x + FLogical.Width(), y + FLogical.Height());
    Describing = true;
}

void TOutput::LogicalSized(int width, int height)
{
    FLogical.Right = FLogical.Left + width;
    FLogical.Bottom = FLogical.Top + height;
    Describing = true;
}

void TOutput::Done(bool fromXdg)
{
    // From version 3 on wl_output's done ends each description, xdg-output's
    // included; before, xdg-output's own done ends what it says after the first.
    if (fromXdg && !FReady) return;
    // Once set, it lets xdg-output's own done count too; before that, wl_output's part could still
    // be incomplete.
    FReady = true;
    Describing = false;
    // Stays set until taken, so several descriptions between two passes of the loop count as one
    // change.
    Described = true;
}
