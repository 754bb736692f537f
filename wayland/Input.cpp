/*
 * Turns the seat's Wayland events into calls of Ending.Take, one per event that counts. Listen
 * hooks the seat, OnCapabilities then creates or drops the three devices, and each device's
 * listener table routes its events to a static handler that finds its TInput through the data
 * pointer. That pointer is the object's own address, so the object has to stay in place while its
 * proxies can still deliver events.
 */
#include "wayland/Input.h"

#include <unistd.h>

// Each pointer is null unless the seat currently has that device, so only the live ones are
// destroyed. The seat itself is not owned here.
TInput::~TInput()
{
    if (Pointer) wl_pointer_destroy(Pointer);
    if (Keyboard) wl_keyboard_destroy(Keyboard);
    if (Touch) wl_touch_destroy(Touch);
}

void TInput::Listen(wl_seat* seat) { wl_seat_add_listener(seat, &SeatListener, this); }

// The seat sends its whole set of capabilities each time, not the change, so each bit is compared
// with the device already held. With pointer 1, keyboard 2 and touch 4, a value of 3 creates
// pointer and keyboard; a following 1 keeps the pointer and destroys the keyboard.
void TInput::OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    TInput& in = *static_cast<TInput*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !in.Pointer) {
        in.Pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(in.Pointer, &PointerListener, &in);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER) && in.Pointer) {
        wl_pointer_destroy(in.Pointer);
        // Back to null, so that a device plugged in again is created afresh and the destructor
        // does not destroy it twice.
        in.Pointer = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !in.Keyboard) {
        in.Keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(in.Keyboard, &KeyboardListener, &in);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && in.Keyboard) {
        wl_keyboard_destroy(in.Keyboard);
        in.Keyboard = nullptr;
    }
    if ((capabilities & WL_SEAT_CAPABILITY_TOUCH) && !in.Touch) {
        in.Touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(in.Touch, &TouchListener, &in);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_TOUCH) && in.Touch) {
        wl_touch_destroy(in.Touch);
        in.Touch = nullptr;
    }
}

// libwayland keeps the address of a listener table rather than a copy, hence the static tables.
const wl_seat_listener TInput::SeatListener = {
    .capabilities = OnCapabilities,
    .name = [](void*, wl_seat*, const char*) {},
};

// No cursor image: the pointer is hidden over every surface of ours.
void TInput::OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t)
{
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
}

void TInput::OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t)
{
    static_cast<TInput*>(data)->Ending.Take(TSaverInput::Move);
}

void TInput::OnPointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    // Only the press counts: a button released after the saver appears, but pressed before, does
    // not end it.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<TInput*>(data)->Ending.Take(TSaverInput::Button);
}

void TInput::OnPointerAxis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t)
{
    static_cast<TInput*>(data)->Ending.Take(TSaverInput::Wheel);
}

// A listener bound at seat version 5 must fill every callback.
const wl_pointer_listener TInput::PointerListener = {
    .enter = OnPointerEnter,
    .leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    .motion = OnPointerMotion,
    .button = OnPointerButton,
    .axis = OnPointerAxis,
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

// The descriptor that comes with each keymap belongs to the client. Keys are counted without being
// translated, so it is closed unread; otherwise every keymap would leak one.
void TInput::OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }

void TInput::OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<TInput*>(data)->Ending.Take(TSaverInput::Key);
}

const wl_keyboard_listener TInput::KeyboardListener = {
    .keymap = OnKeymap,
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key = OnKey,
    .modifiers = [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

void TInput::OnTouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t, wl_fixed_t)
{
    // Only the finger's landing counts, so a drag or a lift adds nothing more.
    static_cast<TInput*>(data)->Ending.Take(TSaverInput::Touch);
}

const wl_touch_listener TInput::TouchListener = {
    .down = OnTouchDown,
    .up = [](void*, wl_touch*, uint32_t, uint32_t, int32_t) {},
    .motion = [](void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {},
    .frame = [](void*, wl_touch*) {},
    .cancel = [](void*, wl_touch*) {},
    .shape = [](void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, int32_t, wl_fixed_t) {},
};
