#pragma once
// The settings dialog: a live preview of the star field with the About text
// over it in the language of the flag button that is down, check boxes for
// colour and rotation, a track bar for the number of stars, OK and Cancel.
// The window in front when it opened takes no input while it is open.
#include "framework/system/Win32.h"

#include <memory>
#include <string>

#include "engine/TCosmara.h"
#include "forms/StarView.h"
#include "framework/ui/Buttons.h"
#include "framework/ui/Forms.h"
#include "framework/ui/Panel.h"
#include "framework/ui/StdControls.h"
#include "framework/ui/TrackBar.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* owner);

    // The preview's picture, timer and star field, shown as the other forms show them.
    TStarView View;
    TBitBtn* BitBtn1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton8;
    TPanel* Panel2;
    TImageControl* Image1;
    TTimer* Timer1;
    TBitBtn* BitBtn2;
    TPanel* Panel1;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TTrackBar* TrackBar1;
    TLabel* Label1;
    HWND PrevForeground = nullptr;
    std::unique_ptr<TCosmara>& Sky = View.Sky;
    std::wstring CreditLine1;
    std::wstring CreditLine2;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void CheckBox1Click(TObject* sender);
    void CheckBox2Click(TObject* sender);
    void TrackBar1Change(TObject* sender);
    void BitBtn1Click(TObject* sender);
    void BitBtn2Click(TObject* sender);
    void Timer1Timer(TObject* sender);

private:
    // A flag button; its language's texts are the AboutLanguages entry of the
    // same index.
    struct TFlag {
        TSpeedButton* TForm3::*Button;
        int Left;
        const wchar_t* Glyph;
    };
    static const TFlag Flags[7];

    // The About overlay (About.cpp).
    void UpdateAboutTexts();
    void PaintAbout();
};

extern TForm3* Form3;
