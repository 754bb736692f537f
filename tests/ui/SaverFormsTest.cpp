/*
 * Points the global Application at each fresh FApp, and puts the saved one back last, once the
 * forms are gone and the settings file is deleted.
 */
#include "tests/ui/SaverFormsTest.h"

#include <cstdio>

#include "forms/CosmaraU1.h"
#include "forms/CosmaraU3.h"

void SaverFormsTest::NewApplication()
{
    UiTest::NewApplication();
    Application = FApp.get();
}

void SaverFormsTest::SetUp()
{
    UiTest::SetUp();
    ASSERT_TRUE(FDirectory.Entered());
}

void SaverFormsTest::TearDown()
{
    FApp.reset(); // destroys the forms: their OnDestroy runs here
    Form1 = nullptr;
    Form3 = nullptr;
    DeleteFileW(L"Cosmara.ini");
    UiTest::TearDown();
    Application = FSavedApplication;
}

void SaverFormsTest::WriteSettings(int32_t count)
{
    // The count is stored low byte first: 300 becomes 44, 1, 0, 0.
    const uint8_t bytes[6] = {
        1, 1, uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(uint32_t(count) >> 24)};
    FILE* file = _wfopen(L"Cosmara.ini", L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes, 1, 6, file);
    fclose(file);
}
