#pragma once
// A file opened for reading or created for writing. Read and Write return how
// many bytes they moved and never raise; opening and creating raise
// EFOpenError / EFCreateError with the full path and the system's reason.
#include <cstddef>
#include <cstdint>
#include <string>

enum class TFileMode { fmOpenRead, fmCreate };

class TFileStream {
public:
    // `reportAs` names the file in error messages when it is not `fileName`
    // itself (a temporary file written in place of the real one).
    TFileStream(const std::wstring& fileName, TFileMode mode, const std::wstring& reportAs = L"");
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);
    // Pushes written data to the disk; false when the system reports a failure
    // (a full disk shows here at the latest).
    bool Flush();

private:
    intptr_t FHandle;
};

// How every file error reads: Cannot <action> file "<full path>". <the
// system's reason for `code`>
std::wstring FileErrorMessage(const wchar_t* action, const std::wstring& fileName, unsigned long code);

// Replaces `target` by the finished file `source` in one step, so that the old
// content stays whole when anything fails. Raises EWriteError on failure.
void ReplaceFile(const std::wstring& source, const std::wstring& target);
// Removes a file; failures are ignored (used to clean up).
void DeleteFileQuietly(const std::wstring& name);
// Raises EFCreateError when an existing file could not be written to
// (read-only, locked by another process). A missing file passes.
void CheckWritable(const std::wstring& fileName);
