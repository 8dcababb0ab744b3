// Turning numbers into the texts players read, and typed or stored texts back into numbers.
// Diagnostics go to std::cerr, one line each.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

// Returned by ParseLastSeen and ParseDurationText for a text they cannot read (e.g. "Offline"), so such
// rows sort after every readable one instead of breaking the table's comparator.
inline constexpr int32_t kUnreadableSeconds = std::numeric_limits<int32_t>::max();

// Parsing. Every "_" in the text is ignored (1_000_000 reads as 1000000).
int32_t atolchk(const char* text, bool* ok = nullptr);
int64_t atol64chk(const char* text);
double ParseDoubleIgnoringUnderscores(const std::string& text, bool* ok = nullptr);
bool ParseBool(const char* text, bool* ok = nullptr);
int32_t ParseLastSeen(const std::wstring& text);
int32_t ParseDurationText(const std::wstring& text);

// Formatting.
std::string ToString(int32_t value);
std::string ToStringTwoDigits(int32_t value);
std::string FormatTrimmedDouble(double value);
std::string FormatFixed2Padded(double value);
std::string FormatThousands(int64_t value);
std::string FormatThousandsPadded(int width, int64_t value);
std::string FormatShortNumber(int64_t value);
std::string OrdinalSuffix(int64_t value);
std::string FormatDuration(int64_t seconds);
std::string FormatDurationMs(int64_t milliseconds);
std::string FormatDurationShort(int64_t milliseconds);
// FormatDurationShort's text changes only when this value does: a text that counts down may be kept while
// it stays. Tenths of a second under a minute, whole seconds in a first minute, whole minutes (and whether
// seconds are left) beyond.
int64_t FormatDurationShortStep(int64_t milliseconds);

// Replaces every occurrence of find in text, in place, and returns a copy of the result. The search resumes
// behind each inserted replacement, so a replacement containing find is not replaced again.
std::string ReplaceAll(const std::string& find, const std::string& replacement, std::string& text);
