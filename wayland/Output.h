#pragma once
// One output as the compositor describes it: its mode in pixels, its integer
// scale, its rotation, and where it lies in the compositor's logical space
// (from xdg-output where offered, else from wl_output's geometry and mode).
// Its events only record; the driver's loop reads what they said.
#include <wayland-client.h>

#include <cstdint>

#include "graphics/Rect.h"
#include "wayland/Owned.h"
#include "xdg-output-unstable-v1-client-protocol.h"

class TOutput {
public:
    // Takes the bound wl_output; `name` is its global's.
    TOutput(wl_output* output, uint32_t name);

    // Asks for the logical position and size too.
    void Describe(zxdg_output_manager_v1* manager);

    wl_output* Handle() const { return FOutput.get(); }
    uint32_t Name() const { return FName; }
    // It has said all it has to say at least once.
    bool Ready() const { return FReady && !FGone; }
    // Ready, with room for a picture: an output of logical size 0 x 0 (1 x 1
    // pixels at scale 2) gets no surface at all.
    bool Sized() const { return Ready() && !Logical().Empty(); }
    // Ready, and no new description is under way: what it says now holds
    // together (a new scale comes before the done that ends it).
    bool Settled() const { return FReady && !Describing; }
    // A whole description came since the last call: surfaces may follow it.
    bool TakeDescribed();
    // Its global went: its surface, if any, goes before it does.
    bool Gone() const { return FGone; }
    void Remove() { FGone = true; }

    int Scale() const { return FScale; }
    int ModeWidth() const { return FModeWidth; }
    int ModeHeight() const { return FModeHeight; }
    // The output's place in the compositor's logical space.
    TRect Logical() const;

    // What its events tell, recorded for the loop.
    void Placed(int x, int y, int transform);
    void Moded(int width, int height);
    void Scaled(int factor);
    void LogicalPlaced(int x, int y);
    void LogicalSized(int width, int height);
    // A description ended: wl_output's done, or before its version 3
    // xdg-output's own.
    void Done(bool fromXdg);

private:
    // Declared first: released last, after its xdg-output.
    TOwned<wl_output> FOutput{nullptr, ReleaseOutput};
    TOwned<zxdg_output_v1> FXdgOutput{nullptr, zxdg_output_v1_destroy};
    uint32_t FName;
    bool FReady = false;
    bool Describing = false;
    bool Described = false;
    bool FGone = false;
    int FScale = 1;
    int FModeWidth = 0;
    int FModeHeight = 0;
    int GeometryX = 0;
    int GeometryY = 0;
    int Transform = WL_OUTPUT_TRANSFORM_NORMAL;
    // From xdg-output; a width of 0 until it says.
    TRect FLogical{};
};
