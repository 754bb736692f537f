#pragma once
// The Wayland program's command line: the options of the X11 hack that make
// sense on Wayland, read with the same table machinery and refused in the
// same words, over what the user's settings file (hack/UserSettings.h) says.
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "hack/DriverOptions.h"
#include "hack/UserSettings.h"
#include "wayland/Program.h"

// The longest wait --idle takes: a day.
constexpr int MaxIdleSeconds = 86400;

// Without --window the program covers every output: the Wayland form of
// drawing on the root window.
struct TWaylandOptions : TDriverOptions {
    TWaylandOptions() { Target = TTarget::Root; }
    TSettings Settings;
    // --idle: seconds of the user's idleness before the saver shows, again
    // and again; 0: show it at once, once.
    int IdleSeconds = 0;
    // --when-idle: the same, after the settings file's delay.
    bool IdleFromSettings = false;
};

const std::vector<TOptionEntry<TWaylandOptions>>& WaylandOptionTable();

// The arguments after the program's name over the defaults; raises
// EOptionError.
TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args);
// The same over the settings file's values: an option written on the
// command line wins over the file, and the file over the defaults. The
// file's delay counts only with --when-idle, and --idle wins over it.
TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args, const TUserSettings& file);

const char* WaylandUsageText();
