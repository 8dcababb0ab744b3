/*
 * Reads one particle system from its XML element into a definition whose settings are already
 * resolved. A setting is looked for in the system itself, then up the chain of "inherit" names,
 * and in DEFAULT when the chain ends without a find; the text found is then converted to a number,
 * switch or name. Earlier definitions are reached through the registry, and their source elements
 * are searched again, so the XML document must stay loaded while later systems are read. Colours
 * take another path: a system without usable ones copies the finished list of its parent or of
 * DEFAULT.
 */
#include "visage/declarations/particle_system_definition.h"

#include "core/number_text.h"
#include "visage/declarations/declaration_text.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

using decltext::Child;
using decltext::ElementText;

namespace
{

constexpr const char* kLoaderCaption = "Particle System loader";
constexpr const char* kDefaultSystem = "DEFAULT";
// Far deeper than any file needs; a chain this long only comes from a loop of names.
constexpr int kMaxInheritanceDepth = 64;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Used for messages only. "UNKNOWN" stands for an absent name element; an empty one gives an empty
// name.
std::string SystemName(const TiXmlElement& system)
{
    const TiXmlElement* name = system.FirstChildElement("name");
    return name != nullptr ? ElementText(name) : std::string("UNKNOWN");
}

// Looks in this one system and does not follow inheritance. Null covers both a missing holder and
// a missing key, so a system that has an "atlas" without a "width" still inherits the width.
const TiXmlElement* ValueElement(const TiXmlElement& system, const std::string& key,
                                 const std::string& holder)
{
    const TiXmlElement* within = holder.empty() ? &system : system.FirstChildElement(holder.c_str());
    return within != nullptr ? within->FirstChildElement(key.c_str()) : nullptr;
}

std::string MissingTagText(const TiXmlElement& system, const std::string& key, const std::string& holder)
{
    std::string text =
        "Particle System " + Quoted(SystemName(system)) + " is invalid: missing expected tag " + Quoted(key);
    if (!holder.empty())
        text += " in category " + Quoted(holder);
    return text;
}

// The nearest system that has the tag wins, even if its tag is empty. If A inherits B and B names
// no parent, the order is A, B, DEFAULT. Each step calls this function again on the parent's
// element, so messages name the system where the search stopped, not the one being read.
std::string Resolve(const TiXmlElement& system, const ParticleSystemRegistry& registry,
                    const std::string& key, const std::string& holder, int depth)
{
    const std::string inherit = ElementText(system.FirstChildElement("inherit"));
    if (const TiXmlElement* value = ValueElement(system, key, holder))
        return ElementText(value);

    if (!inherit.empty())
    {
        // A parent is usable only if it was read before and still points to its element. A name
        // that is not found ends the search; DEFAULT is not tried in its place.
        const ParticleSystemDefinition* parent = registry.find(inherit);
        if (parent == nullptr || parent->source == nullptr)
        {
            registry.showBox(kLoaderCaption, MissingTagText(system, key, holder) +
                                                 (holder.empty() ? " " : "") + "and inherited system " +
                                                 Quoted(inherit) + " not found!");
            return {};
        }
        // The count starts at 0 and the system's own tag is tested first, so 65 elements can be
        // searched before giving up. Without the limit, two systems that name each other would
        // recurse until the stack ran out. The empty text returned makes a numeric setting throw
        // when it is converted.
        if (depth >= kMaxInheritanceDepth)
        {
            LOG(ERROR) << "Particle System " << Quoted(SystemName(system))
                       << ": the systems it inherits from "
                       << "loop back to it; tag " << Quoted(key) << " is left empty";
            return {};
        }
        return Resolve(*parent->source, registry, key, holder, depth + 1);
    }

    // Reached only from a system that names no parent. DEFAULT's own children are searched here,
    // without following an "inherit" that DEFAULT might have.
    const ParticleSystemDefinition* fallback = registry.find(kDefaultSystem);
    if (fallback == nullptr || fallback->source == nullptr)
    {
        registry.showBox(kLoaderCaption, MissingTagText(system, key, holder) + (holder.empty() ? " " : "") +
                                             "and no DEFAULT system found!");
        return {};
    }
    // A DEFAULT that lacks the tag is only logged and gives an empty text; the box above is for a
    // DEFAULT that is not there at all.
    const TiXmlElement* value = ValueElement(*fallback->source, key, holder);
    if (value == nullptr)
        LOG(WARNING) << MissingTagText(system, key, holder) << " and the DEFAULT system lacks it too";
    return ElementText(value);
}

// The standard text-to-number conversions, with their error texts.
int32_t ToInteger(const std::string& text)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // "12px" gives 12. errno is cleared first because strtoll sets it on failure but does not
    // reset it on success.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin)
        throw std::invalid_argument("invalid stoi argument");
    // long long holds more than the result type, so the limits are tested by hand: 3000000000
    // converts without ERANGE and is refused here.
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int32_t>(value);
}

