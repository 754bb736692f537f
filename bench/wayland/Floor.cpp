// The yardstick of scripts/bench-wayland.sh: the least a full-screen Wayland
// client can do that shows a new picture every frame. An overlay layer
// surface on the first output, two wl_shm buffers, and every frame, paced
// like cosmara-wayland (the delay and the frame callback), the whole buffer
// written and damaged. It prints its frame rate once a second on standard
// error, as cosmara-wayland --fps does, and ends on SIGTERM. Never installed.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hack/Pacing.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {
// OnGlobal fills these during main's first roundtrip. main gives up if the compositor, shm or
// layer shell stays null; a null output is allowed and leaves the choice of screen to the
// compositor.
wl_compositor* compositor;
wl_shm* shm;
zwlr_layer_shell_v1* layerShell;
wl_output* output;
int width, height;
// configured turns true once both buffers exist; framePending holds from a frame request until its
// callback, so at most one is outstanding.
bool configured, framePending;
volatile sig_atomic_t stop;

// While busy is set the compositor may still be reading the pixels, so the loop must not write
// them; OnRelease clears it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;
} buffers[2];

// Microseconds on a clock that setting the time of day does not move: 2 s and 500,000,000 ns give
// 2,500,000.
int64_t Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The compositor is bound at version 4 because wl_surface_damage_buffer needs it. The test on
// output keeps the first one announced.
void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (!std::strcmp(interface, wl_compositor_interface.name))
        compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (!std::strcmp(interface, zwlr_layer_shell_v1_interface.name))
        layerShell =
            static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    else if (!std::strcmp(interface, wl_output_interface.name) && !output)
        output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener bufferListener = {OnRelease};

// Every configure is acknowledged, but only the first sets the size and makes the buffers. At 1920
// x 1080 each takes 8,294,400 bytes.
void OnConfigure(void*, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t w, uint32_t h)
{
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (configured) return;
    width = int(w);
    height = int(h);
    for (Buffer& b : buffers) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        const int fd = memfd_create("floor", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) std::exit(1);
        b.pixels = static_cast<uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive and the mapping outlives the descriptor, so
        // both can go here.
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    }
    configured = true;
}
void OnClosed(void*, zwlr_layer_surface_v1*) { stop = 1; }
const zwlr_layer_surface_v1_listener layerListener = {OnConfigure, OnClosed};

void OnFrameDone(void*, wl_callback* callback, uint32_t)
{
    wl_callback_destroy(callback);
    framePending = false;
}
const wl_callback_listener frameListener = {OnFrameDone};
} // namespace

int main(int argc, char** argv)
{
    const int64_t delay = argc > 1 ? std::atoll(argv[1]) : 40000;
    // The handler only sets the flag. A signal during poll makes it return -1, so the read is
    // cancelled and the loop's test sees stop.
    signal(SIGTERM, [](int) { stop = 1; });
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !layerShell) return 1;
    wl_surface* surface = wl_compositor_create_surface(compositor);
    zwlr_layer_surface_v1* layer =
        zwlr_layer_shell_v1_get_layer_surface(layerShell, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "floor");
    zwlr_layer_surface_v1_add_listener(layer, &layerListener, nullptr);
    zwlr_layer_surface_v1_set_anchor(layer, 15);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    // This first commit carries no buffer: a layer surface must be configured before one is
    // attached, and the configure brings the size.
    wl_surface_commit(surface);

    int64_t due = Now(), since = Now();
    int frames = 0;
    uint32_t shade = 0;
    while (!stop) {
        const int64_t now = Now();
        if (configured && !framePending && due <= now) {
            Buffer* b = !buffers[0].busy ? &buffers[0] : !buffers[1].busy ? &buffers[1] : nullptr;
            // The request takes effect with the commit below, so it has to come first. With both
            // buffers busy the commit still goes out without a picture, and its callback paces the
            // next try; no frame is counted.
            wl_callback_add_listener(wl_surface_frame(surface), &frameListener, nullptr);
            framePending = true;
            if (b) {
                // A new picture every frame: every pixel written, all damaged.
                shade = (shade + 1) & 0x3F;
                const size_t count = size_t(width) * size_t(height);
                for (size_t i = 0; i < count; ++i) b->pixels[i] = shade;
                wl_surface_attach(surface, b->buffer, 0, 0);
                wl_surface_damage_buffer(surface, 0, 0, width, height);
                b->busy = true;
                ++frames;
            }
            wl_surface_commit(surface);
            // With due at 100,000 and a delay of 40,000, a frame at 105,000 sets 140,000, so small
            // lateness does not add up. At 150,000 the next is due at once, and missed frames are
            // not made up in a burst.
            due = due + delay > now ? due + delay : now;
        }
        if (now - since >= 1000000) {
            std::fprintf(stderr, "floor: %dx%d: FPS: %.1f\n", width, height,
                         double(frames) * 1e6 / double(now - since));
            frames = 0;
            since = now;
        }
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        // Requests still in the client's buffer must go out before the wait, or poll could wait
        // for answers to a commit never sent.
        wl_display_flush(display);
        pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        // A pending callback wakes poll by itself; the 100 ms limit keeps the rate line and the
        // stop test running when none comes.
        const int wait = framePending ? 100 : PollTimeoutMs(due, now);
        if (poll(&fd, 1, wait) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        // Reading only queues the events; the handlers that clear busy and framePending run here.
        wl_display_dispatch_pending(display);
    }
    wl_display_disconnect(display);
    return 0;
}
