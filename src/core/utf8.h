// UTF-8 for text that leaves or enters the client (the wire, files, the clipboard).
#pragma once

#include <string>
#include <string_view>

// Each character of the wide text as a Unicode code point in UTF-8; a value that is no code point (a lone
// surrogate, beyond U+10FFFF) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// The UTF-8 text as code points; each byte that starts no valid sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
