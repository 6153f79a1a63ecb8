// UTF-8, the program's text, to and from UTF-16, the text of the system's
// wide calls on Windows; the ANSI calls would read the system's code page.
#pragma once

#include <string>

std::wstring utf16_of(const std::string& text);
std::string utf8_of(const std::wstring& text);
