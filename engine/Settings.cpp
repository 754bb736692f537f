#include "engine/Settings.h"

#include <memory>

#include "engine/TCosmara.h"
#include "system/Exceptions.h"
#include "system/FileStream.h"
#include "system/SysUtils.h"

const wchar_t* const SettingsFileName = L"Cosmara.ini";

TSettings SettingsFromBytes(const uint8_t* bytes, size_t count)
{
    TSettings settings;
    if (count >= 1) settings.Colored = bytes[0] != 0;
    if (count >= 2) settings.Rotating = bytes[1] != 0;
    if (count >= SettingsFileSize)
        settings.StarCount = int32_t(uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 |
                                     uint32_t(bytes[5]) << 24);
    return settings;
}

TSettingsBytes SettingsToBytes(const TSettings& settings)
{
    const uint32_t count = uint32_t(settings.StarCount);
    return {uint8_t(settings.Colored ? 1 : 0), uint8_t(settings.Rotating ? 1 : 0), uint8_t(count),
            uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
}

TSettings TCosmara::ReadSettings()
{
    TSettings settings;
    if (FileExists(SettingsFileName)) {
        TFileStream file(SettingsFileName, TFileMode::fmOpenRead);
        TSettingsBytes bytes = {};
        settings = SettingsFromBytes(bytes.data(), file.Read(bytes.data(), bytes.size()));
    }
    return settings;
}

void TCosmara::LoadSettings() { Apply(ReadSettings()); }

// The new content goes to a file beside the old one, which it replaces only
// once it is complete: a full disk or a crash never leaves a damaged file.
void TCosmara::SaveSettings()
{
    const TSettingsBytes bytes = SettingsToBytes(Settings());
    const std::wstring target = SettingsFileName;
    const std::wstring temporary = target + L".tmp";

    // Replacing works even where the old file may not be written to; such a
    // file is meant to stay as it is.
    CheckWritable(target);
    auto file = std::make_unique<TFileStream>(temporary, TFileMode::fmCreate, target);
    const bool written = file->Write(bytes.data(), bytes.size()) == bytes.size() && file->Flush();
    const unsigned long code = written ? 0 : LastOSError();
    file.reset();
    if (!written) {
        DeleteFileQuietly(temporary);
        throw EWriteError(FileErrorMessage(L"write", target, code));
    }
    try {
        ReplaceFile(temporary, target);
    } catch (...) {
        DeleteFileQuietly(temporary);
        throw;
    }
}
