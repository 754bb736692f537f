#pragma once
#include "x11/X11Hack.h"

// The whole program around a hack, once its command line is read: watches
// the stop signals, opens the display, finds or makes the window and checks its
// visual, then runs frames at the hack's pace and hands it the window's
// events until a signal, a key or the close button ends it. Returns the exit
// code; every failure is one line on stderr.
int X11Main(const TX11Options& options, const TMakeX11Hack& make);
