#include "forms/CosmaraU2.h"

#include "ui/Application.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* owner) : TForm(owner, L"TForm2")
{
    BorderStyle = bsSizeable;
    SetColor(clBlack);
    SetCaption(L"Form2");
    SetLeft(449);
    SetTop(174);
    SetClientWidth(193);
    SetClientHeight(144);
    Scaled = false;
    OldCreateOrder = true;
    OnShow = Method(this, &TForm2::FormShow);
    OnKeyDown = Method(this, &TForm2::FormKeyDown);

    Loaded();
}

TForm2::~TForm2() { Destroying(); }

void TForm2::FormShow(TObject*) { (void)ShowWindow(Application->Handle(), SW_HIDE); }

void TForm2::FormKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == VK_ESCAPE) Close();
}
