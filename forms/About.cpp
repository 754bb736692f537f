// The About overlay of the settings dialog: white text over the preview on
// every frame, in the language of the flag button that is down.
#include "forms/CosmaraU3.h"

#include "system/Exceptions.h"
#include "system/SysUtils.h"
#include "ui/Application.h"

namespace {

// The texts are Windows-1252 bytes, read through the ANSI code page each
// time they are used.
const char* const MakerLine = "Cosmara Workshop \xA9 2024";
const char* const ContactLine = "cosmara@example.com";

std::wstring FromAnsi(const char* text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) throw EOSError(LastOSError());
    std::wstring result(size_t(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), length) != length) throw EOSError(LastOSError());
    result.pop_back(); // the terminating null
    return result;
}

} // namespace

void TForm3::SetEnglish()
{
    SetLanguage("About ", "A field of stars for your screen.", "Enjoy your journey through the stars!");
}

void TForm3::SetGalician()
{
    SetLanguage("Acerca de ", "Un campo de estrelas para a t\xFA" "a pantalla.", "Boa viaxe entre as estrelas!");
}

void TForm3::SetSpanish()
{
    SetLanguage("Acerca de ", "Un campo de estrellas para tu pantalla.", "\xA1" "Buen viaje entre las estrellas!");
}

void TForm3::SetFrench()
{
    SetLanguage("Sur ", "Un champ d'\xE9toiles pour votre \xE9" "cran.", "Bon voyage parmi les \xE9toiles !");
}

void TForm3::SetGerman()
{
    SetLanguage("\xDC" "ber ", "Ein Sternenfeld f\xFC" "r Ihren Bildschirm.", "Gute Reise durch die Sterne!");
}

void TForm3::SetItalian()
{
    SetLanguage("Circa ", "Un campo di stelle per il tuo schermo.", "Buon viaggio tra le stelle!");
}

void TForm3::SetPortuguese()
{
    SetLanguage("Sobre ", "Um campo de estrelas para o seu ecr\xE3.", "Boa viagem entre as estrelas!");
}

void TForm3::SetLanguage(const char* titleWord, const char* creditLine1, const char* creditLine2)
{
    SetCaption(FromAnsi(titleWord) + Application->Title());
    CreditLine1 = FromAnsi(creditLine1);
    CreditLine2 = FromAnsi(creditLine2);
}

void TForm3::UpdateAboutTexts()
{
    // The first button down picks the language; the radio group sees to it
    // that there is one.
    if (SpeedButton2->Down())
        SetEnglish();
    else if (SpeedButton3->Down())
        SetGalician();
    else if (SpeedButton4->Down())
        SetSpanish();
    else if (SpeedButton5->Down())
        SetFrench();
    else if (SpeedButton6->Down())
        SetGerman();
    else if (SpeedButton7->Down())
        SetItalian();
    else if (SpeedButton8->Down())
        SetPortuguese();
    Image1->Canvas()->Font.Color = clWhite;
    PaintAbout();
}

// Every line is centred on the middle of the picture, its top at the given
// row, with no background: the stars show between the letters.
void TForm3::PaintAbout()
{
    TCanvas* canvas = Image1->Canvas();
    const int x = Image1->Width() / 2;
    canvas->Font.Name = L"Times New Roman";
    canvas->Font.Style = TFontStyles(canvas->Font.Style | fsBold);
    canvas->Font.Size = 14;
    HDC dc = static_cast<HDC>(canvas->Handle());
    // Both return the previous setting, not success.
    (void)SetBkMode(dc, TRANSPARENT);
    (void)SetTextAlign(dc, TA_CENTER);
    canvas->TextOut(x, 14, Application->Title());
    canvas->Font.Style = TFontStyles(canvas->Font.Style | fsBold);
    canvas->Font.Style = TFontStyles(canvas->Font.Style & ~fsItalic);
    canvas->Font.Size = 10;
    canvas->TextOut(x, 60, FromAnsi(MakerLine));
    canvas->TextOut(x, 98, CreditLine1);
    canvas->TextOut(x, 117, CreditLine2);
    canvas->Font.Name = L"MS Sans Serif";
    canvas->Font.Size = 9;
    canvas->TextOut(x, 174, FromAnsi(ContactLine));
}
