// Reading the texts, numbers, vectors and colours of game-data entries.
#pragma once

#include <SColor.h>
#include <vector3d.h>

#include <cstdint>
#include <memory>
#include <string>

class TiXmlElement;

namespace qvgui
{
class QVGUIAttributes;
}

namespace decltext
{

// The element's text: the value of its first child when that is a text, else empty (also for no element).
std::string ElementText(const TiXmlElement* element);
// The first child element of that name, or null (also for no element).
const TiXmlElement* Child(const TiXmlElement* element, const char* name);

// Numbers of a text the way the engine reads them; an empty text gives 0. A text that holds no number is
// logged with its place and gives 0.
float ReadFloat(const TiXmlElement* element);
int32_t ReadInt(const TiXmlElement* element);

// Reads vectors and colours through one vector attribute of the toolkit's attribute set: three numbers in
// order, everything that is neither a digit nor '-' passed over before each, a missing one 0.
class VectorReader
{
public:
    explicit VectorReader(const char* attributeName);
    ~VectorReader();
    VectorReader(const VectorReader&) = delete;
    VectorReader& operator=(const VectorReader&) = delete;

    irr::core::vector3df Vector(const std::string& text);
    // (x, y, z) as a colour of alpha 1 (fullAlpha) or 0; each component × 255, rounded half up and kept
    // within 0 to 255.
    irr::video::SColor Colour(const std::string& text, bool fullAlpha);

    // The element's value, or the fallback when there is no such element.
    irr::core::vector3df Vector(const TiXmlElement* element, const irr::core::vector3df& fallback);
    irr::video::SColor Colour(const TiXmlElement* element, bool fullAlpha, irr::video::SColor fallback);

private:
    const char* name_;
    std::unique_ptr<qvgui::QVGUIAttributes> attributes_;
};

// The element's text, or the fallback when there is no such element.
std::string TextOr(const TiXmlElement* element, const std::string& fallback);
float FloatOr(const TiXmlElement* element, float fallback);
int32_t IntOr(const TiXmlElement* element, int32_t fallback);

} // namespace decltext
