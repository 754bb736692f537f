#pragma once
// The seat's pointer, keyboard and touch, as the saver hears them: every
// key, button, touch and motion on its surfaces counted by the saver's rule
// (TSaverEnding), and the pointer hidden over them.
#include <wayland-client.h>

#include "engine/SaverRules.h"

class TInput {
public:
    TInput() = default;
    ~TInput();
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;

    // Listens to the seat's devices as it gains and loses them.
    void Listen(wl_seat* seat);

    // True once the input on the saver's surfaces ends it.
    bool Ended() const { return Ending.Ended(); }
    // The saver is shown anew: the count starts from nothing.
    void Restart() { Ending.Restart(); }

private:
    static void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static const wl_seat_listener SeatListener;

    static void OnPointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t);
    static void OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t);
    static void OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state);
    static void OnPointerAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t);
    static const wl_pointer_listener PointerListener;

    static void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t);
    static void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state);
    static const wl_keyboard_listener KeyboardListener;

    static void OnTouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t);
    static const wl_touch_listener TouchListener;

    wl_pointer* Pointer = nullptr;
    wl_keyboard* Keyboard = nullptr;
    wl_touch* Touch = nullptr;
    TSaverEnding Ending;
};
