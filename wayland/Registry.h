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
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// Told of the outputs and the seat as the registry announces them.
class TRegistryWatcher : public TOutputWatcher {
public:
    // The output's surface, if any, must go before the output does.
    virtual void OutputGone(TOutput& output) = 0;
    virtual void SeatAdded(wl_seat* seat) = 0;
};

class TRegistry {
public:
    // With `forceXdg` the layer shell is left alone even where offered.
    TRegistry(wl_display* display, bool forceXdg, TRegistryWatcher& watcher);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Null where the compositor does not offer it.
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    zwlr_layer_shell_v1* LayerShell = nullptr;
    xdg_wm_base* WmBase = nullptr;
    wp_viewporter* Viewporter = nullptr;
    wp_fractional_scale_manager_v1* FractionalScales = nullptr;
    zxdg_output_manager_v1* OutputManager = nullptr;
    wl_seat* Seat = nullptr;
    ext_idle_notifier_v1* IdleNotifier = nullptr;
    org_kde_kwin_idle* KdeIdle = nullptr;
    std::vector<std::unique_ptr<TOutput>> Outputs;

private:
    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static const wl_registry_listener Listener;

    wl_registry* FRegistry;
    bool ForceXdg;
    TRegistryWatcher& Watcher;
};
