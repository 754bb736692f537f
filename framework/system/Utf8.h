#pragma once
// UTF-8 and the program's wide strings (UTF-16 on Windows, UTF-32 natively),
// at the bottom of the library: the platform files and the exceptions use it.
#include <string>

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
