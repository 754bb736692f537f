#include "wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "wayland/Program.h"

namespace {
constexpr int64_t BytesPerPixel = 4;

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

const wl_buffer_listener Listener = {
    .release = [](void* data, wl_buffer*) { static_cast<TShmBuffer*>(data)->Released(); },
};
} // namespace

void CheckBufferSize(int64_t width, int64_t height)
{
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) throw std::runtime_error("cannot draw on a surface of " + size + " pixels");
    // Past this, the product below could not even be formed.
    if (width > most || height > most || width * BytesPerPixel > most || width * BytesPerPixel * height > most)
        throw std::runtime_error("cannot draw on a surface of " + size + " pixels: its buffer would need " +
                                 std::to_string(width * BytesPerPixel * height) + " bytes, and wl_shm shares at most " +
                                 std::to_string(most));
}

TShmBuffer::TShmBuffer(wl_shm* shm, int width, int height)
{
    CheckBufferSize(width, height);
    const int32_t stride = int32_t(width * BytesPerPixel);
    Bytes = size_t(stride) * size_t(height);
    const int fd = memfd_create(ProgramName, MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error(Reason("cannot make a buffer's memory"));
    if (ftruncate(fd, off_t(Bytes)) != 0) {
        const std::string reason = Reason("cannot size a buffer's memory");
        close(fd);
        throw std::runtime_error(reason);
    }
    Memory = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (Memory == MAP_FAILED) {
        Memory = nullptr;
        const std::string reason = Reason("cannot map a buffer's memory");
        close(fd);
        throw std::runtime_error(reason);
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(Bytes));
    FBuffer.reset(wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888));
    // The buffer keeps the pool's memory; the compositor has its own mapping.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(FBuffer.get(), &Listener, this);
    // XRGB8888 is the engine's own pixel, 0xXXRRGGBB in a 32-bit word. The X
    // byte should mean nothing, but weston's renderer copies it into its
    // output and reads it there as opacity (its screenshots, its remote
    // outputs): every pixel is written opaque.
    FSurface = TPixelView{static_cast<uint32_t*>(Memory), width, height, width, 0xFF000000u};
}

TShmBuffer::~TShmBuffer()
{
    // The buffer goes before the memory it shows.
    FBuffer.reset();
    if (Memory) munmap(Memory, Bytes);
}
