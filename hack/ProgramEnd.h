#pragma once
// How every Linux program of the saver ends: a failure is one line on
// standard error, "program: reason", and exit code 1; SIGTERM and SIGINT
// (how a daemon or a person stops a saver) end it with 0 between frames.
#include <functional>
#include <string>

// Writes the failure line; returns the exit code 1.
int FailureLine(const char* program, const std::string& reason);

// Watches the stop signals (hack/SignalPipe.h), then runs `run` and returns
// its exit code; a std::exception that leaves it becomes the failure line.
int RunWatchingStopSignals(const char* program, const std::function<int()>& run);
