// UTF-8 for text that leaves the client (the wire, files).
#pragma once

#include <string>
#include <string_view>

// Each character of the wide text as a Unicode code point in UTF-8; a value that is no code point (a lone
// surrogate, beyond U+10FFFF) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
