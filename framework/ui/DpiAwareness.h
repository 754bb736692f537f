#pragma once
// Tells Windows that the process draws at each monitor's own pixel density,
// so that it gets physical pixels and is never stretched: the newest call
// this Windows has, then the older ones, and nothing where there is none.
// Must come before the process's first window.
void AskForPerMonitorDpiAwareness();
