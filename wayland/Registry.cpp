/*
 * Binds the globals the compositor announces and keeps the list of outputs in step with it. The
 * constructor only asks for the registry; the public pointers fill in as its events are
 * dispatched, so they are null until then. OnGlobal hands the seat to the watcher at once, while
 * an output reports itself through TOutput when its description is complete. OnGlobalRemove
 * handles outputs alone.
 */
#include "wayland/Registry.h"

#include <algorithm>
#include <cstring>

namespace {
// The version must not exceed the one offered, which would be a protocol error. Callers therefore
// test it or cap it: a seat offered at 9 is bound at 5, one offered at 3 stays at 3.
template <class T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

bool Is(const char* offered, const wl_interface& interface) { return std::strcmp(offered, interface.name) == 0; }

// A compositor may treat a client that leaves pings unanswered as hung.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener WmBaseListener = {.ping = OnPing};
} // namespace

TRegistry::TRegistry(wl_display* display, bool forceXdg, TRegistryWatcher& watcher)
    : FRegistry(wl_display_get_registry(display)), ForceXdg(forceXdg), Watcher(watcher)
{
    wl_registry_add_listener(FRegistry, &Listener, this);
}

TRegistry::~TRegistry()
{
    // Outputs go first, because their destructors still use their xdg_output and wl_output
    // proxies. The globals follow, and the registry they were bound from goes last. Surfaces made
    // from these globals must be gone before this runs, as xdg_wm_base in particular may not be
    // destroyed ahead of its xdg_surfaces.
    Outputs.clear();
    if (KdeIdle) org_kde_kwin_idle_destroy(KdeIdle);
    if (IdleNotifier) ext_idle_notifier_v1_destroy(IdleNotifier);
    if (Seat) {
        if (wl_seat_get_version(Seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(Seat);
        else
            wl_seat_destroy(Seat);
    }
    if (OutputManager) zxdg_output_manager_v1_destroy(OutputManager);
    if (LayerShell) zwlr_layer_shell_v1_destroy(LayerShell);
    if (WmBase) xdg_wm_base_destroy(WmBase);
    if (FractionalScales) wp_fractional_scale_manager_v1_destroy(FractionalScales);
    if (Viewporter) wp_viewporter_destroy(Viewporter);
    if (Shm) wl_shm_destroy(Shm);
    if (Compositor) wl_compositor_destroy(Compositor);
    wl_registry_destroy(FRegistry);
}

void TRegistry::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    TRegistry& r = *static_cast<TRegistry*>(data);
    // Damage in buffer pixels came with wl_compositor 4.
    if (Is(interface, wl_compositor_interface) && version >= 4) {
        // With an older compositor global the pointer stays null.
        r.Compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface, 4);
    } else if (Is(interface, wl_shm_interface)) {
        r.Shm = Bind<wl_shm>(registry, name, wl_shm_interface, 1);
    } else if (Is(interface, zwlr_layer_shell_v1_interface) && !r.ForceXdg) {
        r.LayerShell = Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, 1);
    } else if (Is(interface, xdg_wm_base_interface)) {
        r.WmBase = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(r.WmBase, &WmBaseListener, &r);
    } else if (Is(interface, wp_viewporter_interface)) {
        r.Viewporter = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, 1);
    } else if (Is(interface, wp_fractional_scale_manager_v1_interface)) {
        r.FractionalScales =
            Bind<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface, 1);
    } else if (Is(interface, zxdg_output_manager_v1_interface) && version >= 2) {
        r.OutputManager =
            Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, std::min(version, 3u));
        // Globals come in no fixed order, so outputs announced before the manager are described
        // now; later ones are described as they are added.
        for (auto& output : r.Outputs) output->Describe(r.OutputManager);
    } else if (Is(interface, ext_idle_notifier_v1_interface)) {
        r.IdleNotifier = Bind<ext_idle_notifier_v1>(registry, name, ext_idle_notifier_v1_interface, 1);
    } else if (Is(interface, org_kde_kwin_idle_interface)) {
        r.KdeIdle = Bind<org_kde_kwin_idle>(registry, name, org_kde_kwin_idle_interface, 1);
    } else if (Is(interface, wl_seat_interface) && !r.Seat) {
        // Version 5 brings the pointer's frames; later ones add nothing used.
        r.Seat = Bind<wl_seat>(registry, name, wl_seat_interface, std::min(version, 5u));
        // Only the first seat is bound and reported; further ones fall through this chain.
        r.Watcher.SeatAdded(r.Seat);
    } else if (Is(interface, wl_output_interface) && version >= 2) {
        // Below version 2 an output sends no done and no scale, so it would not become ready.
        auto* bound = Bind<wl_output>(registry, name, wl_output_interface, std::min(version, 3u));
        r.Outputs.push_back(std::make_unique<TOutput>(bound, name, r.Watcher));
        r.Outputs.back()->Describe(r.OutputManager);
    }
}

void TRegistry::OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    TRegistry& r = *static_cast<TRegistry*>(data);
    const auto gone =
        std::find_if(r.Outputs.begin(), r.Outputs.end(), [&](const auto& o) { return o->Name() == name; });
    // The name may belong to any global, so one that matches no output is ignored.
    if (gone == r.Outputs.end()) return;
    // Out of the list before anyone hears of it, released after.
    const std::unique_ptr<TOutput> output = std::move(*gone);
    // The moved-from slot holds null, and the loops over Outputs dereference every entry, so it
    // has to be erased before the watcher is called.
    r.Outputs.erase(gone);
    r.Watcher.OutputGone(*output);
}

const wl_registry_listener TRegistry::Listener = {
    .global = OnGlobal,
    .global_remove = OnGlobalRemove,
};
