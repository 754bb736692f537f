/*
 * Talks to GNOME's shell, mutter and session manager over the user's bus. The idle watch is
 * asynchronous: WatchMutterIdle queues the request, then Process runs OnWatchAdded, which records
 * the watch's number, and OnWatchFired, which calls Idled when that number comes back. The
 * Overview and inhibitor calls wait for their reply instead.
 */
#include "wayland/SessionBus.h"

#include <cstring>

namespace {
constexpr char Mutter[] = "org.gnome.Mutter.IdleMonitor";
constexpr char MutterPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
// GNOME's inhibitor flag for "the session must not be marked idle".
constexpr uint32_t InhibitIdle = 8;

struct TError {
    sd_bus_error Error = SD_BUS_ERROR_NULL;
    ~TError() { sd_bus_error_free(&Error); }
};
} // namespace

TSessionBus::TSessionBus()
{
    if (sd_bus_open_user(&Bus) < 0) Bus = nullptr;
}

TSessionBus::~TSessionBus()
{
    // First, while the bus is still open: it may queue a RemoveWatch, which the flush below sends
    // out.
    ForgetMutterIdle();
    if (Match) sd_bus_slot_unref(Match);
    if (Bus) sd_bus_flush_close_unref(Bus);
}

void TSessionBus::LeaveOverview()
{
    if (!Bus) return;
    TError error;
    // Where GNOME Shell is not on the bus the call fails at once: nothing to leave.
    (void)sd_bus_set_property(Bus, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive",
                              &error.Error, "b", 0);
}

void TSessionBus::WatchMutterIdle(uint32_t milliseconds, std::function<void()> idled)
{
    // Clears the former watch, so that Refused stands on each early return; only a queued request
    // turns it into Waiting.
    ForgetMutterIdle();
    Answer = TAnswer::Refused;
    if (!Bus) return;
    Idled = std::move(idled);
    // Listening first: a watch of a user idle for long already fires at once.
    if (!Match && sd_bus_match_signal(Bus, &Match, Mutter, MutterPath, Mutter, "WatchFired", &TSessionBus::OnWatchFired,
                                      this) < 0)
        return;
    // "t" reads 64 bits from the variable arguments, hence the cast.
    if (sd_bus_call_method_async(Bus, &Asking, Mutter, MutterPath, Mutter, "AddIdleWatch", &TSessionBus::OnWatchAdded,
                                 this, "t", uint64_t(milliseconds)) >= 0)
        Answer = TAnswer::Waiting;
}

int TSessionBus::OnWatchAdded(sd_bus_message* reply, void* data, sd_bus_error*)
{
    TSessionBus& bus = *static_cast<TSessionBus*>(data);
    // The call is answered, so its slot goes; the unref returns null, which marks that nothing is
    // pending.
    bus.Asking = sd_bus_slot_unref(bus.Asking);
    // An error reply (no mutter, or none in time) has no watch's number.
    const bool given =
        !sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &bus.IdleWatch) > 0;
    bus.Answer = given ? TAnswer::Watching : TAnswer::Refused;
    return 0;
}

void TSessionBus::ForgetMutterIdle()
{
    // Releasing the slot cancels the callback: a late answer cannot set IdleWatch again.
    if (Asking) Asking = sd_bus_slot_unref(Asking);
    // Nobody waits for the answer: mutter drops the watch once it has it.
    if (Bus && IdleWatch)
        (void)sd_bus_call_method_async(Bus, nullptr, Mutter, MutterPath, Mutter, "RemoveWatch", nullptr, nullptr, "u",
                                       IdleWatch);
    IdleWatch = 0;
    Idled = nullptr;
    Answer = TAnswer::Refused;
}

int TSessionBus::OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*)
{
    TSessionBus& bus = *static_cast<TSessionBus*>(data);
    uint32_t id = 0;
    // 0 means no watch. With IdleWatch at 9, a signal for 7 is ignored.
    if (sd_bus_message_read(message, "u", &id) > 0 && bus.IdleWatch && id == bus.IdleWatch && bus.Idled) bus.Idled();
    return 0;
}

bool TSessionBus::IdleInhibited()
{
    if (!Bus) return false;
    TError error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(Bus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "IsInhibited", &error.Error, &reply, "u", InhibitIdle) < 0)
        return false;
    // sd-bus writes a "b" as an int, so a bool would be too small.
    int inhibited = 0;
    const int read = sd_bus_message_read(reply, "b", &inhibited);
    sd_bus_message_unref(reply);
    return read > 0 && inhibited;
}

// poll skips an entry whose descriptor is negative.
int TSessionBus::Fd() const { return Bus ? sd_bus_get_fd(Bus) : -1; }

short TSessionBus::Events() const
{
    // A negative result is an error code, whose bits must not reach poll as events.
    const int events = Bus ? sd_bus_get_events(Bus) : 0;
    return short(events > 0 ? events : 0);
}

uint64_t TSessionBus::WakeAt() const
{
    uint64_t at = UINT64_MAX;
    if (!Bus || sd_bus_get_timeout(Bus, &at) < 0) return UINT64_MAX;
    return at;
}

bool TSessionBus::Process()
{
    if (!Bus) return true;
    int done;
    // One call handles at most one message. Messages already read into sd-bus's queue would not
    // wake poll, so it runs until nothing is left (0) or an error comes (negative).
    while ((done = sd_bus_process(Bus, nullptr)) > 0) {
    }
    return done == 0;
}
