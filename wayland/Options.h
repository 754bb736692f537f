#pragma once
// The Wayland program's command line: the options of the X11 hack that make
// sense on Wayland, read with the same table machinery and refused in the
// same words.
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "hack/DriverOptions.h"

// The longest wait --idle takes: a day.
constexpr int kMaxIdleSeconds = 86400;

// Without --window the program covers every output: the Wayland form of
// drawing on the root window.
struct TWaylandOptions : TDriverOptions {
    TWaylandOptions() { Target = TTarget::Root; }
    TSettings Settings;
    // --idle: seconds of the user's idleness before the saver shows, again
    // and again; 0: show it at once, once.
    int IdleSeconds = 0;
};

const std::vector<TOptionEntry<TWaylandOptions>>& WaylandOptionTable();

// The arguments after the program's name; raises EOptionError.
TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args);

const char* WaylandUsageText();
