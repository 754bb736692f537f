/*
 * Answers the platform calls with Win32 ones, handing wide names over unchanged. The three ways to
 * open a file go through Open, which carries the handle as intptr_t and turns INVALID_HANDLE_VALUE
 * into NoFile. Reasons for failure stay in the thread's last-error code, so LastError must be read
 * before another call replaces it.
 */
#include "framework/system/Win32.h"

#include "framework/system/Platform.h"

namespace platform {

bool FileExists(const std::wstring& name)
{
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A link: it exists only if what it points to does.
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The open asks for no access, which is enough to read attributes. It follows the link, and
    // fails for a missing target and also for a directory, which would need
    // FILE_FLAG_BACKUP_SEMANTICS.
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool isFile = GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return isFile;
}

std::wstring FullPath(const std::wstring& name)
{
    // The sizing call counts the terminating null, the filling call does not: for "C:\a\b.txt"
    // needed is 11 and written is 10. A second result that no longer fits, as after a change of
    // current directory in between, gives the name back unchanged.
    DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return name;
    std::wstring full(needed, L'\0');
    DWORD written = GetFullPathNameW(name.c_str(), needed, &full[0], nullptr);
    if (written == 0 || written >= needed) return name;
    full.resize(written);
    return full;
}

std::wstring ErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer, so it must
    // go back through LocalFree. Inserts such as %1 stay as text, because no arguments are passed
    // for them.
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

unsigned long LastError() { return GetLastError(); }

std::wstring CommandLine() { return GetCommandLineW(); }

uint32_t ClockSeed()
{
    LARGE_INTEGER counter;
    if (QueryPerformanceCounter(&counter)) return uint32_t(counter.LowPart);
    return GetTickCount();
}

static intptr_t Open(const std::wstring& name, DWORD access, DWORD share, DWORD disposition)
{
    HANDLE h = CreateFileW(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? NoFile : reinterpret_cast<intptr_t>(h);
}

intptr_t OpenRead(const std::wstring& name)
{
    // Sharing must suit handles already open: without FILE_SHARE_WRITE, a file that CreateNew
    // still holds open could not be read.
    return Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

// Others may read the file while it is being written, but a second open for writing is refused.
intptr_t CreateNew(const std::wstring& name) { return Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS); }

intptr_t OpenExistingForWrite(const std::wstring& name)
{
    // Windows refuses to write to a read-only file, but Wine run by root
    // would let the open through: ask the attribute, as Windows itself does.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A missing file passes this test, and Open then fails with its own error code.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return NoFile;
    }
    return Open(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
}

void Close(intptr_t file) { (void)CloseHandle(reinterpret_cast<HANDLE>(file)); }

size_t Read(intptr_t file, void* buffer, size_t count)
{
    DWORD got = 0;
    // A failed read answers 0, the same count as end of file.
    if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, DWORD(count), &got, nullptr)) return 0;
    return got;
}

size_t Write(intptr_t file, const void* buffer, size_t count)
{
    DWORD put = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(file), buffer, DWORD(count), &put, nullptr)) return 0;
    return put;
}

bool Flush(intptr_t file) { return FlushFileBuffers(reinterpret_cast<HANDLE>(file)) != 0; }

bool Rename(const std::wstring& from, const std::wstring& to)
{
    // Write-through makes the call return only once the move has reached the disk.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Remove(const std::wstring& name) { return DeleteFileW(name.c_str()) != 0; }

// Windows has a separate code for a missing folder on the way to the file; both count as missing.
bool IsMissingFileError(unsigned long code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

} // namespace platform
