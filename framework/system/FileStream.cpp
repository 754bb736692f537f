/*
 * Wraps the platform layer's file handles and turns failures to open, create, replace or probe a
 * file into exceptions with a uniform message. Reads, writes and flushes pass the platform's
 * result straight back, so callers must check it themselves.
 */
#include "framework/system/FileStream.h"

#include "framework/system/Exceptions.h"
#include "framework/system/Platform.h"
#include "framework/system/SysUtils.h"

std::wstring FileErrorMessage(const wchar_t* action, const std::wstring& fileName, unsigned long code)
{
    return L"Cannot " + std::wstring(action) + L" file \"" + ExpandFileName(fileName) + L"\". " + SysErrorMessage(code);
}

TFileStream::TFileStream(const std::wstring& fileName, TFileMode mode, const std::wstring& reportAs)
{
    const std::wstring& shown = reportAs.empty() ? fileName : reportAs;
    if (mode == TFileMode::fmOpenRead) {
        FHandle = platform::OpenRead(fileName);
        if (FHandle == platform::NoFile) {
            // The error code is fetched as an argument, before the message is built, so expanding
            // the path cannot disturb it. As the constructor throws, the destructor does not run
            // and no invalid handle is closed.
            throw EFOpenError(FileErrorMessage(L"open", shown, LastOSError()));
        }
    } else {
        FHandle = platform::CreateNew(fileName);
        if (FHandle == platform::NoFile) {
            throw EFCreateError(FileErrorMessage(L"create", shown, LastOSError()));
        }
    }
}

TFileStream::~TFileStream() { platform::Close(FHandle); }

size_t TFileStream::Read(void* buffer, size_t count) { return platform::Read(FHandle, buffer, count); }

size_t TFileStream::Write(const void* buffer, size_t count) { return platform::Write(FHandle, buffer, count); }

bool TFileStream::Flush() { return platform::Flush(FHandle); }

void ReplaceFile(const std::wstring& source, const std::wstring& target)
{
    // The message names the target, since that is the file the user knows.
    if (!platform::Rename(source, target)) throw EWriteError(FileErrorMessage(L"write", target, LastOSError()));
}

void DeleteFileQuietly(const std::wstring& name) { (void)platform::Remove(name); }

void CheckWritable(const std::wstring& fileName)
{
    // Opens and closes the file without writing; the answer holds only for that moment, so a later
    // write can still fail.
    intptr_t file = platform::OpenExistingForWrite(fileName);
    if (file != platform::NoFile) {
        platform::Close(file);
        return;
    }
    unsigned long code = LastOSError();
    if (platform::IsMissingFileError(code)) return;
    throw EFCreateError(FileErrorMessage(L"create", fileName, code));
}
