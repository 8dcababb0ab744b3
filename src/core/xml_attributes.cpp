/*
 * Converts between XML attribute texts and typed values. The bool reader goes through the integer
 * reader and the float reader through the double reader, so a missing or non-numeric text is
 * refused alike in each pair. The caller's variable is assigned only after the checks, so it can
 * hold a default beforehand.
 */
#include "core/xml_attributes.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <tinyxml.h>

bool ReadIntAttribute(const TiXmlElement& element, const char* name, int32_t& value)
{
    const char* text = element.Attribute(name);
    if (text == nullptr)
    {
        return false;
    }
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it; a leftover ERANGE would refuse a good
    // number.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    // end == text means no digits were read. Where long has 64 bits, 3000000000 parses without
    // ERANGE and only the range comparison refuses it.
    if (end == text || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
    {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

bool ReadBoolAttribute(const TiXmlElement& element, const char* name, bool& value)
{
    int32_t number = 0;
    if (!ReadIntAttribute(element, name, number))
    {
        return false;
    }
    value = number != 0;
    return true;
}

bool ReadDoubleAttribute(const TiXmlElement& element, const char* name, double& value)
{
    const char* text = element.Attribute(name);
    if (text == nullptr)
    {
        return false;
    }
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // An overflowing text such as "1e999" comes back as infinity, so errno is not needed here.
    if (end == text || !std::isfinite(number))
    {
        return false;
    }
    value = number;
    return true;
}

bool ReadFloatAttribute(const TiXmlElement& element, const char* name, float& value)
{
    double number = 0.0;
    // Checked before the cast, because converting a double beyond float's range, such as 1e39, is
    // undefined.
    if (!ReadDoubleAttribute(element, name, number) || std::fabs(number) > std::numeric_limits<float>::max())
    {
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

bool ReadTextAttribute(const TiXmlElement& element, const char* name, std::string& value)
{
    const char* text = element.Attribute(name);
    if (text == nullptr)
    {
        return false;
    }
    value = text;
    return true;
}

void WriteIntAttribute(TiXmlElement& element, const char* name, int32_t value)
{
    element.SetAttribute(name, static_cast<int>(value));
}

void WriteRealAttribute(TiXmlElement& element, const char* name, double value)
{
    // This call only measures: 1.5 gives "1.500000", length 8. The second call's extra byte is the
    // terminator.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    element.SetAttribute(name, text.c_str());
}

void WriteTextAttribute(TiXmlElement& element, const char* name, const std::string& value)
{
    element.SetAttribute(name, value.c_str());
}
