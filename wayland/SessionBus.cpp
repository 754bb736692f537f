/*
 * Wraps one sd-bus connection that may be absent: each method checks Bus first and then gives a
 * harmless answer. Calls to GNOME's services block until their reply, while the idle signal
 * arrives later through Process, which the program's loop runs using Fd, Events and WakeAt.
 */
#include "wayland/SessionBus.h"

#include <cstring>

namespace {
// Serves as both the bus name and the interface name in the calls below.
constexpr char kMutter[] = "org.gnome.Mutter.IdleMonitor";
constexpr char kMutterPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
// GNOME's inhibitor flag for "the session must not be marked idle".
constexpr uint32_t kInhibitIdle = 8;

// Frees the error's strings on every way out, early returns included.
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
    // The match is dropped before the connection it is registered on; the close then sends what is
    // still queued.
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

bool TSessionBus::WatchMutterIdle(uint32_t milliseconds, std::function<void()> idled)
{
    if (!Bus) return false;
    Idled = std::move(idled);
    // Listening first: a watch of a user idle for long already fires at once.
    if (sd_bus_match_signal(Bus, &Match, kMutter, kMutterPath, kMutter, "WatchFired", &TSessionBus::OnWatchFired,
                            this) < 0)
        return false;
    TError error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(Bus, kMutter, kMutterPath, kMutter, "AddIdleWatch", &error.Error, &reply, "t",
                           uint64_t(milliseconds)) < 0)
        return false;
    // A signal that arrives during the blocking call is queued until Process, so IdleWatch is
    // already set when OnWatchFired compares it.
    const int read = sd_bus_message_read(reply, "u", &IdleWatch);
    sd_bus_message_unref(reply);
    return read > 0;
}

int TSessionBus::OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*)
{
    TSessionBus& bus = *static_cast<TSessionBus*>(data);
    uint32_t id = 0;
    // The signal also reports watches of other programs, hence the comparison of ids.
    if (sd_bus_message_read(message, "u", &id) > 0 && id == bus.IdleWatch && bus.Idled) bus.Idled();
    return 0;
}

bool TSessionBus::IdleInhibited()
{
    if (!Bus) return false;
    TError error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(Bus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "IsInhibited", &error.Error, &reply, "u", kInhibitIdle) < 0)
        return false;
    // An int, not a bool, because sd-bus writes a whole int for type "b".
    int inhibited = 0;
    const int read = sd_bus_message_read(reply, "b", &inhibited);
    sd_bus_message_unref(reply);
    return read > 0 && inhibited;
}

int TSessionBus::Fd() const { return Bus ? sd_bus_get_fd(Bus) : -1; }

short TSessionBus::Events() const
{
    const int events = Bus ? sd_bus_get_events(Bus) : 0;
    // A negative result is an error code, not a set of poll flags, so it becomes 0.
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
    // One call handles at most one message, so it repeats until 0 says nothing is left; a negative
    // result ends the loop as a failure. Without a bus the answer is true, as nothing broke.
    while ((done = sd_bus_process(Bus, nullptr)) > 0) {
    }
    return done == 0;
}
