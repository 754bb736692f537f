#pragma once
// SIGTERM and SIGINT end the program between two frames. The handler only
// writes a byte to a pipe that the frame loop waits on, the one thing a
// signal handler can safely do, so a signal also cuts a long delay short.

// Installs the handlers; false when the pipe cannot be made.
bool InstallStopSignals();
// The end of the pipe that becomes readable when a stop signal arrived.
int StopSignalFd();
bool StopRequested();
