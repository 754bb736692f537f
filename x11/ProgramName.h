#pragma once
// The X11 edition's program name, written once: its usage, its failure lines
// and XScreenSaver's configuration all call it so.
constexpr char ProgramName[] = "cosmara";
