#pragma once
// How the desktop tells the saver that the user has been idle for a while:
// the first it offers of ext_idle_notifier_v1, KDE's org_kde_kwin_idle and
// GNOME's idle monitor on the session bus. Each honours the desktop's idle
// inhibitors (a video playing) as the desktop's own idle logic does, and
// none of them makes input or holds an inhibitor of its own.
#include <wayland-client.h>

#include <memory>

#include "wayland/Registry.h"
#include "wayland/SessionBus.h"

class TIdleListener {
public:
    virtual ~TIdleListener() = default;
    // The user has been idle for the time asked; called from the
    // compositor's or the bus's events, so it must not throw.
    virtual void Idled() = 0;
};

class TIdleWatch {
public:
    virtual ~TIdleWatch() = default;
};

// The watch of `seconds` the desktop offers first; null when it offers none.
// `bus` is asked only when no Wayland protocol is offered.
std::unique_ptr<TIdleWatch> WatchIdle(const TRegistry& registry, TSessionBus& bus, int seconds,
                                      TIdleListener& listener);
