#pragma once
// Run-time routines: strings, files, the command line.
#include <string>
#include <vector>

// Lower-cases the ASCII letters A-Z only; every other character stays.
std::wstring LowerCase(const std::wstring& text);

// Decimal text with an optional sign to a 32-bit signed integer. Anything else,
// including an empty text or a value out of range, raises EConvertError with
// "'text' is not a valid integer value".
int StrToInt(const std::wstring& text);

std::wstring IntToStr(long long value);

// True for an existing file (links followed); a directory does not count.
bool FileExists(const std::wstring& name);

// The absolute form of a path relative to the current directory.
std::wstring ExpandFileName(const std::wstring& name);

// The operating system's text for an error code (errno natively,
// GetLastError() on Windows), without a trailing line break.
std::wstring SysErrorMessage(unsigned long code);

// The last error code of the platform: GetLastError() or errno.
unsigned long LastOSError();

// Splits a command line by the usual rules: blanks separate arguments, double
// quotes group blanks into an argument and are removed, a pair of quotes
// inside quotes stands for one. The first item is the program's path.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);

// The arguments after the program's path; ParamStr(0) is the program itself,
// a number past the end gives "".
int ParamCount();
std::wstring ParamStr(int index);
// Tests and the native build set the command line here; on Windows it is
// read from the process.
void SetCommandLineForTesting(const std::wstring& commandLine);
