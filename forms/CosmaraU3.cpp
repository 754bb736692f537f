#include "forms/CosmaraU3.h"

#include "engine/SaverRules.h"
#include "framework/ui/Application.h"

TForm3* Form3 = nullptr;

// In tab order, the languages' order.
const TForm3::TFlag TForm3::Flags[7] = {
    {&TForm3::SpeedButton2, 8, L"FLAG_UK"},         {&TForm3::SpeedButton3, 46, L"FLAG_GALICIA"},
    {&TForm3::SpeedButton4, 84, L"FLAG_SPAIN"},     {&TForm3::SpeedButton5, 122, L"FLAG_FRANCE"},
    {&TForm3::SpeedButton6, 160, L"FLAG_GERMANY"},  {&TForm3::SpeedButton7, 198, L"FLAG_ITALY"},
    {&TForm3::SpeedButton8, 236, L"FLAG_PORTUGAL"},
};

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
    OnCreate = Method(this, &TForm3::FormCreate);
    OnDestroy = Method(this, &TForm3::FormDestroy);
    OnResize = Method(this, &TForm3::FormResize);
    OnShow = Method(this, &TForm3::FormShow);
    // The controls take the form's font.
    const TControlFont font{L"MS Sans Serif", -13};

    // Controls join their parents in tab order.
    BitBtn1 = AddControl<TBitBtn>(this);
    BitBtn1->SetBounds(142, 344, 99, 33);
    BitBtn1->SetKind(bkOK);
    BitBtn1->Font = font;
    BitBtn1->OnClick = Method(this, &TForm3::BitBtn1Click);

    for (const TFlag& flag : Flags) {
        TSpeedButton* button = AddControl<TSpeedButton>(this);
        button->SetBounds(flag.Left, 8, 38, 26);
        button->GroupIndex = 1;
        button->Flat = true;
        button->Margin = 2;
        button->Cursor = crHandPoint;
        button->LoadGlyph(flag.Glyph);
        this->*flag.Button = button;
    }
    SpeedButton2->SetDown(true);

    Panel2 = AddControl<TPanel>(this);
    Panel2->SetBounds(8, 40, 337, 201);
    Panel2->BevelOuter = bvLowered;
    Panel2->BevelInner = bvNone;
    Image1 = Panel2->AddImage();
    Image1->SetBounds(1, 1, 335, 199);
    Timer1 = AddTimer();
    View.Place(Image1, Timer1);
    Timer1->OnTimer = Method(this, &TForm3::Timer1Timer);

    BitBtn2 = AddControl<TBitBtn>(this);
    BitBtn2->SetBounds(246, 344, 99, 33);
    BitBtn2->SetKind(bkCancel);
    BitBtn2->Font = font;
    BitBtn2->OnClick = Method(this, &TForm3::BitBtn2Click);

    Panel1 = AddControl<TPanel>(this);
    Panel1->SetBounds(8, 247, 337, 90);
    Panel1->BevelInner = bvLowered;
    Panel1->BevelOuter = bvRaised;

    CheckBox1 = AddControl<TCheckBox>(Panel1);
    CheckBox1->SetBounds(17, 18, 135, 17);
    CheckBox1->SetCaption(L"Activate color");
    CheckBox1->Font = font;
    CheckBox1->OnClick = Method(this, &TForm3::CheckBox1Click);

    CheckBox2 = AddControl<TCheckBox>(Panel1);
    CheckBox2->SetBounds(177, 17, 135, 17);
    CheckBox2->SetCaption(L"Activate rotation");
    CheckBox2->Font = font;
    CheckBox2->OnClick = Method(this, &TForm3::CheckBox2Click);

    TrackBar1 = AddControl<TTrackBar>(Panel1);
    TrackBar1->SetBounds(57, 41, 272, 45);
    TrackBar1->Min = SliderMinStars;
    TrackBar1->Max = SliderMaxStars;
    TrackBar1->SetPosition(SliderMinStars);
    TrackBar1->LineSize = 2;
    TrackBar1->PageSize = 1000;
    TrackBar1->Frequency = 1000;
    TrackBar1->TickMarks = tmBoth;
    TrackBar1->Font = font;
    TrackBar1->OnChange = Method(this, &TForm3::TrackBar1Change);

    Label1 = AddControl<TLabel>(Panel1);
    Label1->SetBounds(17, 56, 34, 16);
    Label1->SetCaption(L"Stars:");
    Label1->Font = font;
}

void TForm3::FormCreate(TObject*)
{
    PrevForeground = GetForegroundWindow();
    // Both return the window's previous state, not success; with no window
    // in front they fail and change nothing.
    (void)EnableWindow(PrevForeground, FALSE);
    try {
        View.MakeSky();
    } catch (...) {
        // The dialog is the one place to mend a file whose stars cannot be
        // made: after the error it starts from the file's two flags and the
        // default count, and only OK writes over the file.
        Application->HandleException(this);
        TSettings settings;
        try {
            const TSettings read = TCosmara::ReadSettings();
            settings.Colored = read.Colored;
            settings.Rotating = read.Rotating;
        } catch (...) {
            // Not even the flags can be read: the defaults stand, and the
            // error shown above says why.
        }
        View.MakeSky(settings);
    }
    CheckBox1->SetChecked(Sky->IsColored());
    CheckBox2->SetChecked(Sky->IsRotating());
    // A count at or below the track bar's lowest leaves the thumb where it is
    // and fires nothing: the star field keeps the count the track bar cannot
    // show.
    TrackBar1->SetPosition(Sky->StarCount());
}

void TForm3::FormDestroy(TObject*)
{
    Sky.reset();
    // They fail and change nothing when that window has gone meanwhile.
    (void)EnableWindow(PrevForeground, TRUE);
    (void)SetForegroundWindow(PrevForeground);
}

void TForm3::FormShow(TObject*)
{
    TStarView::HideApplicationWindow();
    // Without a star field (not even the one from the defaults could be
    // made, and the user has been told) there is nothing to set or save:
    // only Cancel is left.
    if (!Sky) {
        BitBtn1->SetEnabled(false);
        CheckBox1->SetEnabled(false);
        CheckBox2->SetEnabled(false);
        TrackBar1->SetEnabled(false);
    }
}

void TForm3::FormResize(TObject*) { View.Resize(); }

void TForm3::CheckBox1Click(TObject*)
{
    const bool colored = CheckBox1->Checked();
    if (Sky) Sky->SetColored(colored);
}

void TForm3::CheckBox2Click(TObject*)
{
    const bool rotating = CheckBox2->Checked();
    if (Sky) Sky->SetRotating(rotating);
}

void TForm3::TrackBar1Change(TObject*)
{
    const int32_t count = TrackBar1->Position();
    if (Sky) Sky->SetStarCount(count);
}

// A failed save raises before Close: the dialog stays open as it was, and
// the message loop shows the error.
void TForm3::BitBtn1Click(TObject*)
{
    if (!Sky) return;
    Sky->SaveSettings();
    Close();
}

void TForm3::BitBtn2Click(TObject*) { Close(); }

void TForm3::Timer1Timer(TObject*)
{
    if (!Sky) return;
    View.DrawFrame();
    UpdateAboutTexts();
}
