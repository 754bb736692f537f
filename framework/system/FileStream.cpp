#include "system/FileStream.h"

#include "system/Exceptions.h"
#include "system/Platform.h"
#include "system/SysUtils.h"

namespace {
std::wstring Reason(unsigned long code) { return SysErrorMessage(code); }
} // namespace

TFileStream::TFileStream(const std::wstring& fileName, TFileMode mode, const std::wstring& reportAs)
{
    const std::wstring& shown = reportAs.empty() ? fileName : reportAs;
    if (mode == TFileMode::fmOpenRead) {
        FHandle = platform::OpenRead(fileName);
        if (FHandle == platform::kNoFile) {
            unsigned long code = LastOSError();
            throw EFOpenError(L"Cannot open file \"" + ExpandFileName(shown) + L"\". " + Reason(code));
        }
    } else {
        FHandle = platform::CreateNew(fileName);
        if (FHandle == platform::kNoFile) {
            unsigned long code = LastOSError();
            throw EFCreateError(L"Cannot create file \"" + ExpandFileName(shown) + L"\". " + Reason(code));
        }
    }
}

TFileStream::~TFileStream() { platform::Close(FHandle); }

size_t TFileStream::Read(void* buffer, size_t count) { return platform::Read(FHandle, buffer, count); }

size_t TFileStream::Write(const void* buffer, size_t count) { return platform::Write(FHandle, buffer, count); }

bool TFileStream::Flush() { return platform::Flush(FHandle); }

void ReplaceFile(const std::wstring& source, const std::wstring& target)
{
    if (!platform::Rename(source, target)) {
        unsigned long code = LastOSError();
        throw EWriteError(L"Cannot write file \"" + ExpandFileName(target) + L"\". " + Reason(code));
    }
}

void DeleteFileQuietly(const std::wstring& name) { (void)platform::Remove(name); }

void CheckWritable(const std::wstring& fileName)
{
    intptr_t file = platform::OpenExistingForWrite(fileName);
    if (file != platform::kNoFile) {
        platform::Close(file);
        return;
    }
    unsigned long code = LastOSError();
    if (platform::IsMissingFileError(code)) return;
    throw EFCreateError(L"Cannot create file \"" + ExpandFileName(fileName) + L"\". " + Reason(code));
}
