#include "about/AboutTexts.h"

// One language a line; the split literals keep a hex escape from running into the next letter.
// clang-format off
const TAboutLanguage AboutLanguages[AboutLanguageCount] = {
    {"en", "uk", "About ", "A field of stars for your screen.", "Enjoy your journey through the stars!"},
    {"gl", "galicia", "Acerca de ", "Un campo de estrelas para a t\xFA" "a pantalla.", "Boa viaxe entre as estrelas!"},
    {"es", "spain", "Acerca de ", "Un campo de estrellas para tu pantalla.", "\xA1" "Buen viaje entre las estrellas!"},
    {"fr", "france", "Sur ", "Un champ d'\xE9toiles pour votre \xE9" "cran.", "Bon voyage parmi les \xE9toiles !"},
    {"de", "germany", "\xDC" "ber ", "Ein Sternenfeld f\xFC" "r Ihren Bildschirm.", "Gute Reise durch die Sterne!"},
    {"it", "italy", "Circa ", "Un campo di stelle per il tuo schermo.", "Buon viaggio tra le stelle!"},
    {"pt", "portugal", "Sobre ", "Um campo de estrelas para o seu ecr\xE3.", "Boa viagem entre as estrelas!"},
};
// clang-format on

const char* const AboutMakerLine = "Cosmara Workshop \xA9 2024";
const char* const AboutContactLine = "cosmara@example.com";
