// The About overlay of the settings dialog: white text over the preview on
// every frame, in the language of the flag button that is down.
#include "forms/CosmaraU3.h"

#include <iterator>

#include "about/AboutTexts.h"
#include "framework/system/Exceptions.h"
#include "framework/ui/Application.h"

namespace {

// The About texts are Windows-1252 bytes, read as such each time they are
// shown: the system's ANSI code page is another one on many a Windows (1251,
// 1250, 932, ...), where their accented letters would become other letters.
constexpr UINT AboutCodePage = 1252;

std::wstring FromAboutBytes(const char* text)
{
    const int length = MultiByteToWideChar(AboutCodePage, 0, text, -1, nullptr, 0);
    CheckOS(length > 0, "MultiByteToWideChar");
    std::wstring result(size_t(length), L'\0');
    CheckOS(MultiByteToWideChar(AboutCodePage, 0, text, -1, result.data(), length) == length, "MultiByteToWideChar");
    result.pop_back(); // the terminating null
    return result;
}

} // namespace

void TForm3::UpdateAboutTexts()
{
    // The first button down picks the language; the radio group sees to it
    // that there is one.
    static_assert(std::size(Flags) == AboutLanguageCount, "one flag button a language");
    for (size_t i = 0; i < AboutLanguageCount; ++i) {
        if ((this->*Flags[i].Button)->Down()) {
            const TAboutLanguage& language = AboutLanguages[i];
            SetCaption(FromAboutBytes(language.TitleWord) + Application->Title());
            CreditLine1 = FromAboutBytes(language.CreditLine1);
            CreditLine2 = FromAboutBytes(language.CreditLine2);
            break;
        }
    }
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
    canvas->TextOut(x, 60, FromAboutBytes(AboutMakerLine));
    canvas->TextOut(x, 98, CreditLine1);
    canvas->TextOut(x, 117, CreditLine2);
    canvas->Font.Name = L"MS Sans Serif";
    canvas->Font.Size = 9;
    canvas->TextOut(x, 174, FromAboutBytes(AboutContactLine));
}
