/*
 * Converts numbers and command lines from text, and hands questions about files and errors to the
 * platform layer. ParamCount and ParamStr keep no list: each call splits the command line afresh
 * through Arguments. A line set by SetCommandLineForTesting therefore takes effect at the next
 * call.
 */
#include "framework/system/SysUtils.h"

#include <climits>

#include "framework/system/Exceptions.h"
#include "framework/system/Platform.h"

std::wstring LowerCase(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return out;
}

int StrToInt(const std::wstring& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    // An empty text or a lone sign has no digit left here and is refused.
    bool ok = i < text.size();
    long long value = 0;
    for (; ok && i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') {
            ok = false;
            break;
        }
        value = value * 10 + (text[i] - L'0');
        // One more than INT_MAX may pass, since the sign comes later: "-2147483648" is gathered as
        // 2147483648 and then negated, while the same digits without the minus fail the check
        // below. Stopping here also keeps a long text from overflowing value.
        if (value > 1LL + INT_MAX) ok = false;
    }
    if (negative) value = -value;
    if (!ok || value > INT_MAX || value < INT_MIN) throw EConvertError(L"'" + text + L"' is not a valid integer value");
    return int(value);
}

bool FileExists(const std::wstring& name) { return platform::FileExists(name); }

std::wstring ExpandFileName(const std::wstring& name) { return platform::FullPath(name); }

std::wstring SysErrorMessage(unsigned long code) { return platform::ErrorText(code); }

unsigned long LastOSError() { return platform::LastError(); }

std::wstring IntToStr(long long value) { return std::to_wstring(value); }

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine)
{
    std::vector<std::wstring> args;
    size_t i = 0;
    const size_t n = commandLine.size();
    for (;;) {
        while (i < n && commandLine[i] <= L' ') ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        // A blank ends the argument only outside quotes. The line "a ""b"" c" d gives two
        // arguments, a "b" c and d. Outside quotes a pair merely opens and closes, so "" alone
        // gives an empty argument.
        while (i < n && (quoted || commandLine[i] > L' ')) {
            wchar_t c = commandLine[i++];
            if (c != L'"') {
                arg += c;
            } else if (quoted && i < n && commandLine[i] == L'"') {
                arg += L'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        }
        args.push_back(arg);
    }
    return args;
}

namespace {
// Kept apart from the text, so that an empty line set on purpose still replaces the process's own.
bool gCommandLineSet = false;
std::wstring gCommandLine;
} // namespace

void SetCommandLineForTesting(const std::wstring& commandLine)
{
    gCommandLine = commandLine;
    gCommandLineSet = true;
}

static std::vector<std::wstring> Arguments()
{
    return SplitCommandLine(gCommandLineSet ? gCommandLine : platform::CommandLine());
}

int ParamCount()
{
    auto args = Arguments();
    // The program's path is not counted, and an empty line gives 0 rather than -1.
    return args.empty() ? 0 : int(args.size()) - 1;
}

std::wstring ParamStr(int index)
{
    auto args = Arguments();
    if (index < 0 || size_t(index) >= args.size()) return L"";
    return args[size_t(index)];
}
