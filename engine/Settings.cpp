#include <cstdint>
#include <memory>

#include "engine/TCosmara.h"
#include "system/Exceptions.h"
#include "system/FileStream.h"
#include "system/SysUtils.h"

const wchar_t* const SettingsFileName = L"Cosmara.ini";

namespace {
constexpr size_t kFileSize = 6;
} // namespace

// Six bytes: colour flag, rotation flag, star count as a little-endian int32.
// A short file gives what it holds; the values it lacks keep their defaults.
TCosmara::TSettings TCosmara::ReadSettings()
{
    TSettings settings;
    if (FileExists(SettingsFileName)) {
        TFileStream file(SettingsFileName, TFileMode::fmOpenRead);
        uint8_t bytes[kFileSize] = {};
        const size_t got = file.Read(bytes, kFileSize);
        if (got >= 1) settings.Colored = bytes[0] != 0;
        if (got >= 2) settings.Rotating = bytes[1] != 0;
        if (got >= kFileSize)
            settings.StarCount = int32_t(uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 |
                                         uint32_t(bytes[5]) << 24);
    }
    return settings;
}

void TCosmara::LoadSettings()
{
    const TSettings settings = ReadSettings();
    Colored = settings.Colored;
    Rotating = settings.Rotating;
    SetStarCount(settings.StarCount);
}

// The new content goes to a file beside the old one, which it replaces only
// once it is complete: a full disk or a crash never leaves a damaged file.
void TCosmara::SaveSettings()
{
    const uint32_t count = uint32_t(StarCount());
    const uint8_t bytes[kFileSize] = {uint8_t(Colored ? 1 : 0), uint8_t(Rotating ? 1 : 0), uint8_t(count),
                                      uint8_t(count >> 8),          uint8_t(count >> 16),       uint8_t(count >> 24)};
    const std::wstring target = SettingsFileName;
    const std::wstring temporary = target + L".tmp";

    // Replacing works even where the old file may not be written to; such a
    // file is meant to stay as it is.
    CheckWritable(target);
    auto file = std::make_unique<TFileStream>(temporary, TFileMode::fmCreate, target);
    const bool written = file->Write(bytes, kFileSize) == kFileSize && file->Flush();
    const unsigned long code = written ? 0 : LastOSError();
    file.reset();
    if (!written) {
        DeleteFileQuietly(temporary);
        throw EWriteError(L"Cannot write file \"" + ExpandFileName(target) + L"\". " + SysErrorMessage(code));
    }
    try {
        ReplaceFile(temporary, target);
    } catch (...) {
        DeleteFileQuietly(temporary);
        throw;
    }
}
