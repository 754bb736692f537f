/* The tests' input on a compositor whose seat has no devices: a virtual
 * pointer (wlroots' protocol) or KWin's fake input, moved, clicked, typed
 * or touched as the command line says, then let go.
 *   cosmara_test_input move N    N motions of one pixel, a frame each
 *   cosmara_test_input click     one motion, then the left button pressed
 *                                and released
 *   cosmara_test_input key       a key (A) pressed and released (KWin only)
 *   cosmara_test_input touch     a finger down and up (KWin only)
 *   cosmara_test_input pointer N a pointer made and kept for N seconds
 *                                (a seat for a compositor that has none)
 *   cosmara_test_input inhibit N a small window that holds an idle inhibitor
 *                                for N seconds, as a video player does
 *   cosmara_test_input session   one device for every line read: "move",
 *                                "click", "key" or "touch", each answered
 *                                with "done" once the compositor has it
 * Exit code 1 and one line when the compositor offers neither protocol. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

/* linux/input-event-codes.h */
enum { BTN_LEFT = 0x110, KEY_A = 30 };

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct org_kde_kwin_fake_input* fake;
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_v1* pointer;
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct zwp_idle_inhibit_manager_v1* inhibit_manager;
static uint32_t stamp = 1;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else if (strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        inhibit_manager = wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1);
}

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial)
{
    (void)data;
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {.ping = ping};

static void surface_configure(void* data, struct xdg_surface* surface, uint32_t serial)
{
    *(int*)data = 1;
    xdg_surface_ack_configure(surface, serial);
}

static const struct xdg_surface_listener surface_listener = {.configure = surface_configure};

/* A grey window of 64 x 64 that holds an idle inhibitor while it lives:
 * the compositor honours an inhibitor only while its surface shows. */
static int inhibit(struct wl_display* display, unsigned seconds)
{
    if (!compositor || !shm || !wm_base || !inhibit_manager) {
        fprintf(stderr, "cosmara_test_input: the compositor offers no idle inhibitor\n");
        return 1;
    }
    enum { side = 64, bytes = side * side * 4 };
    const int fd = memfd_create("cosmara-test", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, bytes) != 0) return 1;
    void* pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    memset(pixels, 0x80, bytes);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, side, side, side * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    int configured = 0;
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, &configured);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_set_title(toplevel, "cosmara test inhibitor");
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, side, side);
    wl_surface_commit(surface);
    wl_display_roundtrip(display);
    /* Made once the window shows: sway judges an inhibitor when it is made. */
    struct zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
    wl_surface_commit(surface);
    wl_display_roundtrip(display);
    printf("inhibiting\n");
    fflush(stdout);
    /* Answers pings meanwhile, so the compositor keeps the window. */
    for (unsigned i = 0; i < seconds * 10; ++i) {
        wl_display_roundtrip(display);
        usleep(100000);
    }
    zwp_idle_inhibitor_v1_destroy(inhibitor);
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdg);
    wl_surface_destroy(surface);
    wl_buffer_destroy(buffer);
    munmap(pixels, bytes);
    return 0;
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {.global = global, .global_remove = global_remove};

static void motion(struct wl_display* display)
{
    if (pointer) {
        zwlr_virtual_pointer_v1_motion(pointer, stamp++, wl_fixed_from_int(1), wl_fixed_from_int(1));
        zwlr_virtual_pointer_v1_frame(pointer);
    } else {
        org_kde_kwin_fake_input_pointer_motion(fake, wl_fixed_from_int(1), wl_fixed_from_int(1));
    }
    wl_display_roundtrip(display);
    usleep(20000);
}

static void key(void)
{
    org_kde_kwin_fake_input_keyboard_key(fake, KEY_A, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(fake, KEY_A, WL_KEYBOARD_KEY_STATE_RELEASED);
}

static void touch(void)
{
    org_kde_kwin_fake_input_touch_down(fake, 0, wl_fixed_from_int(100), wl_fixed_from_int(100));
    org_kde_kwin_fake_input_touch_frame(fake);
    org_kde_kwin_fake_input_touch_up(fake, 0);
    org_kde_kwin_fake_input_touch_frame(fake);
}

static void button(uint32_t state)
{
    if (pointer) {
        zwlr_virtual_pointer_v1_button(pointer, stamp++, BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    } else {
        org_kde_kwin_fake_input_button(fake, BTN_LEFT, state);
    }
}

int main(int argc, char** argv)
{
    const char* what = argc > 1 ? argv[1] : "";
    if (strcmp(what, "move") && strcmp(what, "click") && strcmp(what, "key") && strcmp(what, "touch") &&
        strcmp(what, "pointer") && strcmp(what, "session") && strcmp(what, "inhibit")) {
        fprintf(stderr, "usage: %s move N | click | key | touch | pointer SECONDS | session | inhibit SECONDS\n",
                argv[0]);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "cosmara_test_input: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    int code = 0;
    if (!strcmp(what, "inhibit")) {
        code = inhibit(display, argc > 2 ? (unsigned)atoi(argv[2]) : 1);
    } else if (manager) {
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    } else if (fake) {
        org_kde_kwin_fake_input_authenticate(fake, "cosmara tests", "input for the saver's tests");
    } else {
        fprintf(stderr, "cosmara_test_input: the compositor offers neither a virtual pointer nor fake input\n");
        code = 1;
    }
    if (strcmp(what, "inhibit") && (!strcmp(what, "key") || !strcmp(what, "touch")) && !fake) {
        fprintf(stderr, "cosmara_test_input: %s needs KWin's fake input\n", what);
        code = 1;
    }
    if (code == 0 && strcmp(what, "inhibit")) {
        wl_display_roundtrip(display);
        /* The seat has a pointer from now on: its clients hear so and ask
         * for theirs before anything moves. */
        usleep(300000);
        if (!strcmp(what, "move")) {
            const int count = argc > 2 ? atoi(argv[2]) : 1;
            for (int i = 0; i < count; ++i) motion(display);
        } else if (!strcmp(what, "click")) {
            /* One motion gives a surface the pointer's focus, which a button
             * needs. */
            motion(display);
            button(WL_POINTER_BUTTON_STATE_PRESSED);
            button(WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (!strcmp(what, "key")) {
            key();
        } else if (!strcmp(what, "touch")) {
            touch();
        } else if (!strcmp(what, "session")) {
            char line[64];
            while (fgets(line, sizeof line, stdin)) {
                if (!strncmp(line, "move", 4)) {
                    motion(display);
                } else if (!strncmp(line, "click", 5)) {
                    button(WL_POINTER_BUTTON_STATE_PRESSED);
                    button(WL_POINTER_BUTTON_STATE_RELEASED);
                } else if (!strncmp(line, "key", 3) && fake) {
                    key();
                } else if (!strncmp(line, "touch", 5) && fake) {
                    touch();
                }
                wl_display_roundtrip(display);
                printf("done\n");
                fflush(stdout);
            }
        } else {
            wl_display_roundtrip(display);
            sleep(argc > 2 ? (unsigned)atoi(argv[2]) : 1);
        }
        wl_display_roundtrip(display);
    }
    if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
    if (manager) zwlr_virtual_pointer_manager_v1_destroy(manager);
    if (fake) org_kde_kwin_fake_input_destroy(fake);
    if (seat) wl_seat_destroy(seat);
    if (compositor) wl_compositor_destroy(compositor);
    if (shm) wl_shm_destroy(shm);
    if (wm_base) xdg_wm_base_destroy(wm_base);
    if (inhibit_manager) zwp_idle_inhibit_manager_v1_destroy(inhibit_manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return code;
}
