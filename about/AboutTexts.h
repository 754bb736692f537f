#pragma once
// The About text: the same words in the Windows settings dialog and on the web
// page, in the seven languages of the flag buttons, in their order. The texts
// are Windows-1252 bytes; each front end turns them into its own strings.
#include <cstddef>

struct TAboutLanguage {
    const char* Code;      // the language's two letters, as the web page's address names it
    const char* Flag;      // the flag picture that make_flags.py draws for it
    const char* TitleWord; // the About title is this word and the application's title
    const char* CreditLine1;
    const char* CreditLine2;
};

constexpr size_t AboutLanguageCount = 7;
extern const TAboutLanguage AboutLanguages[AboutLanguageCount];

// The same in every language.
extern const char* const AboutMakerLine;
extern const char* const AboutContactLine;
