#pragma once
// Tells Windows that the process draws at the monitor's own pixel density, so
// that it gets physical pixels and is never stretched. Must come before the
// process's first window.

// Which call took the request, newest first; None on a Windows that has none
// of them (or refused them all).
enum class TDpiAwareness { PerMonitorV2, PerMonitor, System, None };

TDpiAwareness AskForPerMonitorDpiAwareness();
