#pragma once
// The Wayland program's command line: the options of the X11 hack that make
// sense on Wayland, read with the same table machinery and refused in the
// same words.
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "hack/DriverOptions.h"

// Without --window the program covers every output: the Wayland form of
// drawing on the root window.
struct TWaylandOptions : TDriverOptions {
    TWaylandOptions() { Target = TTarget::Root; }
    TSettings Settings;
};

const std::vector<TOptionEntry<TWaylandOptions>>& WaylandOptionTable();

// The arguments after the program's name; raises EOptionError.
TWaylandOptions ParseWaylandOptions(const std::vector<std::string>& args);

const char* WaylandUsageText();
