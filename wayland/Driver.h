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
//
// `feed`, where given, holds settings that may change while it runs: a
// change of the idle delay is taken at once, the rest at the next showing.
class TSettingsFeed;
int WaylandMain(const TDriverOptions& options, int idleSeconds, const TMakeWaylandHack& make,
                TSettingsFeed* feed = nullptr);

// Settings that may change while the program runs. The driver waits on Fd
// (-1: nothing to wait on) with everything else, and calls Changed once it
// is readable, Showing each time the saver is shown.
class TSettingsFeed {
public:
    virtual ~TSettingsFeed() = default;
    virtual int Fd() const = 0;
    // Takes in what changed; returns the idle delay now asked for, in seconds.
    virtual int Changed() = 0;
    // The saver shows now: the hacks made from here on take the latest
    // settings.
    virtual void Showing() = 0;
};
