#pragma once
// The window a Linux program makes for itself when no daemon gives it one
// (--window): its size until the window system picks one, its title, and the
// name desktops group it under.
constexpr int OwnWindowWidth = 800;
constexpr int OwnWindowHeight = 600;
constexpr char OwnWindowTitle[] = "Cosmara XE";
constexpr char OwnWindowAppId[] = "cosmara";
