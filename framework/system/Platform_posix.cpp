/*
 * Answers the platform calls with POSIX ones. Wide names are turned into UTF-8 on their way into a
 * system call, and text from the system comes back through FromUtf8. An open file is its
 * descriptor widened to intptr_t. Failures show only in the return value; the reason stays in
 * errno, so LastError must be read before another call changes it.
 */
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/system/Utf8.h"
#include "framework/system/Platform.h"

namespace {
std::string Native(const std::wstring& name) { return ToUtf8(name); }
} // namespace

namespace platform {

bool FileExists(const std::wstring& name)
{
    struct stat st;
    return stat(Native(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::wstring FullPath(const std::wstring& name)
{
    // Relative names are only joined to the current directory, not tidied: in /home/a, "../b"
    // gives "/home/a/../b".
    if (!name.empty() && name[0] == L'/') return name;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return name;
    return FromUtf8(buffer) + L"/" + name;
}

std::wstring ErrorText(unsigned long code) { return FromUtf8(std::strerror(int(code))); }

unsigned long LastError() { return static_cast<unsigned long>(errno); }

// The native build has no process command line of its own to offer; the
// program that needs one sets it.
std::wstring CommandLine() { return L""; }

uint32_t ClockSeed()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast keeps the low 32 bits of the nanosecond count, which change fastest and wrap about
    // every 4.3 seconds.
    return uint32_t(uint64_t(ts.tv_sec) * 1000000000ULL + uint64_t(ts.tv_nsec));
}

intptr_t OpenRead(const std::wstring& name)
{
    int fd = open(Native(name).c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? NoFile : fd;
}

intptr_t CreateNew(const std::wstring& name)
{
    int fd = open(Native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? NoFile : fd;
}

intptr_t OpenExistingForWrite(const std::wstring& name)
{
    int fd = open(Native(name).c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? NoFile : fd;
}

void Close(intptr_t file) { (void)close(int(file)); }

size_t Read(intptr_t file, void* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(int(file), static_cast<char*>(buffer) + done, count - done);
        // A signal that arrives before any byte was read is no error, so the call is repeated. End
        // of file and a real error both end the loop, and the caller gets the bytes read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

size_t Write(intptr_t file, const void* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        // A write may take only part of the data, so each round continues after the bytes already
        // taken.
        ssize_t n = write(int(file), static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

bool Flush(intptr_t file) { return fsync(int(file)) == 0; }

bool Rename(const std::wstring& from, const std::wstring& to)
{
    return rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

bool Remove(const std::wstring& name) { return unlink(Native(name).c_str()) == 0; }

bool IsMissingFileError(unsigned long code) { return code == ENOENT; }

} // namespace platform
