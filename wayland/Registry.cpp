/*
 * Binds the Wayland globals the program uses and keeps the list of outputs. The constructor only
 * asks for the registry; the announcements come when the display's events are dispatched, and
 * Listener passes them to Offered and Removed, so the members stay null until then. An output
 * leaves in two steps: Removed marks it, and DropGoneOutputs later frees it.
 */
#include "wayland/Registry.h"

#include <algorithm>
#include <cstring>

namespace {
// The version must not exceed the one offered, or the compositor raises a protocol error. An
// object already held is destroyed by the reset.
template <class T>
void Bind(TOwned<T>& into, wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version)
{
    into.reset(static_cast<T*>(wl_registry_bind(registry, name, &interface, version)));
}

bool Is(const char* offered, const wl_interface& interface) { return std::strcmp(offered, interface.name) == 0; }

// A compositor may take a client that leaves its pings unanswered for hung.
const xdg_wm_base_listener WmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener Listener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                 uint32_t version) { static_cast<TRegistry*>(data)->Offered(name, interface, version); },
    .global_remove = [](void* data, wl_registry*, uint32_t name) { static_cast<TRegistry*>(data)->Removed(name); },
};
} // namespace

// The listener keeps `this`, so the object must stay at its address while events are dispatched.
TRegistry::TRegistry(wl_display* display, bool forceXdg, TSeatWatcher& watcher) : ForceXdg(forceXdg), Watcher(watcher)
{
    FRegistry.reset(wl_display_get_registry(display));
    wl_registry_add_listener(FRegistry.get(), &Listener, this);
}

void TRegistry::DropGoneOutputs()
{
    // Erasing destroys the TOutput and the wl_output it owns, so no view may still point to it.
    Outputs.erase(std::remove_if(Outputs.begin(), Outputs.end(), [](const auto& o) { return o->Gone(); }),
                  Outputs.end());
}

// A global that fails its version test matches no later branch either: wl_compositor at version 3
// leaves Compositor null.
void TRegistry::Offered(uint32_t name, const char* interface, uint32_t version)
{
    wl_registry* registry = FRegistry.get();
    // Damage in buffer pixels came with wl_compositor 4.
    if (Is(interface, wl_compositor_interface) && version >= 4) {
        Bind(Compositor, registry, name, wl_compositor_interface, 4);
    } else if (Is(interface, wl_shm_interface)) {
        Bind(Shm, registry, name, wl_shm_interface, 1);
    } else if (Is(interface, zwlr_layer_shell_v1_interface) && !ForceXdg) {
        Bind(LayerShell, registry, name, zwlr_layer_shell_v1_interface, 1);
    } else if (Is(interface, xdg_wm_base_interface)) {
        Bind(WmBase, registry, name, xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(WmBase.get(), &WmBaseListener, this);
    } else if (Is(interface, wp_viewporter_interface)) {
        Bind(Viewporter, registry, name, wp_viewporter_interface, 1);
    } else if (Is(interface, wp_fractional_scale_manager_v1_interface)) {
        Bind(FractionalScales, registry, name, wp_fractional_scale_manager_v1_interface, 1);
    } else if (Is(interface, zxdg_output_manager_v1_interface) && version >= 2) {
        Bind(OutputManager, registry, name, zxdg_output_manager_v1_interface, std::min(version, 3u));
        // Globals come in no fixed order: outputs announced before the manager are described here,
        // later ones as they are added below.
        for (auto& output : Outputs) output->Describe(OutputManager.get());
    } else if (Is(interface, ext_idle_notifier_v1_interface)) {
        Bind(IdleNotifier, registry, name, ext_idle_notifier_v1_interface, 1);
    } else if (Is(interface, org_kde_kwin_idle_interface)) {
        Bind(KdeIdle, registry, name, org_kde_kwin_idle_interface, 1);
    } else if (Is(interface, wl_seat_interface) && !Seat) {
        // Version 5 brings the pointer's frames; later ones add nothing used.
        Bind(Seat, registry, name, wl_seat_interface, std::min(version, 5u));
        Watcher.SeatAdded(Seat.get());
    } else if (Is(interface, wl_output_interface) && version >= 2) {
        auto* bound =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
        // Held by pointer, so that a TOutput keeps its address when the vector grows.
        Outputs.push_back(std::make_unique<TOutput>(bound, name));
        Outputs.back()->Describe(OutputManager.get());
    }
}

// Only marked: the loop takes its surface away, then drops it.
void TRegistry::Removed(uint32_t name)
{
    for (auto& output : Outputs)
        if (output->Name() == name) output->Remove();
}
