#pragma once
// <windows.h> for the framework's and the forms' Windows code. Its TextOut
// macro would rename the canvas's TextOut to TextOutW in every file that
// sees it; the framework's text goes through the canvas, so the macro goes.
#include <windows.h>
#undef TextOut
