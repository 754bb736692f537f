#pragma once
// What the tests of the saver's own forms share: each test runs in an empty
// folder of its own, where the forms look for their settings file, with the
// test's application standing in for the program's global Application that
// the forms use. The forms are ended with the application, before the folder
// goes.
#include <cstdint>
#include <string>

#include "tests/ui/UiTest.h"

class SaverFormsTest : public UiTest {
protected:
    explicit SaverFormsTest(const wchar_t* folderPrefix) : FDirectory(folderPrefix) {}

    void NewApplication() override;
    void SetUp() override;
    void TearDown() override;

    // A settings file in the folder: colour and rotation on, `count` stars.
    static void WriteSettings(int32_t count);

private:
    TApplication* const FSavedApplication = Application;
    TTestDirectory FDirectory;
};
