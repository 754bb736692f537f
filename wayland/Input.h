#pragma once
// The seat's pointer, keyboard and touch, as the saver hears them: every
// key, button, touch and motion on its surfaces counted by the saver's rule
// (TSaverEnding), and the pointer hidden over them. Its events only count;
// the driver's loop asks whether the input ended the saver.
#include <wayland-client.h>

#include "engine/SaverRules.h"
#include "wayland/Owned.h"

class TInput {
public:
    // Listens to the seat's devices as it gains and loses them.
    void Listen(wl_seat* seat);

    // True once the input on the saver's surfaces ends it.
    bool Ended() const { return Ending.Ended(); }
    // The saver is shown anew: the count starts from nothing.
    void Restart() { Ending.Restart(); }

    // What its events tell, recorded.
    void Capabilities(wl_seat* seat, uint32_t capabilities);
    void Take(TSaverInput input) { Ending.Take(input); }

private:
    TOwned<wl_pointer> Pointer{nullptr, wl_pointer_destroy};
    TOwned<wl_keyboard> Keyboard{nullptr, wl_keyboard_destroy};
    TOwned<wl_touch> Touch{nullptr, wl_touch_destroy};
    TSaverEnding Ending;
};
