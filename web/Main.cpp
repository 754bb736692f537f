// What the page's script calls in the module: one star field, its picture in
// the module's memory, the frame's changed rectangles, the settings, and the
// About texts, which stay Windows-1252 bytes for the script to decode.
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "about/AboutTexts.h"
#include "web/FrameDigest.h"
#include "web/Page.h"

namespace {
std::unique_ptr<TPage> gPage;
// Text handed from the script: the address's star count, UTF-8.
char gText[256];
std::string gProblem;
std::vector<uint32_t> gDigests;

// A count the page can show, written as the address wrote it.
bool ParseCount(const char* text, int32_t& count)
{
    if (*text == '\0') return false;
    for (const char* c = text; *c; ++c)
        if ((*c < '0' || *c > '9') && !(c == text && *c == '-')) return false;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || !StarCountProblem(n).empty()) return false;
    count = int32_t(n);
    return true;
}
} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* cosmara_text() { return gText; }

// The saver's sentence for the count in cosmara_text(), or "" when it can be
// shown; a text that is no number at all gets the same sentence.
EMSCRIPTEN_KEEPALIVE const char* cosmara_star_count_problem()
{
    gText[sizeof gText - 1] = '\0';
    int32_t count = 0;
    gProblem = ParseCount(gText, count) ? std::string() : CannotShowStars(gText);
    return gProblem.c_str();
}

// The count in cosmara_text(); call only when it has no problem.
EMSCRIPTEN_KEEPALIVE int cosmara_parsed_count()
{
    int32_t count = 0;
    return ParseCount(gText, count) ? count : -1;
}

EMSCRIPTEN_KEEPALIVE int cosmara_start(int colored, int rotating, int stars)
{
    if (!StarCountProblem(stars).empty()) return 0;
    gPage = std::make_unique<TPage>(TSettings{colored != 0, rotating != 0, stars});
    return 1;
}

EMSCRIPTEN_KEEPALIVE int cosmara_resize(int width, int height) { return gPage->Resize(width, height); }

EMSCRIPTEN_KEEPALIVE const uint32_t* cosmara_pixels() { return gPage->Pixels(); }

// -1 when the whole picture changed, otherwise how many rectangles
// cosmara_rects() holds: left, top, right, bottom each.
EMSCRIPTEN_KEEPALIVE int cosmara_frame()
{
    const TChangedArea& area = gPage->DrawFrame();
    return area.Whole() ? -1 : int(area.Rects().size());
}

EMSCRIPTEN_KEEPALIVE const TRect* cosmara_rects() { return gPage->Field().Changes().Rects().data(); }

EMSCRIPTEN_KEEPALIVE void cosmara_set_colored(int on) { gPage->Field().SetColored(on != 0); }
EMSCRIPTEN_KEEPALIVE void cosmara_set_rotating(int on) { gPage->Field().SetRotating(on != 0); }
EMSCRIPTEN_KEEPALIVE void cosmara_set_stars(int count)
{
    if (StarCountProblem(count).empty()) gPage->Field().SetStarCount(count);
}

EMSCRIPTEN_KEEPALIVE int cosmara_language_count() { return int(AboutLanguageCount); }

// One About text of a language: 0 its code, 1 its flag picture, 2 the title
// word, 3 and 4 the credit lines, 5 the maker's line, 6 the contact line.
EMSCRIPTEN_KEEPALIVE const char* cosmara_about(int language, int field)
{
    if (language < 0 || size_t(language) >= AboutLanguageCount) return "";
    const TAboutLanguage& l = AboutLanguages[language];
    const char* const texts[] = {l.Code,        l.Flag,         l.TitleWord,     l.CreditLine1,
                                 l.CreditLine2, AboutMakerLine, AboutContactLine};
    return field >= 0 && field < 7 ? texts[field] : "";
}

// The comparison with the native build (web/FrameDigest.h): the hashes of
// the frames, or null when they could not be had.
EMSCRIPTEN_KEEPALIVE const uint32_t* cosmara_white_digests(int width, int height, int stars, int rotating, int frames)
{
    gDigests = WhiteFrameDigests(width, height, stars, rotating != 0, frames);
    return gDigests.empty() ? nullptr : gDigests.data();
}

} // extern "C"
