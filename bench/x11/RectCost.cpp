// What a rectangle sent from a shared image costs the X server, against its
// shape: the server's CPU time (from /proc/PID/schedstat, in nanoseconds) for
// many XShmPutImage requests of one shape, spread over the screen, and the
// client's own. Prints one line per shape and a fitted cost per request, per
// row and per pixel for rectangles narrower than the screen.
//   cosmara_rect_cost SERVER_PID
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {
// The first number in schedstat is the time spent on the CPU, so the difference of two calls is
// what the server used between them. A file that cannot be read gives 0.
int64_t ServerNanoseconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    int64_t ns = 0;
    stat >> ns;
    return ns;
}

int64_t ClientNanoseconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Widened before the multiplication, so that the seconds cannot overflow where time_t is
    // narrower.
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct TShape {
    int Width, Height;
};

struct TCost {
    double ServerPerRequest, ClientPerRequest;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cosmara_rect_cost SERVER_PID\n");
        return 1;
    }
    const int server = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "cosmara_rect_cost: no display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    const Window root = RootWindow(display, screen);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                    ZPixmap, nullptr, &segment, unsigned(width), unsigned(height));
    // The size comes from the image because Xlib picks bytes_per_line, padding included, when it
    // creates the image.
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    // On Linux a segment marked for removal lives until its last user detaches and can still be
    // attached by id, so the server's attach below works and nothing stays behind if the program
    // dies.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    XShmAttach(display, &segment);
    uint32_t seed = 1;
    // Fills the image with varied pixels; unsigned arithmetic wraps, and the shift leaves each
    // pixel's top byte zero.
    for (size_t i = 0; i < size_t(image->bytes_per_line / 4) * size_t(height); ++i) {
        seed = seed * 1664525u + 1013904223u;
        reinterpret_cast<uint32_t*>(image->data)[i] = seed >> 8;
    }
    const GC gc = XCreateGC(display, root, 0, nullptr);
    // The server has handled the attach by the time this returns, so setup stays out of the first
    // measurement.
    XSync(display, False);

    std::vector<TShape> shapes = {{width, height}, {width, 256}, {width, 64}, {width, 16}, {width, 4}, {width, 1},
                                  {width / 2, 16}, {1024, 16},   {512, 16},   {256, 16},   {128, 16},  {64, 16},
                                  {32, 16},        {16, 16},     {8, 8},      {4, 4},      {1, 1},     {32, 32},
                                  {64, 64},        {256, 64},    {512, 128},  {32, 1},     {256, 1},   {1024, 1}};
    std::printf("%-12s %12s %12s %14s %12s\n", "shape", "X ns/rect", "X ns/pixel", "client ns/rect", "X ns/row");
    std::vector<double> rows, pixels, costs;
    for (const TShape& shape : shapes) {
        // Enough requests for a tenth of a second of the server's time.
        const int64_t area = int64_t(shape.Width) * shape.Height;
        // The 2000 keeps tiny shapes from dominating the division, and the limits hold the count
        // between 50 and 20000. A 1x1 shape would get 199900 and is cut to 20000; 512x128 gets
        // 400000000 / 67536 = 5922.
        const int count = int(std::max<int64_t>(50, std::min<int64_t>(20000, 400000000 / (area + 2000))));
        int x = 0, y = 0;
        const int64_t server0 = ServerNanoseconds(server), client0 = ClientNanoseconds();
        for (int i = 0; i < count; ++i) {
            XShmPutImage(display, root, gc, image, x, y, x, y, unsigned(shape.Width), unsigned(shape.Height), False);
            x += shape.Width + 7;
            // On a screen 1920 wide, a 512 wide shape lands at x = 0, 519 and 1038; 1557 + 512 is
            // too far, so the next row begins. A full-width shape moves down after every request.
            if (x + shape.Width > width) {
                x = 0;
                y += shape.Height + 3;
                if (y + shape.Height > height) y = 0;
            }
            // Waiting every 256 requests bounds how far the client runs ahead of the server.
            if (i % 256 == 255) XSync(display, False);
        }
        // Requests are only queued until now: both clocks must be read after the server has
        // finished them, or part of the work would be missed.
        XSync(display, False);
        const double server1 = double(ServerNanoseconds(server) - server0) / count;
        const double client1 = double(ClientNanoseconds() - client0) / count;
        std::printf("%5dx%-6d %12.0f %12.3f %14.0f %12.1f\n", shape.Width, shape.Height, server1,
                    server1 / double(area), client1, server1 / shape.Height);
        if (shape.Width < width) {
            rows.push_back(shape.Height);
            pixels.push_back(double(area));
            costs.push_back(server1);
        }
    }
    // Least squares for cost = a + b * rows + c * pixels over the narrow shapes.
    double m[3][4] = {};
    // Builds the normal equations: the left three columns of m sum the products of the terms, the
    // last one their products with the measured cost.
    for (size_t i = 0; i < costs.size(); ++i) {
        const double v[3] = {1.0, rows[i], pixels[i]};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] += v[r] * v[c];
            m[r][3] += v[r] * costs[i];
        }
    }
    // Gauss-Jordan elimination clears each column outside the diagonal, so every unknown ends up
    // as its row's last column divided by its diagonal element.
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 3; ++r)
            if (r != p) {
                // Taken before the inner loop, which overwrites m[r][p].
                const double f = m[r][p] / m[p][p];
                for (int c = 0; c < 4; ++c) m[r][c] -= f * m[p][c];
            }
    std::printf("narrower than the screen: %.0f ns a request + %.1f ns a row + %.3f ns a pixel\n", m[0][3] / m[0][0],
                m[1][3] / m[1][1], m[2][3] / m[2][2]);
    XShmDetach(display, &segment);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
