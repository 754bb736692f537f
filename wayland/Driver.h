#pragma once
#include "wayland/WaylandHack.h"

// The whole Wayland program around a hack, once its command line is read:
// watches the stop signals, connects to the compositor, gives every output
// a surface of its own (or makes one window for --window) with a hack on
// each, paces each surface's frames with the compositor's frame callbacks,
// and ends at the input that ends a saver (engine/SaverRules.h) or a stop
// signal. With `idleSeconds` above 0 it stays for the whole session instead:
// it shows the saver each time the user has been idle that long and hides
// it on that input. Returns the exit code; every failure is one line on
// stderr.
int WaylandMain(const TDriverOptions& options, int idleSeconds, const TMakeWaylandHack& make);