// Works like ToInteger, trailing text included. A value such as 1e50 is too large for a float and
// throws out_of_range. The decimal sign is that of the current C locale.
float ToFloat(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(begin, &end);
    if (end == begin)
        throw std::invalid_argument("invalid stof argument");
    if (errno == ERANGE)
        throw std::out_of_range("stof argument out of range");
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The whole text as a 32-bit hexadecimal number, "0x" allowed before it; false when anything is left over.
bool ReadHexColour(const std::string& text, uint32_t& colour)
{
    // rfind with position 0 tests only the start of the text. After the prefix is skipped, an
    // empty text and a bare "0x" both have nothing left and are refused.
    std::size_t at = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : 0;
    if (at == text.size())
        return false;
    uint64_t value = 0;
    for (; at < text.size(); ++at)
    {
        const int digit = HexDigit(text[at]);
        if (digit < 0)
            return false;
        // The limit is tested after each digit, so value is at most 0xFFFFFFFF before the next
        // multiplication and cannot overflow 64 bits. Leading zeros do no harm, while "1FFFFFFFF"
        // fails at its ninth digit. No alpha is added: "FF8000" becomes 0x00FF8000.
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    colour = static_cast<uint32_t>(value);
    return true;
}

} // namespace

std::string ResolveParticleSystemInheritance(const TiXmlElement& system,
                                             const ParticleSystemRegistry& registry, const std::string& key,
                                             const std::string& holder)
{
    return Resolve(system, registry, key, holder, 0);
}

ParticleSystemDefinition ParseParticleSystemDefinition(const TiXmlElement& system,
                                                       const ParticleSystemRegistry& registry)
{
    // Each setting goes through the whole look-up on its own, so a system may override one tag and
    // inherit its neighbours. The holder is empty for tags that stand directly in the system.
    const auto value = [&](const char* key, const char* holder = "")
    { return ResolveParticleSystemInheritance(system, registry, key, holder); };
    const auto floatOf = [&](const char* key) { return ToFloat(value(key)); };
    const auto switchOf = [&](const char* key) { return ParseBool(value(key).c_str()); };

    ParticleSystemDefinition definition;
    // Only the address is kept: the definition does not own the element, which must outlive its
    // use as a parent.
    definition.source = &system;
    // Read directly and not inherited, or a system without a name would pass for its parent.
    definition.name = ElementText(system.FirstChildElement("name"));

    // The comparison is exact, so "spiral" in small letters is logged as unknown and stays BURST,
    // the value the definition starts with.
    const std::string behaviour = value("behavior");
    if (behaviour == "SPIRAL")
    {
        definition.behavior = ParticleSystemDefinition::SPIRAL;
    }
    else if (behaviour != "BURST")
    {
        LOG(ERROR) << "Unrecognized particle behavior for system " << Quoted(definition.name)
                   << ": No such behavior " << Quoted(behaviour) << ", defaulting to BURST";
    }

    definition.local = switchOf("local");
    definition.scaleSize = switchOf("scaleSize");
    definition.scaleEmission = switchOf("scaleEmission");
    definition.blending_add = switchOf("blending_add");

    // The four slots change meaning with the behaviour, so it must be settled first. Only the tags
    // of the chosen behaviour are looked up; for BURST, slots 2 and 3 stay 0.
    if (definition.behavior == ParticleSystemDefinition::SPIRAL)
    {
        definition.behaviourSettings[0] = floatOf("arms");
        definition.behaviourSettings[1] = floatOf("arm_emission_velocity");
        definition.behaviourSettings[2] = floatOf("arm_rotation_speed");
        definition.behaviourSettings[3] = floatOf("arm_emission_distance");
    }
    else
    {
        definition.behaviourSettings[0] = floatOf("origin_spread_min");
        definition.behaviourSettings[1] = floatOf("origin_spread_max");
    }

    definition.atlasTexture = value("texture", "atlas");
    definition.atlasWidth = ToInteger(value("width", "atlas"));
    definition.atlasHeight = ToInteger(value("height", "atlas"));
    definition.atlasIndex = ToInteger(value("index", "atlas"));

    // These two are whole numbers in the file although the fields are floats: "10.5" is read as
    // 10.
    definition.max_quantity = static_cast<float>(ToInteger(value("max_quantity")));
    definition.tank = static_cast<float>(ToInteger(value("tank")));
    // Pairs each tag with the field it fills. A further float setting needs a field and a row
    // here; a row whose text does not convert throws, and the rows after it are not read.
    const std::pair<const char*, float ParticleSystemDefinition::*> floats[] = {
        {"tank_reset", &ParticleSystemDefinition::tank_reset},
        {"emission_rate", &ParticleSystemDefinition::emission_rate},
        {"emission_distance", &ParticleSystemDefinition::emission_distance},
        {"lifespan_min", &ParticleSystemDefinition::lifespan_min},
        {"lifespan_max", &ParticleSystemDefinition::lifespan_max},
        {"rotationspeed_min", &ParticleSystemDefinition::rotationspeed_min},
        {"rotationspeed_max", &ParticleSystemDefinition::rotationspeed_max},
        {"inheritvelocity_min", &ParticleSystemDefinition::inheritvelocity_min},
        {"inheritvelocity_max", &ParticleSystemDefinition::inheritvelocity_max},
        {"random_angle", &ParticleSystemDefinition::random_angle},
        {"random_angle_range", &ParticleSystemDefinition::random_angle_range},
        {"random_speed_min", &ParticleSystemDefinition::random_speed_min},
        {"random_speed_max", &ParticleSystemDefinition::random_speed_max},
        {"initial_angle_min", &ParticleSystemDefinition::initial_angle_min},
        {"initial_angle_max", &ParticleSystemDefinition::initial_angle_max},
        {"sob_speed_min", &ParticleSystemDefinition::sob_speed_min},
        {"sob_speed_max", &ParticleSystemDefinition::sob_speed_max},
        {"start_size_min", &ParticleSystemDefinition::start_size_min},
        {"start_size_max", &ParticleSystemDefinition::start_size_max},
        {"end_size_min", &ParticleSystemDefinition::end_size_min},
        {"end_size_max", &ParticleSystemDefinition::end_size_max},
    };
    for (const auto& [key, field] : floats)
        definition.*field = floatOf(key);

    // Colours do not use the tag look-up above. A system's own list replaces the inherited one as
    // a whole; the two are not merged.
    if (const TiXmlElement* colors = system.FirstChildElement("colors"))
    {
        for (const TiXmlNode* node = colors->FirstChild(); node != nullptr; node = node->NextSibling())
        {
            // TinyXML keeps comments as nodes among the children, and without this test one would
            // be reported as a bad colour.
            if (node->Type() == TiXmlNode::TINYXML_COMMENT)
                continue;
            // The colour is the text inside the child, whatever the child's tag is. A child
            // without content gives an empty text, which is logged and left out.
            const TiXmlNode* first = node->FirstChild();
            const std::string text = first != nullptr ? std::string(first->Value()) : std::string();
            uint32_t colour = 0;
            if (ReadHexColour(text, colour))
                definition.colors.push_back(colour);
            else
                LOG(ERROR) << "Error while parsing color for particle system " << Quoted(definition.name)
                           << ": " << text << " is not a valid hex code";
        }
    }
    // Also true when each colour listed was refused. One step to the parent is enough, because its
    // list was completed in the same way when it was read. A named parent that is not found leaves
    // the list empty; DEFAULT serves only systems without "inherit".
    if (definition.colors.empty())
    {
        const TiXmlElement* inherit = system.FirstChildElement("inherit");
        const std::string parentName =
            inherit != nullptr ? ElementText(inherit) : std::string(kDefaultSystem);
        if (const ParticleSystemDefinition* parent = registry.find(parentName))
            definition.colors = parent->colors;
        else
            LOG(WARNING) << "Particle system " << Quoted(definition.name) << " has no colours and "
                         << Quoted(parentName) << " to take them from is not loaded";
    }

    LOG(INFO) << "Loaded new particle system: " << definition.name;
    return definition;
}
