// cosmara: the star field as an XScreenSaver hack. It draws on the window the
// daemon names, on a window given by its id, or on a window of its own, until
// a signal, a key or the window's close button ends it.
#include "linux/Driver.h"
#include "linux/StarHack.h"

int main(int argc, char** argv) { return HackMain(argc, argv, MakeStarHack); }
