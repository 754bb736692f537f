#include "wayland/SessionBus.h"

TSessionBus::TSessionBus()
{
    if (sd_bus_open_user(&Bus) < 0) Bus = nullptr;
}

TSessionBus::~TSessionBus()
{
    if (Bus) sd_bus_flush_close_unref(Bus);
}

void TSessionBus::LeaveOverview()
{
    if (!Bus) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Where GNOME Shell is not on the bus the call fails at once: nothing to leave.
    (void)sd_bus_set_property(Bus, "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive", &error,
                              "b", 0);
    sd_bus_error_free(&error);
}
