/* The tests' pointer on a compositor whose seat has no devices: a virtual
 * pointer that moves or clicks as its command line says, then leaves.
 *   cosmara_virtual_pointer move N     N motions of one pixel, a frame each
 *   cosmara_virtual_pointer click      one motion, then the left button pressed
 *                                      and released
 * Exit code 1 and one line when the compositor offers no virtual pointer. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {global, global_remove};

int main(int argc, char** argv)
{
    if (argc < 2 || (strcmp(argv[1], "move") != 0 && strcmp(argv[1], "click") != 0)) {
        fprintf(stderr, "usage: %s move N | click\n", argv[0]);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "cosmara_virtual_pointer: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "cosmara_virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    /* The seat has a pointer from now on: its clients hear so and ask for
     * theirs before anything moves. */
    usleep(300000);
    uint32_t time = 1;
    if (strcmp(argv[1], "move") == 0) {
        const int count = argc > 2 ? atoi(argv[2]) : 1;
        for (int i = 0; i < count; ++i) {
            zwlr_virtual_pointer_v1_motion(pointer, time++, wl_fixed_from_int(1), wl_fixed_from_int(1));
            zwlr_virtual_pointer_v1_frame(pointer);
            wl_display_roundtrip(display);
            usleep(20000);
        }
    } else {
        /* One motion gives a surface the pointer's focus, which a button
         * needs. BTN_LEFT of linux/input-event-codes.h */
        zwlr_virtual_pointer_v1_motion(pointer, time++, wl_fixed_from_int(1), wl_fixed_from_int(1));
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        usleep(20000);
        zwlr_virtual_pointer_v1_button(pointer, time++, 0x110, 1);
        zwlr_virtual_pointer_v1_frame(pointer);
        zwlr_virtual_pointer_v1_button(pointer, time++, 0x110, 0);
        zwlr_virtual_pointer_v1_frame(pointer);
    }
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
