#include "forms/CosmaraU3.h"

#include "ui/Application.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* owner) : TForm(owner, L"TForm3")
{
    BorderStyle = bsDialog;
    SetCaption(L"Settings");
    SetClientWidth(353);
    SetClientHeight(384);
    SetColor(clBtnFace);
    Position = poScreenCenter;
    Scaled = false;
    SetVisible(true);
    OldCreateOrder = true;
    OnShow = Method(this, &TForm3::FormShow);
    OnKeyDown = Method(this, &TForm3::FormKeyDown);

    Loaded();
}

TForm3::~TForm3() { Destroying(); }

void TForm3::FormShow(TObject*) { (void)ShowWindow(Application->Handle(), SW_HIDE); }

void TForm3::FormKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == VK_ESCAPE) Close();
}
