#pragma once
// The desktop's session bus (sd-bus), for what GNOME says there and in no
// Wayland protocol: its Overview, which full-screen windows do not cover,
// mutter's idle monitor and the session's idle inhibitors.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>

class TSessionBus {
public:
    // Not connected when the session has no bus.
    TSessionBus();
    ~TSessionBus();
    TSessionBus(const TSessionBus&) = delete;
    TSessionBus& operator=(const TSessionBus&) = delete;

    bool Connected() const { return Bus != nullptr; }
    // GNOME Shell's Overview shows windows as small pictures under its own
    // panels: a saver leaves it before it shows. Nothing happens on another
    // desktop.
    void LeaveOverview();

    // Asks mutter to call `idled` each time the user has been idle for
    // `milliseconds`, counted from the last real input (so at once when the
    // user already has been), in place of any watch asked before. Its answer
    // comes later, through Process, so that a slow mutter holds up nothing:
    // MutterAnswer says it. `idled` runs from Process and must not throw.
    void WatchMutterIdle(uint32_t milliseconds, std::function<void()> idled);
    enum class TAnswer { Waiting, Watching, Refused };
    TAnswer MutterAnswer() const { return Answer; }
    // Mutter forgets the watch; `idled` is not called any more.
    void ForgetMutterIdle();
    // Whether something holds GNOME's session inhibitor of idleness (a video
    // playing); false where no GNOME session manager answers.
    bool IdleInhibited();

    // For the loop's poll: the connection's descriptor and the events it
    // waits for, the time sd-bus wants to be woken at (CLOCK_MONOTONIC
    // microseconds, UINT64_MAX for never), and the work once woken.
    int Fd() const;
    short Events() const;
    uint64_t WakeAt() const;
    // False when the connection broke.
    bool Process();

private:
    static int OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*);
    static int OnWatchAdded(sd_bus_message* reply, void* data, sd_bus_error*);

    sd_bus* Bus = nullptr;
    sd_bus_slot* Match = nullptr;
    // The AddIdleWatch call still unanswered, if any.
    sd_bus_slot* Asking = nullptr;
    TAnswer Answer = TAnswer::Refused;
    uint32_t IdleWatch = 0;
    std::function<void()> Idled;
};
