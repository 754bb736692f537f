#pragma once
// What the portable run-time routines need from the operating system. One
// implementation per platform: Platform_win.cpp and Platform_posix.cpp.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr intptr_t NoFile = -1;

std::wstring CommandLine();
uint32_t ClockSeed();

// What SysUtils offers, under its own names (FileExists, ExpandFileName,
// SysErrorMessage, LastOSError), and the exceptions use below it.
bool FileExists(const std::wstring& name); // links followed; a directory does not count
std::wstring FullPath(const std::wstring& name);
std::wstring ErrorText(unsigned long code); // no trailing line break
unsigned long LastError();                  // GetLastError() or errno

// File primitives; a failure returns NoFile / false and leaves the reason in
// LastOSError().
intptr_t OpenRead(const std::wstring& name);
intptr_t CreateNew(const std::wstring& name);            // create or empty, write only
intptr_t OpenExistingForWrite(const std::wstring& name); // no truncation
void Close(intptr_t file);
size_t Read(intptr_t file, void* buffer, size_t count);
size_t Write(intptr_t file, const void* buffer, size_t count);
bool Flush(intptr_t file);
bool Rename(const std::wstring& from, const std::wstring& to); // replaces `to`
bool Remove(const std::wstring& name);
bool IsMissingFileError(unsigned long code);

} // namespace platform
