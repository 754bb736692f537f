/*
 * Checks the six bytes of the settings file and how a TCosmara loads and saves them: one byte for
 * colour, one for rotation, four for the star count. A field made from an image alone reads
 * Cosmara.ini from the current directory in its constructor, while one given a TSettings leaves
 * the file alone. SaveSettings goes through Cosmara.ini.tmp, so a save that fails must leave the
 * old file as it was and no temporary file of its own. The last tests provoke such failures by
 * different means on Windows and elsewhere.
 */
#include <climits>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/unit/Picture.h"
#include "tests/unit/TestDir.h"
#include "engine/TCosmara.h"
#include "framework/system/Exceptions.h"
#include "framework/system/SysUtils.h"

#ifdef _WIN32
#include "framework/system/Win32.h"
#endif

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Several tests rely on there being no Cosmara.ini at the start, so they need the directory
// TestDir gives them.
class SettingsFile : public TestDir {
protected:
    // The fields get the address of its Image; as a fixture member it outlives the fields, which
    // are locals of the test bodies.
    Picture Pic{100, 100};
};

// The count 70000 is 0x11170 and is written 70 11 01 00, so it needs a third byte and would show a
// count cut to 16 bits.
TEST_F(SettingsFile, SavesSixLittleEndianBytes)
{
    const struct {
        bool colored, rotating;
        int count;
        Bytes bytes;
    } cases[] = {
        {true, false, 2000, {0x01, 0x00, 0xD0, 0x07, 0x00, 0x00}},
        {true, true, 5000, {0x01, 0x01, 0x88, 0x13, 0x00, 0x00}},
        {false, true, 0, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {false, false, 70000, {0x00, 0x00, 0x70, 0x11, 0x01, 0x00}},
    };
    // From the second row on, the constructor loads the previous row's file and the save replaces
    // it, so each row has to set all three values.
    for (const auto& c : cases) {
        TCosmara sky(&Pic.Image);
        sky.SetColored(c.colored);
        sky.SetRotating(c.rotating);
        sky.SetStarCount(c.count);
        sky.SaveSettings();
        EXPECT_EQ(ReadBytes("Cosmara.ini"), c.bytes) << c.count;
        EXPECT_FALSE(fs::exists("Cosmara.ini.tmp"));
    }
}

TEST_F(SettingsFile, DefaultsSaveAsTheirSixBytes)
{
    TCosmara sky(&Pic.Image);
    EXPECT_FALSE(fs::exists("Cosmara.ini")); // loading never writes
    sky.SaveSettings();
    EXPECT_EQ(ReadBytes("Cosmara.ini"), (Bytes{0x01, 0x01, 0x88, 0x13, 0x00, 0x00}));
}

// Each value is taken if its own bytes are there, and otherwise keeps its default. With 00 00 10
// 00 00 both flags are off, but the count has three of its four bytes, so it is 5000 and not 16.
TEST_F(SettingsFile, LoadsWhatTheFileHoldsAndDefaultsWhatItLacks)
{
    const struct {
        Bytes bytes;
        bool colored, rotating;
        int count;
    } cases[] = {
        {{0x01, 0x00, 0xD0, 0x07, 0x00, 0x00}, true, false, 2000},
        {{0x00, 0x01, 0x0A, 0x00, 0x00, 0x00}, false, true, 10},
        {{0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00}, true, true, 0},               // any non-zero byte is on
        {{0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0xAA, 0xBB}, false, false, 5}, // longer: first six count
        {{}, true, true, 5000},                                              // empty file
        {{0x00}, false, true, 5000},
        {{0x00, 0x00}, false, false, 5000},
        {{0x00, 0x00, 0x10, 0x00, 0x00}, false, false, 5000}, // a count needs all four bytes
    };
    for (const auto& c : cases) {
        WriteBytes("Cosmara.ini", c.bytes);
        TCosmara sky(&Pic.Image);
        EXPECT_EQ(sky.IsColored(), c.colored) << c.bytes.size();
        EXPECT_EQ(sky.IsRotating(), c.rotating) << c.bytes.size();
        EXPECT_EQ(sky.StarCount(), c.count) << c.bytes.size();
        EXPECT_EQ(ReadBytes("Cosmara.ini"), c.bytes); // reading changes nothing
    }
}

// The six bytes both ways, without a file: flags are written as 0 or 1, the
// count as its two's complement, lowest byte first.
TEST(SettingsBytes, HoldTheFlagsAndTheCountLittleEndian)
{
    // In 0x12345678 all four bytes differ, so a wrong order shows. The conversion does not judge
    // the count: -1 and INT32_MIN come back unchanged, and refusing them is left to the field.
    const struct {
        TSettings settings;
        TSettingsBytes bytes;
    } cases[] = {
        {{true, false, 2000}, {0x01, 0x00, 0xD0, 0x07, 0x00, 0x00}},
        {{false, true, 0}, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {{true, true, 0x12345678}, {0x01, 0x01, 0x78, 0x56, 0x34, 0x12}},
        {{false, false, -1}, {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{true, false, INT32_MIN}, {0x01, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {{false, true, INT32_MAX}, {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsToBytes(c.settings), c.bytes) << c.settings.StarCount;
        const TSettings back = SettingsFromBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(back.Colored, c.settings.Colored) << c.settings.StarCount;
        EXPECT_EQ(back.Rotating, c.settings.Rotating) << c.settings.StarCount;
        EXPECT_EQ(back.StarCount, c.settings.StarCount);
    }
}

TEST_F(SettingsFile, AFieldGivenItsSettingsTouchesNoFile)
{
    // A file that says otherwise is neither read nor written.
    const Bytes old = {0x00, 0x00, 0x07, 0x00, 0x00, 0x00};
    // The colour flag and the count differ from the settings given below, so a field that read
    // this file would be noticed.
    WriteBytes("Cosmara.ini", old);
    TCosmara sky(&Pic.Image, TSettings{true, false, 42});
    EXPECT_TRUE(sky.IsColored());
    EXPECT_FALSE(sky.IsRotating());
    EXPECT_EQ(sky.StarCount(), 42);
    // Each star carries the two flags itself, so they are checked there as well as on the field.
    for (const auto& s : sky.GetStars()) {
        EXPECT_TRUE(s.IsColored());
        EXPECT_FALSE(s.IsRotating());
    }
    EXPECT_EQ(ReadBytes("Cosmara.ini"), old);

    // Without a file none is made, and the defaults are those of a missing file.
    fs::remove("Cosmara.ini");
    TCosmara plain(&Pic.Image, TSettings{});
    EXPECT_EQ(plain.Settings().StarCount, 5000);
    EXPECT_TRUE(plain.Settings().Colored);
    EXPECT_TRUE(plain.Settings().Rotating);
    EXPECT_FALSE(fs::exists("Cosmara.ini"));
    EXPECT_THROW(TCosmara(&Pic.Image, TSettings{true, true, -1}), std::length_error);
}

TEST_F(SettingsFile, ACountTheFieldCannotHoldFailsTheConstructor)
{
    // The counts are -1 and 0x77359400, which is 2000000000: positive and within 32 bits, yet more
    // than a field accepts. Neither is replaced by the default; the exception reaches the caller.
    for (Bytes bytes : {Bytes{1, 1, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes{1, 1, 0x00, 0x94, 0x35, 0x77}}) {
        WriteBytes("Cosmara.ini", bytes);
        EXPECT_THROW(TCosmara sky(&Pic.Image), std::length_error);
    }
}

// Loading treats the directory as an absent file and takes the defaults, whereas saving cannot put
// a file in its place and has to say so.
TEST_F(SettingsFile, ADirectoryOfThatNameIsNoFile)
{
    fs::create_directory("Cosmara.ini");
    TCosmara sky(&Pic.Image);
    EXPECT_EQ(sky.StarCount(), 5000);
    try {
        sky.SaveSettings();
        ADD_FAILURE() << "saved over a directory";
    } catch (const EFCreateError& e) {
        // With 0 as the start position rfind can match at the beginning only, which makes this a
        // prefix check; the system's reason after it is left open.
        EXPECT_EQ(e.Message().rfind(L"Cannot create file \"" + ExpandFileName(L"Cosmara.ini") + L"\". ", 0), 0u)
            << e.what();
    }
    EXPECT_TRUE(fs::is_directory("Cosmara.ini"));
    EXPECT_FALSE(fs::exists("Cosmara.ini.tmp"));
}

TEST_F(SettingsFile, ReadsAndWritesInTheCurrentDirectory)
{
    fs::create_directory("other");
    WriteBytes("other/Cosmara.ini", {0, 0, 7, 0, 0, 0});
    TCosmara here(&Pic.Image);
    EXPECT_EQ(here.StarCount(), 5000);
    fs::current_path("other");
    // The bare file name is looked up from the directory current at that moment, so the same
    // constructor call now finds a count of 7.
    TCosmara there(&Pic.Image);
    EXPECT_EQ(there.StarCount(), 7);
    there.SetStarCount(8);
    there.SaveSettings();
    // Back up before checking, because the paths below are relative to the test's own directory.
    fs::current_path("..");
    EXPECT_FALSE(fs::exists("Cosmara.ini"));
    EXPECT_EQ(ReadBytes("other/Cosmara.ini"), (Bytes{0, 0, 8, 0, 0, 0}));
}

#ifndef _WIN32
// Root may read any file of its own, so the unreadable file is one the kernel
// refuses to everybody: a write-only control file.
TEST_F(SettingsFile, AFileThatCannotBeOpenedFailsWithTheFullPathAndTheReason)
{
    // A link is used because the file name the constructor opens is fixed.
    fs::create_symlink("/proc/sys/vm/drop_caches", "Cosmara.ini");
    try {
        TCosmara sky(&Pic.Image);
        ADD_FAILURE() << "opened an unreadable file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), L"Cannot open file \"" + ExpandFileName(L"Cosmara.ini") + L"\". Permission denied");
    }
}

// /dev/full takes the temporary file's bytes and fails them as a full disk
// would.
TEST_F(SettingsFile, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    const Bytes old = {1, 0, 0xD0, 0x07, 0, 0};
    WriteBytes("Cosmara.ini", old);
    // The link sits where the save makes its temporary file, so opening succeeds and the failure
    // comes with the bytes. That gives EWriteError, not EFCreateError.
    fs::create_symlink("/dev/full", "Cosmara.ini.tmp");
    TCosmara sky(&Pic.Image);
    sky.SetStarCount(3);
    try {
        sky.SaveSettings();
        ADD_FAILURE() << "a failed write passed as saved";
    } catch (const EWriteError& e) {
        // The message names the settings file, not the temporary one that failed.
        EXPECT_EQ(e.Message(),
                  L"Cannot write file \"" + ExpandFileName(L"Cosmara.ini") + L"\". No space left on device");
    }
    EXPECT_EQ(ReadBytes("Cosmara.ini"), old);
    // symlink_status looks at the link itself, where a plain exists would follow it to /dev/full.
    EXPECT_FALSE(fs::exists(fs::symlink_status("Cosmara.ini.tmp")));
}

// Here the temporary name is taken by a directory, so the save fails before any byte is written
// and the old file is not reached.
TEST_F(SettingsFile, ATemporaryFileThatCannotBeMadeIsACreateError)
{
    const Bytes old = {0, 1, 9, 0, 0, 0};
    WriteBytes("Cosmara.ini", old);
    fs::create_directory("Cosmara.ini.tmp");
    TCosmara sky(&Pic.Image);
    EXPECT_THROW(sky.SaveSettings(), EFCreateError);
    EXPECT_EQ(ReadBytes("Cosmara.ini"), old);
}
#else
// Another program holding the file open without sharing it.
TEST_F(SettingsFile, ALockedFileCannotBeReadNorReplaced)
{
    const Bytes old = {1, 0, 0xD0, 0x07, 0, 0};
    WriteBytes("Cosmara.ini", old);
    {
        // Made before the lock is taken, because loading would already fail under it.
        TCosmara sky(&Pic.Image);
        // Share mode 0 refuses every other open of the file until the handle is closed.
        HANDLE lock = CreateFileW(L"Cosmara.ini", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        EXPECT_THROW(TCosmara other(&Pic.Image), EFOpenError);
        sky.SetStarCount(3);
        EXPECT_THROW(sky.SaveSettings(), EFCreateError);
        // Released before the file is read back below, which the lock would prevent.
        CloseHandle(lock);
    }
    EXPECT_EQ(ReadBytes("Cosmara.ini"), old);
    EXPECT_FALSE(fs::exists("Cosmara.ini.tmp"));
}

// Reading is still allowed, so the count of 1 is loaded; it is the save that the attribute stops.
TEST_F(SettingsFile, AReadOnlyFileStaysAsItIs)
{
    const Bytes old = {0, 0, 1, 0, 0, 0};
    WriteBytes("Cosmara.ini", old);
    ASSERT_TRUE(SetFileAttributesW(L"Cosmara.ini", FILE_ATTRIBUTE_READONLY));
    TCosmara sky(&Pic.Image);
    EXPECT_EQ(sky.StarCount(), 1);
    EXPECT_THROW(sky.SaveSettings(), EFCreateError);
    // Windows does not delete a file that has the read-only attribute, so it is taken off once the
    // save has been tried.
    SetFileAttributesW(L"Cosmara.ini", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes("Cosmara.ini"), old);
}
#endif
