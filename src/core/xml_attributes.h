// Typed reading and writing of the attributes of settings-like XML elements. A reader leaves its value
// untouched and answers false when the attribute is missing or its text is not a usable number.
#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;

// A decimal integer as "%d" reads it (leading spaces and a sign allowed, anything after the digits
// ignored); a number outside 32 bits is refused.
bool ReadIntAttribute(const TiXmlElement& element, const char* name, int32_t& value);
// An integer as above; true when it is not 0.
bool ReadBoolAttribute(const TiXmlElement& element, const char* name, bool& value);
// A real number as "%lf" reads it; infinities, NaN and (for float) numbers beyond float are refused.
bool ReadDoubleAttribute(const TiXmlElement& element, const char* name, double& value);
bool ReadFloatAttribute(const TiXmlElement& element, const char* name, float& value);
// The text as it stands.
bool ReadTextAttribute(const TiXmlElement& element, const char* name, std::string& value);

// "%d"; booleans as 0 or 1.
void WriteIntAttribute(TiXmlElement& element, const char* name, int32_t value);
// "%f": six decimals.
void WriteRealAttribute(TiXmlElement& element, const char* name, double value);
void WriteTextAttribute(TiXmlElement& element, const char* name, const std::string& value);
