// The one formatter of wide printf-style texts. Its convention is the program's own, not the C library's:
// "%s" (and "%ls") takes a wide string, "%hs" a narrow one whose bytes widen one by one (a byte's value is
// the character, as WidenBytes does), "%c" a wide character. The numeric conversions, flags, width,
// precision and "*" are those of printf. An unknown conversion fails the whole text.
#pragma once

#include <cstdarg>
#include <string>

// Appends the formatted text to out; false (out as it was) when the format is null or malformed.
bool AppendWideFormatV(std::wstring& out, const wchar_t* format, va_list args);
bool AppendWideFormat(std::wstring& out, const wchar_t* format, ...);
// The formatted text; empty when formatting fails.
std::wstring WideFormatV(const wchar_t* format, va_list args);
std::wstring WideFormat(const wchar_t* format, ...);
