/*
 * Turns the text of game-data elements into strings, numbers, vectors and colours. The readers go
 * through ElementText, so an absent element reads as empty text. The variants with a fallback use
 * it for an absent element alone: one that is present but empty gives empty text or 0. Vectors and
 * colours are parsed by a toolkit attribute that VectorReader reuses.
 */
#include "visage/declarations/declaration_text.h"

#include "gui/toolkit/qvgui_attributes.h"

#include <fast_atof.h>
#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace decltext
{

namespace
{

// The parser stopped where it began, so nothing was read. "abc" is reported, while "12abc" passes
// as 12; empty text is not reported.
bool HoldsNoNumber(const std::string& text, const char* end)
{
    return !text.empty() && end == text.c_str();
}

void LogNotANumber(const TiXmlElement& element, const std::string& text)
{
    LOG(WARNING) << "Game data: <" << element.Value() << "> on line " << element.Row() << " holds \"" << text
                 << "\", not a number; 0 is used";
}

// 0.5 gives 128 and 1.2 gives 306, cut to 255. Clamping comes before the cast because converting a
// negative float to unsigned is undefined.
irr::u32 ColourComponent(float value)
{
    const float scaled = std::floor(value * 255.0f + 0.5f);
    return static_cast<irr::u32>(std::clamp(scaled, 0.0f, 255.0f));
}

} // namespace

// Looks at the first child alone: text that follows a comment or a nested element is not found.
std::string ElementText(const TiXmlElement* element)
{
    if (element == nullptr)
        return {};
    const TiXmlNode* first = element->FirstChild();
    return first != nullptr && first->ToText() != nullptr ? std::string(first->Value()) : std::string();
}

const TiXmlElement* Child(const TiXmlElement* element, const char* name)
{
    return element != nullptr ? element->FirstChildElement(name) : nullptr;
}

float ReadFloat(const TiXmlElement* element)
{
    const std::string text = ElementText(element);
    irr::f32 value = 0.0f;
    const char* end = irr::core::fast_atof_move(text.c_str(), value);
    // A null element has empty text, for which HoldsNoNumber is false, so the dereference is not
    // reached with null.
    if (HoldsNoNumber(text, end))
        LogNotANumber(*element, text);
    return value;
}

int32_t ReadInt(const TiXmlElement* element)
{
    const std::string text = ElementText(element);
    char* end = nullptr;
    // Run for its end pointer alone; the value comes from atoi below.
    std::strtol(text.c_str(), &end, 10);
    if (HoldsNoNumber(text, end))
        LogNotANumber(*element, text);
    return std::atoi(text.c_str());
}

// The attribute must exist as a vector before setAttribute can parse text into it. The name is
// kept as a pointer, so the caller's string must outlive the reader.
VectorReader::VectorReader(const char* attributeName)
    : name_(attributeName), attributes_(std::make_unique<qvgui::QVGUIAttributes>())
{
    attributes_->addVector3d(name_, irr::core::vector3df());
}

// Defined here because the header only forward-declares QVGUIAttributes, and unique_ptr needs the
// full type to delete it.
VectorReader::~VectorReader() = default;

irr::core::vector3df VectorReader::Vector(const std::string& text)
{
    attributes_->setAttribute(name_, text.c_str());
    return attributes_->getAttributeAsVector3d(name_);
}

irr::video::SColor VectorReader::Colour(const std::string& text, bool fullAlpha)
{
    const irr::core::vector3df v = Vector(text);
    return irr::video::SColor(fullAlpha ? 255 : 0, ColourComponent(v.X), ColourComponent(v.Y),
                              ColourComponent(v.Z));
}

irr::core::vector3df VectorReader::Vector(const TiXmlElement* element, const irr::core::vector3df& fallback)
{
    return element != nullptr ? Vector(ElementText(element)) : fallback;
}

// The fallback is returned with its own alpha; fullAlpha applies to parsed colours.
irr::video::SColor VectorReader::Colour(const TiXmlElement* element, bool fullAlpha,
                                        irr::video::SColor fallback)
{
    return element != nullptr ? Colour(ElementText(element), fullAlpha) : fallback;
}

std::string TextOr(const TiXmlElement* element, const std::string& fallback)
{
    return element != nullptr ? ElementText(element) : fallback;
}

float FloatOr(const TiXmlElement* element, float fallback)
{
    return element != nullptr ? ReadFloat(element) : fallback;
}

int32_t IntOr(const TiXmlElement* element, int32_t fallback)
{
    return element != nullptr ? ReadInt(element) : fallback;
}

} // namespace decltext
