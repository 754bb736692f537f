// Cosmara.scr, the Windows edition: the star field as Windows' screen saver
// settings start it. The saver's rules are engine/SaverRules.h's; this is
// what the edition does with them, in the same rows as the other editions'
// main files (x11/main.cpp, wayland/main.cpp, web/page.js) and the README's
// table of the editions (tests/scripts/edition_rows_test.py holds them equal):
//   Started by   Windows' screen saver settings: /s full screen on every
//                monitor, /p <hwnd> the preview in the host's window, anything
//                else the settings dialog
//   Ends on      a key, a mouse button (a touch arrives as one) or the eleventh
//                mouse move, counted over all monitors together, the wheel
//                nothing; the preview when its host closes it or goes away
//   Frame rate   not shown
//   Settings     Cosmara.ini, six bytes, in the current folder, or the user's
//                own under %APPDATA% when that folder is Windows' own; only the
//                dialog's OK writes it
//   A bad value  a settings file it cannot honour shows its error once: the
//                saver stays black until input ends it, the dialog opens with
//                the file's flags and the default count
//   Pacing       a window timer at the frame period (40 ms); a slow frame
//                lowers the rate, as WM_TIMER never piles up
// The input rule is forms/CosmaraU1's, the settings file's place
// engine/SettingsPlace's.
#include "framework/system/Win32.h"

#include <string>

#include "forms/CosmaraU1.h"
#include "forms/CosmaraU2.h"
#include "forms/CosmaraU3.h"
#include "framework/system/Exceptions.h"
#include "framework/system/SysUtils.h"
#include "framework/ui/Application.h"
#include "framework/ui/DpiAwareness.h"

// The screen-saver host starts the program with "/s" (full screen), "/p" and
// a window handle (preview), or anything else (settings).
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    enum class SaverMode { Saver, Preview, Settings };
    SaverMode mode = SaverMode::Settings;
    if (ParamCount() > 0) {
        const std::wstring argument = LowerCase(ParamStr(1));
        if (argument == L"/s")
            mode = SaverMode::Saver;
        else if (argument == L"/p")
            mode = SaverMode::Preview;
    }

    // The saver and the preview draw one star pixel on one screen pixel, and
    // the saver's picture is as large as its monitor: they ask before their
    // first window (the application's). The dialog keeps its designed layout,
    // which Windows enlarges as a whole. The preview's host, another
    // process's window, may differ in awareness: across processes Windows
    // still makes the child (it adjusts the child process's awareness rather
    // than refusing), and the preview measures the host in its own
    // coordinates, so it fills the host either way.
    if (mode != SaverMode::Settings) AskForPerMonitorDpiAwareness();

    try {
        Application->Initialize();
        Application->SetTitle(L"Cosmara XE");
        switch (mode) {
        case SaverMode::Saver:
            Application->CreateForm(Form1);
            break;
        case SaverMode::Preview:
            Application->CreateForm(Form2);
            break;
        case SaverMode::Settings:
            Application->CreateForm(Form3);
            break;
        }
        Application->Run();
    } catch (...) {
        // The last catch: whatever escaped is shown as any handler's error.
        Application->HandleException(nullptr);
    }
    return 0;
}
