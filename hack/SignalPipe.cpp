/*
 * Turns SIGTERM and SIGINT into a flag and a readable pipe; InstallStopSignals comes first, as
 * StopSignalFd gives -1 until the pipe is made.
 */
#include "hack/SignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {
int Pipe[2] = {-1, -1};
volatile sig_atomic_t Requested = 0;

void OnStopSignal(int)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    Requested = 1;
    const char byte = 1;
    (void)!write(Pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

bool InstallStopSignals()
{
    if (pipe(Pipe) != 0) return false;
    for (int fd : Pipe) {
        // Without O_NONBLOCK a full pipe would block the handler in write.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

int StopSignalFd() { return Pipe[0]; }

bool StopRequested() { return Requested != 0; }
