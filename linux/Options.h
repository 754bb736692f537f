#pragma once
// The X11 hack's command line: the driver's options (hack/DriverOptions.h)
// and the star field's settings, read with the shared table machinery.
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "hack/DriverOptions.h"

struct TOptions : TDriverOptions {
    TSettings Settings;
};

using TOptionSpec = TOptionEntry<TOptions>;

// Every option, in the order the usage text lists them; tests hold
// cosmara.xml and the manual page's OPTIONS to it.
const std::vector<TOptionSpec>& OptionTable();

// The arguments after the program's name; raises EOptionError.
TOptions ParseOptions(const std::vector<std::string>& args);

// The usage text printed by --help and after every error.
const char* UsageText();
