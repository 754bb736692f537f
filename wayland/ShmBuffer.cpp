#include "wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
} // namespace

void TShmBuffer::OnRelease(void* data, wl_buffer*) { static_cast<TShmBuffer*>(data)->FBusy = false; }

TShmBuffer::TShmBuffer(wl_shm* shm, int width, int height)
{
    const int stride = width * 4;
    Bytes = size_t(stride) * size_t(height);
    const int fd = memfd_create("cosmara-wayland", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error(Reason("cannot make a buffer's memory"));
    if (ftruncate(fd, off_t(Bytes)) != 0) {
        const std::string reason = Reason("cannot size a buffer's memory");
        close(fd);
        throw std::runtime_error(reason);
    }
    Memory = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (Memory == MAP_FAILED) {
        const std::string reason = Reason("cannot map a buffer's memory");
        close(fd);
        throw std::runtime_error(reason);
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(Bytes));
    FBuffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory; the compositor has its own mapping.
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {&TShmBuffer::OnRelease};
    wl_buffer_add_listener(FBuffer, &listener, this);
    // XRGB8888 is the engine's own pixel: 0x00RRGGBB in a 32-bit word.
    FSurface = TPixelView{static_cast<uint32_t*>(Memory), width, height, width, 0};
}

TShmBuffer::~TShmBuffer()
{
    if (FBuffer) wl_buffer_destroy(FBuffer);
    if (Memory && Memory != MAP_FAILED) munmap(Memory, Bytes);
}
