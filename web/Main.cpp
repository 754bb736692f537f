// What the page's script (web/page.js, which lists what the web edition
// does) calls in the module: one star field and its picture in the module's
// memory, the frame's changed rectangles, the settings, and the About texts,
// which stay Windows-1252 bytes for the script to decode. Everything the
// saver's rules say (engine/SaverRules.h) reaches the script from here: the
// defaults, the slider's range, the one reading of a count, the input that
// ends the saver and when each frame is due; the script restates none of
// them.
#include <memory>
#include <string>

#include <emscripten/emscripten.h>

#include "about/AboutTexts.h"
#include "engine/SaverRules.h"
#include "hack/Pacing.h"
#include "web/CanvasPicture.h"

namespace {
std::unique_ptr<TCanvasPicture> gPicture;

// What cosmara_read_count gives back, read by the script from the module's
// memory: three 32-bit words.
struct TCountAnswer {
    // The count, when SentenceSize is 0.
    int32_t Count;
    // The saver's sentence for a text it cannot take as a count, UTF-8; it
    // holds the text as written, so it may hold zero bytes.
    uint32_t SentenceSize;
    const char* Sentence;
};
static_assert(sizeof(TCountAnswer) == 12, "the script reads three 32-bit words");
TCountAnswer gAnswer;
std::string gSentence;

// The input of the saver now shown, counted by the rule book.
TSaverEnding gEnding;
// When the next frame is due on the page's clock, in microseconds; none
// (the next tick draws) after a resize or a hidden page.
constexpr int64_t NoFrameDue = -1;
int64_t gDue = NoFrameDue;

int64_t Microseconds(double milliseconds) { return int64_t(milliseconds * 1000.0); }
} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int cosmara_default_colored() { return DefaultColored ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int cosmara_default_rotating() { return DefaultRotating ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int cosmara_default_stars() { return DefaultStarCount; }
EMSCRIPTEN_KEEPALIVE int cosmara_slider_min_stars() { return SliderMinStars; }
EMSCRIPTEN_KEEPALIVE int cosmara_slider_max_stars() { return SliderMaxStars; }
EMSCRIPTEN_KEEPALIVE int cosmara_frame_period_ms() { return FramePeriodMilliseconds; }
EMSCRIPTEN_KEEPALIVE int cosmara_moves_that_end() { return MovesThatEnd; }

// A count as the address or the browser's storage wrote it: size bytes of
// UTF-8 at text, all of them read, a zero byte as any other.
EMSCRIPTEN_KEEPALIVE const TCountAnswer* cosmara_read_count(const char* text, int size)
{
    const TStarCountReading reading = ReadStarCount(std::string(text, size > 0 ? size_t(size) : 0));
    gSentence = reading.Problem;
    gAnswer = TCountAnswer{reading.Count, uint32_t(gSentence.size()), gSentence.data()};
    return &gAnswer;
}

// 1 when the field runs; 0 for a count it cannot show.
EMSCRIPTEN_KEEPALIVE int cosmara_start(int colored, int rotating, int stars)
{
    if (!StarCountProblem(stars).empty()) return 0;
    gPicture = std::make_unique<TCanvasPicture>(TSettings{colored != 0, rotating != 0, stars});
    return 1;
}

EMSCRIPTEN_KEEPALIVE int cosmara_resize(int width, int height) { return gPicture->Resize(width, height); }

EMSCRIPTEN_KEEPALIVE const uint32_t* cosmara_pixels() { return gPicture->Pixels(); }

// -1 when the whole picture changed, otherwise how many rectangles
// cosmara_rects() holds: left, top, right, bottom each.
EMSCRIPTEN_KEEPALIVE int cosmara_frame()
{
    const TChangedArea& area = gPicture->DrawFrame();
    return area.Whole() ? -1 : int(area.Rects().size());
}

EMSCRIPTEN_KEEPALIVE const TRect* cosmara_rects() { return gPicture->Field().Changes().Rects().data(); }

EMSCRIPTEN_KEEPALIVE void cosmara_set_colored(int on) { gPicture->Field().SetColored(on != 0); }
EMSCRIPTEN_KEEPALIVE void cosmara_set_rotating(int on) { gPicture->Field().SetRotating(on != 0); }
EMSCRIPTEN_KEEPALIVE void cosmara_set_stars(int count)
{
    if (StarCountProblem(count).empty()) gPicture->Field().SetStarCount(count);
}

// The saver shown anew, and one input while it is shown: 1 once the input
// so far ends it.
EMSCRIPTEN_KEEPALIVE void cosmara_saver_shown() { gEnding.Restart(); }
EMSCRIPTEN_KEEPALIVE int cosmara_saver_key() { return gEnding.Take(TSaverInput::Key) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int cosmara_saver_button() { return gEnding.Take(TSaverInput::Button) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int cosmara_saver_touch() { return gEnding.Take(TSaverInput::Touch) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int cosmara_saver_move() { return gEnding.Take(TSaverInput::Move) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int cosmara_saver_wheel() { return gEnding.Take(TSaverInput::Wheel) ? 1 : 0; }

// The frames' pacing on the page's clock (milliseconds, as the browser gives
// them): whether a tick at now draws a frame, the next one then coming due
// as in every edition, and how long from now until it is due.
EMSCRIPTEN_KEEPALIVE void cosmara_pace_anew() { gDue = NoFrameDue; }
EMSCRIPTEN_KEEPALIVE int cosmara_frame_due(double now)
{
    const int64_t at = Microseconds(now);
    if (gDue != NoFrameDue && at < gDue) return 0;
    gDue = gDue == NoFrameDue ? at + FramePeriodMicroseconds : NextFrameDue(gDue, FramePeriodMicroseconds, at);
    return 1;
}
EMSCRIPTEN_KEEPALIVE double cosmara_ms_to_next_frame(double now)
{
    return gDue == NoFrameDue ? 0.0 : double(gDue - Microseconds(now)) / 1000.0;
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

} // extern "C"
