/*
 * Takes an argument of the command line apart, matches its name to a table entry and turns its
 * text into a number. The parser in the header calls SplitOptionWord, then OptionNamed on one
 * entry after another until one answers, and OptionValue only when that entry is no switch. A
 * refusal leaves as an EOptionError whose text is ready to be shown. No state is kept between
 * calls.
 */
#include "hack/OptionTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
// Digits only, with an optional minus sign; hex after "0x" when allowed. A
// number too long for a long long is still a number: it is held at the
// nearest end, which every option's range refuses in its own words.
bool ParseInteger(const std::string& text, bool allowHex, long long& value)
{
    if (text.empty()) return false;
    int base = 10;
    size_t start = 0;
    // A bare "0x" stays decimal and fails at the x. So does "-0x10", since a minus sign is looked
    // for only without the hex prefix.
    if (allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (text[0] == '-') {
        start = 1;
    }
    if (start >= text.size()) return false;
    // strtoll by itself would accept leading blanks and a plus sign, so the characters are checked
    // first.
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) return false;
    }
    // strtoll leaves errno alone when it succeeds, so an old error would otherwise be taken for
    // its own.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, base);
    return (errno == 0 || errno == ERANGE) && end && *end == '\0';
}
} // namespace

TOptionWord SplitOptionWord(const std::string& arg)
{
    TOptionWord word;
    word.Name = arg;
    if (word.Name.compare(0, 2, "--") == 0)
        word.Name.erase(0, 2);
    else if (word.Name.size() > 1 && word.Name[0] == '-')
        word.Name.erase(0, 1);
    else
        throw EOptionError("unexpected argument \"" + arg + "\"");
    // The first equals sign splits: "--a=b=c" gives the name "a" and the value "b=c".
    // HasInlineValue tells "--a=", an empty value, from "--a", which has none.
    const size_t equals = word.Name.find('=');
    if (equals != std::string::npos) {
        word.InlineValue = word.Name.substr(equals + 1);
        word.Name.erase(equals);
        word.HasInlineValue = true;
    }
    return word;
}

bool OptionNamed(const TOptionInfo& entry, const std::string& name, long long& value)
{
    if (name == entry.Name || (entry.Alias && name == entry.Alias)) {
        value = 1;
        return true;
    }
    // The alias gets its "no-" form only when the entry has a negation: with the alias "colour",
    // "no-colour" gives 0.
    if (entry.Negation && (name == entry.Negation || (entry.Alias && name == std::string("no-") + entry.Alias))) {
        value = 0;
        return true;
    }
    return false;
}

// A count with its own reader is read and refused in its owner's words: the
// command line says it before the count's owner is made.
long long OptionValue(const TOptionInfo& entry, const std::string& text)
{
    const std::string quoted = "\"" + text + "\"";
    const std::string range = std::to_string(entry.Min) + " to " + std::to_string(entry.Max);
    long long number = 0;
    switch (entry.Value) {
    case TValueKind::Microseconds:
        if (!ParseInteger(text, false, number) || number < entry.Min || number > entry.Max)
            throw EOptionError(std::string(entry.Name) + " " + quoted + " must be a number of microseconds from " +
                               range);
        return number;
    case TValueKind::Count:
        // Min and Max are not checked on this path; the reader's empty answer alone accepts the
        // number.
        if (entry.ReadCount) {
            if (const std::string problem = entry.ReadCount(text, number); !problem.empty())
                throw EOptionError(problem);
            return number;
        }
        if (!ParseInteger(text, false, number))
            throw EOptionError(std::string(entry.Name) + " " + quoted + " is not a number");
        if (number < entry.Min || number > entry.Max)
            throw EOptionError(std::string(entry.Name) + " " + quoted + " must be a number from " + range);
        return number;
    case TValueKind::WindowId:
        // Only a window id may be written in hex: "0x1a" gives 26.
        if (!ParseInteger(text, true, number) || number < entry.Min || number > entry.Max)
            throw EOptionError("window id " + quoted + " is not a window number");
        return number;
    case TValueKind::Switch:
        break;
    }
    return 1;
}

std::string UsageLine(const TOptionInfo& entry)
{
    std::string left = std::string("  --") + entry.Name;
    if (entry.Negation) left += std::string(", --") + entry.Negation;
    if (entry.ValueName) left += std::string(" ") + entry.ValueName;
    // The help starts at column 26, or one blank after a longer left part: "  --delay US" has 12
    // characters and gets 14 blanks.
    left.resize(std::max<size_t>(left.size() + 1, 26), ' ');
    std::string help = entry.Help;
    if (entry.Value != TValueKind::Switch && entry.Default >= 0)
        help += ", " + std::to_string(entry.Min) + " to " + std::to_string(entry.Max) + " (default " +
                std::to_string(entry.Default) + ")";
    else if (entry.Negation)
        help += entry.Default ? " (default on)" : " (default off)";
    return left + help + "\n";
}
