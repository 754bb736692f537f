/*
 * Follows the devices of a seat and turns their events into the few kinds of input that
 * TSaverEnding counts. The seat's listener reports its capabilities, Capabilities makes or drops
 * the devices to match, and each device's listener passes what matters to Take. The callbacks run
 * while the driver dispatches Wayland events and reach the object through the pointer given to
 * add_listener, so a TInput must not move once it listens.
 */
#include "wayland/Input.h"

#include <unistd.h>

namespace {
TInput& Of(void* data) { return *static_cast<TInput*>(data); }

const wl_seat_listener SeatListener = {
    .capabilities = [](void* data, wl_seat* seat, uint32_t capabilities) { Of(data).Capabilities(seat, capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

// No cursor image: the pointer is hidden over every surface of ours.
void OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t)
{
    // The protocol leaves the cursor undefined at each enter, so it is set again every time, with
    // that enter's own serial; a null surface hides it.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}

void OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    // Releases are left out, so letting go of a button that was held when the saver came does not
    // count.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) Of(data).Take(TSaverInput::Button);
}

// A listener bound at seat version 5 must fill every callback.
const wl_pointer_listener PointerListener = {
    .enter = OnPointerEnter,
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) { Of(data).Take(TSaverInput::Move); },
    .button = OnPointerButton,
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { Of(data).Take(TSaverInput::Wheel); },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    // As with buttons, only the press counts: the release of the key that started the program may
    // well reach the new surface.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Of(data).Take(TSaverInput::Key);
}

// The keymap's descriptor belongs to the client once received; without the close each new keymap
// would leak one. Keys already down at enter arrive in its array, not as key events, and are not
// counted.
const wl_keyboard_listener KeyboardListener = {
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key = OnKey,
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

// A touch counts once, when the finger lands; its motion and lifting always follow a down and add
// nothing.
const wl_touch_listener TouchListener = {
    .down = [](void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t,
               wl_fixed_t) { Of(data).Take(TSaverInput::Touch); },
    .up = [](void*, wl_touch*, uint32_t, uint32_t, int32_t) {},
    .motion = [](void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {},
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void*, wl_touch*) {},
    .shape = [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, int32_t, wl_fixed_t) {},
};

} // namespace

void TInput::Listen(wl_seat* seat) { wl_seat_add_listener(seat, &SeatListener, this); }

// Each device is made when the seat gains it and goes when the seat loses it.
void TInput::Capabilities(wl_seat* seat, uint32_t capabilities)
{
    // The event carries the full set each time, not the change. Going from pointer and keyboard (1
    // + 2 = 3) to pointer alone (1) drops the keyboard, while the pointer, already made, is kept
    // and not asked for twice.
    if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
        Pointer.reset();
    } else if (!Pointer) {
        Pointer.reset(wl_seat_get_pointer(seat));
        // The listener is added before control returns to the dispatch, so the device's first
        // events find it in place.
        wl_pointer_add_listener(Pointer.get(), &PointerListener, this);
    }
    if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        Keyboard.reset();
    } else if (!Keyboard) {
        Keyboard.reset(wl_seat_get_keyboard(seat));
        wl_keyboard_add_listener(Keyboard.get(), &KeyboardListener, this);
    }
    if (!(capabilities & WL_SEAT_CAPABILITY_TOUCH)) {
        Touch.reset();
    } else if (!Touch) {
        Touch.reset(wl_seat_get_touch(seat));
        wl_touch_add_listener(Touch.get(), &TouchListener, this);
    }
}
