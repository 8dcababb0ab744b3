// What the login manager's source files share: its timing and text constants and the text conversions
// between the widgets' wide texts and the narrow texts of the connection and the settings.
#pragma once

#include "core/wide_text_rules.h"
#include "gui/text/wide_text.h"

#include <irrString.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>

namespace login_detail
{

// The per-frame update's slow part runs at most this often.
constexpr int64_t kSlowTickMs = 250;
constexpr int64_t kReconnectStepMs = 500;
constexpr int64_t kReconnectMaxMs = 30000;
constexpr int64_t kSteamRetryStepMs = 1500;
constexpr int64_t kSteamRetryMaxMs = 60000;
// A connection that brought the Steam-linked accounts is closed when no login starts within this time.
constexpr int64_t kSteamIdleConnectionMs = 10000;
// An open connection to the same server and account younger than this is kept.
constexpr int64_t kKeepConnectionMs = 20000;
constexpr uint32_t kSteamLoginFeature = 0x100;
constexpr uint32_t kLiveServerAcceptsClientBit = 1u << 24;
constexpr int32_t kCharactersPerPage = 5;

constexpr const wchar_t* kMatchColour = L"FF11f911";
constexpr const wchar_t* kMismatchColour = L"FFf91111";

// The characters a login name may hold.
constexpr std::wstring_view kLoginCharacters =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890 ,.()$!-=+*'\"/@_?";

inline std::wstring ToStd(const irr::core::stringw& text)
{
    return std::wstring(text.c_str(), text.size());
}

inline irr::core::stringw ToIrr(const std::wstring& text)
{
    return irr::core::stringw(text.c_str());
}

// Each character cut to its low byte (the toolkit's narrowing).
inline std::string NarrowString(const std::wstring& text)
{
    return qvgui::narrowed(text.c_str());
}

// The signed decimal integer a text starts with; none when it starts with no digit or does not fit.
inline std::optional<int32_t> LeadingInteger(const std::wstring& text)
{
    const std::string narrow = NarrowString(text);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// The digits a text starts with as a number; 0 when there are none or they do not fit.
inline int32_t LeadingDigits(const std::wstring& text)
{
    if (text.empty() || text[0] < L'0' || text[0] > L'9')
        return 0;
    return LeadingInteger(text).value_or(0);
}

inline std::wstring Trimmed(const std::wstring& text)
{
    constexpr std::wstring_view kBlanks = L" \t\n\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

inline bool EqualsIgnoringCase(const std::wstring& text, std::wstring_view word)
{
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

inline std::wstring Decimal(int64_t value)
{
    return WidenBytes(std::to_string(value));
}

} // namespace login_detail
