#pragma once
// The desktop's session bus (sd-bus), for what GNOME says there and in no
// Wayland protocol: its Overview, which full-screen windows do not cover.
#include <systemd/sd-bus.h>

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

private:
    sd_bus* Bus = nullptr;
};
