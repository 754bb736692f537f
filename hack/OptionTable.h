#pragma once
// A program's command line in XScreenSaver's manner: every option may be
// written with one dash or two, a value follows as the next argument or after
// "=". The table of options is the program's; this is how any table is read,
// shown as usage text, and held to the option file and the manual page. It
// knows no option of its own.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// What a value of the command line is, and how it is judged.
enum class TValueKind { Switch, Microseconds, Count, WindowId };

// The range XScreenSaver's settings program offers for a value (its
// slider), or the box it shows for an on/off pair; Id is the control's id
// in the option file. A null Id: the settings program does not offer it.
struct TSettingsControl {
    const char* Id;
    long long Low;
    long long High;
};

// One option, as the parser and the usage text see it. A switch (Value
// Switch) gives 1 and its Negation 0; a value option takes a number from Min
// to Max.
struct TOptionInfo {
    const char* Name;     // written after "--" or "-"
    const char* Negation; // the "no-" form of an on/off pair, or null
    const char* Alias;    // another spelling (its "no-" form too), not shown
    TValueKind Value;
    const char* ValueName; // the value's placeholder in the usage text
    long long Min;
    long long Max;
    long long Default; // for a pair: 1 on, 0 off; -1: nothing to say
    const char* Help;  // one line of the usage text
    TSettingsControl Control;
    // For a count: reads the text as the value's owner reads it, giving the
    // value, or why it cannot be taken in the owner's own words (an empty
    // text when it can); null for a plain number in the range.
    std::string (*ReadCount)(const std::string& text, long long& value);
};

// An entry of a table whose values land in a TValues.
template <class TValues>
struct TOptionEntry : TOptionInfo {
    void (*Set)(TValues& values, long long value);
};

// A reason, in one line, why the command line was refused.
class EOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument taken apart: the option's name without its dashes, and the
// value written after "=".
struct TOptionWord {
    std::string Name;
    std::string InlineValue;
    bool HasInlineValue = false;
};
TOptionWord SplitOptionWord(const std::string& arg);
// Whether `name` stands for `entry`; `value` is 1, or 0 for the negation.
bool OptionNamed(const TOptionInfo& entry, const std::string& name, long long& value);
// The value of `entry` written as `text`; raises EOptionError.
long long OptionValue(const TOptionInfo& entry, const std::string& text);
// The usage line of one entry.
std::string UsageLine(const TOptionInfo& entry);

// The command line over `values`, which already hold what it does not say
// (the defaults, or a settings file's values over them).
template <class TValues>
TValues ParseOverValues(const std::vector<TOptionEntry<TValues>>& table, const std::vector<std::string>& args,
                        TValues values)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const TOptionWord word = SplitOptionWord(arg);
        long long value = 0;
        const TOptionEntry<TValues>* found = nullptr;
        for (const auto& entry : table)
            if (OptionNamed(entry, word.Name, value)) {
                found = &entry;
                break;
            }
        if (!found) throw EOptionError("unknown option \"" + arg + "\"");
        if (found->Value == TValueKind::Switch) {
            if (word.HasInlineValue) throw EOptionError("option \"" + arg + "\" takes no value");
        } else {
            std::string text;
            if (word.HasInlineValue)
                text = word.InlineValue;
            else if (i + 1 < args.size())
                text = args[++i];
            else
                throw EOptionError("option \"" + arg + "\" needs a value");
            value = OptionValue(*found, text);
        }
        found->Set(values, value);
    }
    return values;
}

template <class TValues>
TValues ParseWithTable(const std::vector<TOptionEntry<TValues>>& table, const std::vector<std::string>& args)
{
    TValues values;
    for (const auto& entry : table)
        if (entry.Default >= 0) entry.Set(values, entry.Default);
    return ParseOverValues(table, args, values);
}

template <class TValues>
std::string UsageWithTable(const char* program, const std::vector<TOptionEntry<TValues>>& table, const char* example)
{
    std::string text = std::string("Usage: ") + program + " [options]\n";
    for (const auto& entry : table) text += UsageLine(entry);
    text += std::string("Every option can also be written with one dash (") + example + ").\n";
    return text;
}

// Reads the command line after the program's name into `values`. A refusal
// prints "program: reason" and the usage on stderr and gives exit code 1;
// --help prints the usage and gives 0; otherwise -1: the program goes on.
template <class TValues>
int ReadCommandLine(const char* program, TValues (*parse)(const std::vector<std::string>&), const char* usage, int argc,
                    char** argv, TValues& values)
{
    try {
        values = parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EOptionError& e) {
        std::fprintf(stderr, "%s: %s\n%s", program, e.what(), usage);
        return 1;
    }
    if (values.Help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return -1;
}
