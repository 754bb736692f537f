// The resources linked into Cosmara.scr, read from the built file.
#include "framework/system/Win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maps the built saver once for the whole suite as plain data, so none of its code runs, and
// checks the resources found in it. SetUp fails a test before its body when the mapping did not
// succeed. The icon and manifest tests copy raw bytes out through Resource; the icon test then
// lays structures over them, following the id in the group directory to the image itself. The
// string test uses the shared module handle directly, while the version test reads the file by its
// path.
class ResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Module = LoadLibraryExW(COSMARA_SCR, nullptr, LOAD_LIBRARY_AS_DATAFILE); }
    static void TearDownTestSuite()
    {
        if (Module) FreeLibrary(Module);
        Module = nullptr;
    }
    void SetUp() override { ASSERT_NE(Module, nullptr) << "cannot load " << COSMARA_SCR; }

    // A missing resource comes back as an empty string, so callers must check the size before
    // reading structures from the bytes. The handle from LoadResource needs no release.
    static std::string Resource(LPCWSTR type, LPCWSTR name)
    {
        HRSRC found = FindResourceW(Module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(Module, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(Module, found)) : std::string();
    }

    static HMODULE Module;
};
HMODULE ResourceTest::Module = nullptr;

TEST_F(ResourceTest, StringOneIsTheNameInTheListOfScreenSavers)
{
    wchar_t text[64] = {};
    ASSERT_GT(LoadStringW(Module, 1, text, 64), 0);
    EXPECT_STREQ(text, L"Cosmara XE");
}

#pragma pack(push, 1)
// Packing keeps an entry at 14 bytes and puts the first one at offset 6 of the group, right after
// its three words. Default alignment would make these 16 and 8, and the fields would be read from
// the wrong bytes.
struct TIconGroupEntry {
    BYTE Width, Height, ColourCount, Reserved;
    WORD Planes, BitCount;
    DWORD BytesInRes;
    WORD Id;
};
struct TIconGroup {
    WORD Reserved, Type, Count;
    TIconGroupEntry Entries[1];
};
#pragma pack(pop)

TEST_F(ResourceTest, IconIsOne32By32ImageIn256ColoursOfWhiteSinglePixelStarsOnBlack)
{
    const std::string group = Resource(RT_GROUP_ICON, L"MAINICON");
    ASSERT_GE(group.size(), sizeof(TIconGroup));
    const auto* directory = reinterpret_cast<const TIconGroup*>(group.data());
    ASSERT_EQ(directory->Count, 1);
    const TIconGroupEntry& entry = directory->Entries[0];
    EXPECT_EQ(entry.Width, 32);
    EXPECT_EQ(entry.Height, 32);
    EXPECT_EQ(entry.BitCount, 8);

    const std::string image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.Id));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    ASSERT_EQ(header->biWidth, 32);
    ASSERT_EQ(header->biHeight, 64); // colour rows and mask rows
    ASSERT_EQ(header->biBitCount, 8);
    // A zero biClrUsed means the full palette for the bit depth, 256 entries at 8 bits.
    const DWORD colours = header->biClrUsed ? header->biClrUsed : 256;
    EXPECT_EQ(colours, 256u);
    const auto* palette = reinterpret_cast<const RGBQUAD*>(image.data() + header->biSize);
    const auto* pixels = reinterpret_cast<const BYTE*>(palette + colours);
    const auto* mask = pixels + 32 * 32;
    // The mask has one bit per pixel, so a row of 32 takes 4 bytes. With a 40-byte header the
    // image needs 40 + 1024 + 1024 + 128 = 2216 bytes; the loops below rely on this check.
    ASSERT_GE(image.size(), size_t(mask + 32 * 4 - reinterpret_cast<const BYTE*>(image.data())));

    auto white = [&](int x, int y) {
        // Neighbours beyond the edge count as not white, so a star on the border needs no special
        // case.
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return false;
        const RGBQUAD& c = palette[pixels[y * 32 + x]];
        return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
    };
    int stars = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const RGBQUAD& c = palette[pixels[y * 32 + x]];
            const bool black = c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
            ASSERT_TRUE(black || white(x, y)) << "pixel " << x << "," << y;
            if (!white(x, y)) continue;
            ++stars;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx || dy) {
                        EXPECT_FALSE(white(x + dx, y + dy)) << "stars touch at " << x << "," << y;
                    }
                }
            }
        }
    }
    EXPECT_GE(stars, 20);
    // A clear mask bit lets the colour pixel replace the background.
    for (int i = 0; i < 32 * 4; ++i) ASSERT_EQ(mask[i], 0) << "every pixel is opaque";
}

TEST_F(ResourceTest, ManifestAsksForCommonControls6AndTheInvokersRights)
{
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

TEST_F(ResourceTest, VersionInformationNamesTheProgram)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(COSMARA_SCR, &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(COSMARA_SCR, 0, size, block.data()));
    auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        // On success text points into block, so the value is copied out; a missing name gives an
        // empty string.
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
            return std::wstring();
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), L"Cosmara XE");
    EXPECT_EQ(value(L"OriginalFilename"), L"Cosmara.scr");
    EXPECT_FALSE(value(L"FileVersion").empty());
}

} // namespace
