/*
 * Turns the desktop's idle notices into one call, Idled on the listener, whichever service sends
 * them. A watch places its request in its constructor and withdraws it in its destructor, so a new
 * delay means destroying the watch and making another. The two Wayland watches are in force once
 * made; the one on the session bus has an answer to wait for, so it alone overrides the questions
 * about asking, refusal and inhibitors. Watches keep plain references, so the listener and the bus
 * must outlive them.
 */
#include "wayland/Idle.h"

#include <cstdint>

namespace {
// The staging protocol (KWin and later wlroots compositors): idled and
// resumed, counted from the request; the desktop's inhibitors hold it back.
class TExtIdleWatch : public TIdleWatch {
public:
    TExtIdleWatch(ext_idle_notifier_v1* notifier, wl_seat* seat, uint32_t milliseconds, TIdleListener& listener)
        : Notification(ext_idle_notifier_v1_get_idle_notification(notifier, milliseconds, seat)), Listener(listener)
    {
        ext_idle_notification_v1_add_listener(Notification, &Events, this);
    }
    ~TExtIdleWatch() override { ext_idle_notification_v1_destroy(Notification); }

private:
    // The C listener has no `this`; `data` is the pointer given to add_listener, so the watch must
    // stay at its address while the notification lives.
    static void OnIdled(void* data, ext_idle_notification_v1*) { static_cast<TExtIdleWatch*>(data)->Listener.Idled(); }
    // The resumed handler does nothing, as the saver is hidden on input instead, but it must be
    // set: libwayland aborts on an event whose handler is null.
    static constexpr ext_idle_notification_v1_listener Events = {
        .idled = OnIdled,
        .resumed = [](void*, ext_idle_notification_v1*) {},
    };

    ext_idle_notification_v1* Notification;
    TIdleListener& Listener;
};

// KDE's protocol, which sway 1.7, phoc and cage offer: the same shape.
class TKdeIdleWatch : public TIdleWatch {
public:
    TKdeIdleWatch(org_kde_kwin_idle* idle, wl_seat* seat, uint32_t milliseconds, TIdleListener& listener)
        : Timeout(org_kde_kwin_idle_get_idle_timeout(idle, seat, milliseconds)), Listener(listener)
    {
        org_kde_kwin_idle_timeout_add_listener(Timeout, &Events, this);
    }
    ~TKdeIdleWatch() override { org_kde_kwin_idle_timeout_release(Timeout); }

private:
    static void OnIdle(void* data, org_kde_kwin_idle_timeout*) { static_cast<TKdeIdleWatch*>(data)->Listener.Idled(); }
    static constexpr org_kde_kwin_idle_timeout_listener Events = {
        .idle = OnIdle,
        .resumed = [](void*, org_kde_kwin_idle_timeout*) {},
    };

    org_kde_kwin_idle_timeout* Timeout;
    TIdleListener& Listener;
};

// GNOME: mutter's watch on the session bus. It does not know the session's
// inhibitors: the driver asks for them each time it fires (Inhibited).
class TMutterIdleWatch : public TIdleWatch {
public:
    TMutterIdleWatch(TSessionBus& bus, uint32_t milliseconds, TIdleListener& listener) : Bus(bus)
    {
        Bus.WatchMutterIdle(milliseconds, [&listener] { listener.Idled(); });
    }
    // The call names no particular watch, so an old watch must be gone before the next is made on
    // the same bus, as the driver does with Idle.reset().
    ~TMutterIdleWatch() override { Bus.ForgetMutterIdle(); }
    bool Asking() const override { return Bus.MutterAnswer() == TSessionBus::TAnswer::Waiting; }
    bool Refused() const override { return Bus.MutterAnswer() == TSessionBus::TAnswer::Refused; }
    bool Inhibited() const override { return Bus.IdleInhibited(); }

private:
    TSessionBus& Bus;
};

// A day, 86400 seconds, gives 86,400,000, well inside 32 bits.
uint32_t Milliseconds(int seconds) { return uint32_t(seconds) * 1000u; }
} // namespace

bool OffersWaylandIdle(const TRegistry& registry) { return registry.IdleNotifier || registry.KdeIdle; }

std::unique_ptr<TIdleWatch> WatchWaylandIdle(const TRegistry& registry, int seconds, TIdleListener& listener)
{
    // The driver calls again on each pass of its loop while it holds no watch, so null here only
    // puts the watch off.
    if (!registry.Seat) return nullptr;
    // One protocol is used even where both are offered, so an idle spell is not told twice.
    if (registry.IdleNotifier)
        return std::make_unique<TExtIdleWatch>(registry.IdleNotifier.get(), registry.Seat.get(), Milliseconds(seconds),
                                               listener);
    if (registry.KdeIdle)
        return std::make_unique<TKdeIdleWatch>(registry.KdeIdle.get(), registry.Seat.get(), Milliseconds(seconds),
                                               listener);
    return nullptr;
}

std::unique_ptr<TIdleWatch> WatchMutterIdle(TSessionBus& bus, int seconds, TIdleListener& listener)
{
    return std::make_unique<TMutterIdleWatch>(bus, Milliseconds(seconds), listener);
}
