#pragma once
// The X11 hack's command line: the driver's options (hack/DriverOptions.h),
// the X11 hack's own, and the star field's settings, read with the shared
// table machinery.
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "hack/DriverOptions.h"

struct TX11Options : TDriverOptions {
    // Nonzero: draw in this window (--window-id), whatever Target says, as
    // XScreenSaver's own hacks do.
    unsigned long WindowId = 0;
    // Shared memory is used when the server offers it; --no-shm is for
    // servers that claim it and fail, as XScreenSaver's own hacks allow.
    bool UseShm = true;
    TSettings Settings;
};

using TX11OptionEntry = TOptionEntry<TX11Options>;

// Every option, in the order the usage text lists them; tests hold
// cosmara.xml and the manual page's OPTIONS to it.
const std::vector<TX11OptionEntry>& X11OptionTable();

// The arguments after the program's name; raises EOptionError.
TX11Options ParseX11Options(const std::vector<std::string>& args);

// The usage text printed by --help and after every error.
const char* X11UsageText();
