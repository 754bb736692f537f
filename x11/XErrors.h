#pragma once
// Xlib's own handlers print and exit in the middle of whatever call noticed
// the error. These record the error instead, so that the program can end
// between two frames with a short message of its own.
#include <X11/Xlib.h>

// Installs both handlers. A lost connection cannot be survived: the I/O
// handler prints one line and ends the process with exit code 1.
void InstallXErrorHandlers();

// The code of the first X error since the last call (0 for none), and clears it.
int TakeXError();

// The window whose BadWindow or BadDrawable means "the window is gone".
void WatchWindowForLoss(Window window);
bool WatchedWindowLost();
