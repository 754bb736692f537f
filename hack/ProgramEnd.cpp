/*
 * Runs a program's work with the stop signals already watched, and turns a failure into one line
 * and an exit code.
 */
#include "hack/ProgramEnd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "hack/SignalPipe.h"

int FailureLine(const char* program, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    return 1;
}

int RunWatchingStopSignals(const char* program, const std::function<int()>& run)
{
    if (!InstallStopSignals())
        return FailureLine(program, std::string("cannot watch for signals: ") + std::strerror(errno));
    // Entered only once the handlers are in place.
    try {
        return run();
    } catch (const std::exception& e) {
        return FailureLine(program, e.what());
    }
}
