#include "x11/XErrors.h"

#include "hack/SignalPipe.h"
#include "x11/ProgramName.h"

#include <unistd.h>

namespace {
// Xlib's handlers carry no user data, so what they learn lives here.
int FirstError = 0;
Window Watched = 0;
bool Lost = false;

int OnXError(Display*, XErrorEvent* event)
{
    if ((event->error_code == BadWindow || event->error_code == BadDrawable) && event->resourceid == Watched &&
        Watched != 0)
        Lost = true;
    if (FirstError == 0) FirstError = event->error_code;
    return 0;
}

int OnXIOError(Display*)
{
    // Called once the connection is gone; Xlib ends the process if this returns.
    // A server that goes away while the hack is being stopped is no news.
    if (StopRequested()) _exit(0);
    static const char message[] = ": lost the connection to the X server\n";
    (void)!write(STDERR_FILENO, ProgramName, sizeof ProgramName - 1);
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}
} // namespace

void InstallXErrorHandlers()
{
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
}

int TakeXError()
{
    const int code = FirstError;
    FirstError = 0;
    return code;
}

void WatchWindowForLoss(Window window)
{
    Watched = window;
    Lost = false;
}

bool WatchedWindowLost() { return Lost; }
