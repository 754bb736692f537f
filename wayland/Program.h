#pragma once
// The Wayland edition's program name, as its lines and its usage say it.
constexpr char ProgramName[] = "cosmara-wayland";
