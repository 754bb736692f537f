#pragma once
// What the compositor offers that the program uses, bound once from its
// registry, and its outputs as they come and go. Nothing here draws.
#include <wayland-client.h>

#include <memory>
#include <vector>

#include "ext-idle-notify-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wayland/Output.h"
#include "wayland/Owned.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// Told of the seat as the registry announces it, so that its first events
// are heard.
class TSeatWatcher {
public:
    virtual ~TSeatWatcher() = default;
    virtual void SeatAdded(wl_seat* seat) = 0;
};

class TRegistry {
public:
    // With `forceXdg` the layer shell is left alone even where offered.
    TRegistry(wl_display* display, bool forceXdg, TSeatWatcher& watcher);

    // Outputs whose global went, once nothing holds a surface on them.
    void DropGoneOutputs();

private:
    // Declared first: destroyed last, after every global bound from it.
    TOwned<wl_registry> FRegistry{nullptr, wl_registry_destroy};

public:
    // Null where the compositor does not offer it.
    TOwned<wl_compositor> Compositor{nullptr, wl_compositor_destroy};
    TOwned<wl_shm> Shm{nullptr, wl_shm_destroy};
    TOwned<wp_viewporter> Viewporter{nullptr, wp_viewporter_destroy};
    TOwned<wp_fractional_scale_manager_v1> FractionalScales{nullptr, wp_fractional_scale_manager_v1_destroy};
    TOwned<xdg_wm_base> WmBase{nullptr, xdg_wm_base_destroy};
    TOwned<zwlr_layer_shell_v1> LayerShell{nullptr, zwlr_layer_shell_v1_destroy};
    TOwned<zxdg_output_manager_v1> OutputManager{nullptr, zxdg_output_manager_v1_destroy};
    TOwned<wl_seat> Seat{nullptr, ReleaseSeat};
    TOwned<ext_idle_notifier_v1> IdleNotifier{nullptr, ext_idle_notifier_v1_destroy};
    TOwned<org_kde_kwin_idle> KdeIdle{nullptr, org_kde_kwin_idle_destroy};
    std::vector<std::unique_ptr<TOutput>> Outputs;

    // What its events tell, recorded.
    void Offered(uint32_t name, const char* interface, uint32_t version);
    void Removed(uint32_t name);

private:
    bool ForceXdg;
    TSeatWatcher& Watcher;
};
