// Numbers and names as the station windows show them.
#pragma once

#include "core/numeric_locale.h"
#include "core/wide_text_rules.h"

#include <irrString.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

// Decimal digits with a "-" when negative; grouped as the user's regional settings group them.
inline std::string FormatInteger(int64_t value, bool grouped)
{
    if (!grouped)
        return std::to_string(value);
    std::ostringstream out;
    out.imbue(UserNumericLocale());
    out << value;
    return out.str();
}

// Six significant digits, the shorter of fixed and exponent notation, trailing zeros dropped.
inline std::string FormatDouble(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A narrow text widened one byte to one character.
inline irr::core::stringw WideText(const std::string& text)
{
    return irr::core::stringw(WidenBytes(text).c_str());
}

inline std::wstring ToWideString(const irr::core::stringw& text)
{
    return std::wstring(text.c_str(), text.size());
}
