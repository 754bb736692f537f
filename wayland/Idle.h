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
    // compositor's or the bus's events, it records that for the loop.
    virtual void Idled() = 0;
};

class TIdleWatch {
public:
    virtual ~TIdleWatch() = default;
    // The desktop has not said yet whether it keeps the watch (mutter's
    // answer on the bus is still to come).
    virtual bool Asking() const { return false; }
    // The desktop said it does not.
    virtual bool Refused() const { return false; }
    // Whether the idle just told is held back by an inhibitor the watch
    // itself does not know of (GNOME's session inhibitors, asked on the bus
    // outside its events); the Wayland protocols honour them themselves.
    virtual bool Inhibited() const { return false; }
};

// Whether the compositor offers an idle protocol of its own; it needs a
// seat as well, which phoc offers only once an input device exists.
bool OffersWaylandIdle(const TRegistry& registry);
// The watch of `seconds` on the compositor's protocol; null until it has a
// seat, or where it offers none.
std::unique_ptr<TIdleWatch> WatchWaylandIdle(const TRegistry& registry, int seconds, TIdleListener& listener);
// The watch of `seconds` by GNOME's idle monitor on `bus`, for a compositor
// with no protocol of its own; its answer comes later (Asking).
std::unique_ptr<TIdleWatch> WatchMutterIdle(TSessionBus& bus, int seconds, TIdleListener& listener);
