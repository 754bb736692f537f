#pragma once
// The one way to <windows.h> for every Windows file of the program and its
// Windows tools. Its TextOut macro would rename the canvas's TextOut to
// TextOutW in every file that sees it; the framework's text goes through the
// canvas, so the macro goes.
#include <windows.h>
#undef TextOut
