/*
 * Turns effect declarations into factories and particle parameters. Three namespace singletons
 * hold the factories added by RegisterEffectFactories, and two of them catch older class names
 * when the ordinary lookup finds no handler. ReadEffectParameters maps each key to a one-byte code
 * whose high four bits decide how the value is parsed before it goes into a KeyValues record. The
 * two legacy readers fill plain structs instead and set a bit in found for each key met, so a
 * caller can tell a given zero from an absent key.
 */
#include "effects/effect_declarations.h"

#include "game/lag_killer.h"
#include "services/game_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>

namespace effects
{
namespace
{
// StartsWithFolded folds the key's characters only, so word has to be stored in folded form
// already.
struct Prefix
{
    const char* word;
    uint8_t firstCode;
};
// Tried in this order; each names the sixteen codes from its first.
constexpr Prefix kPrefixes[] = {
    {"color", 0x90},    {"size", 0x30},     {"speed", 0x70},  {"angle", 0xC0},    {"rotspeed", 0xD0}, {"time", 0xA0},
    {"life", 0xB0},     {"string", 0xE0},   {"index", 0x20},  {"quantity", 0x10}, {"flag", 0x00},     {"position", 0x40},
    {"direction", 0x50}, {"velocity", 0x80}, {"box", 0x60},    {"misc", 0xF0},
};

// Longer text for a string code is refused, not cut.
constexpr std::size_t kMaxTextLength = 63;

bool StartsWithFolded(std::string_view key, std::string_view prefix)
{
    // The key has to be longer than the prefix: a bare "color" carries no number and is left to
    // the schema's names.
    if (key.size() <= prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (decls::FoldKeyChar(key[i]) != prefix[i])
            return false;
    return true;
}

// The code a prefixed key names: the prefix's first code plus the key's number, at most its last code.
std::optional<uint8_t> PrefixedCode(std::string_view key)
{
    // A prefix whose tail is not a number does not end the search; the next prefix is tried, and a
    // key that fits none goes to the schema. For example, "color3" gives 0x90 + 3 = 0x93.
    for (const Prefix& prefix : kPrefixes)
    {
        if (!StartsWithFolded(key, prefix.word))
            continue;
        // No more than 31 characters after the prefix are examined, so whatever follows them in a
        // longer key has no effect.
        const std::string_view rest = key.substr(std::strlen(prefix.word)).substr(0, 31);
        if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        unsigned long long n = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        // Up to 31 digits can exceed 64 bits. from_chars then leaves n at 0, so n is set to the
        // cap here; otherwise a huge number would name the first code instead of the last.
        if (error == std::errc::result_out_of_range)
            n = 15;
        else if (error != std::errc() || end != rest.data() + rest.size())
            continue;
        // The cap keeps the code among the prefix's own sixteen: "angle99" gives 0xC0 + 15 = 0xCF,
        // where an uncapped sum of 0x123 would be cut to 0x23, an index code.
        return static_cast<uint8_t>(prefix.firstCode + std::min<unsigned long long>(n, 15));
    }
    return std::nullopt;
}

// Strips blanks from both ends and NUL bytes from the back only. The result is a view into value's
// bytes and must not outlive them.
std::string_view Trimmed(std::span<const uint8_t> value)
{
    std::string_view text(reinterpret_cast<const char*>(value.data()), value.size());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

// A whole number: decimal, or hexadecimal after "#" or "0x"; nothing for any other text.
std::optional<uint32_t> StrictInteger(std::string_view text)
{
    // "#FF" reads as 255 and "0x10" as 16. A bare "0x" is too short for the hexadecimal branch,
    // stays decimal and is refused below at the "x".
    int base = 10;
    if (!text.empty() && text.front() == '#')
    {
        base = 16;
        text.remove_prefix(1);
    }
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        base = 16;
        text.remove_prefix(2);
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be consumed, so "12a" is refused, as are a value above 32 bits and a
    // signed one, since from_chars takes no sign for an unsigned type.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Numbers separated by commas, each complete and finite; nothing when fewer than count parse.
bool StrictFloats(std::string_view text, float* values, uint32_t count)
{
    if (text.size() > 1023)
        return false;
    // strtof needs a terminating NUL, which a view does not promise, hence the copy.
    std::string copy(text);
    const char* at = copy.c_str();
    for (uint32_t i = 0; i < count; ++i)
    {
        char* end = nullptr;
        values[i] = std::strtof(at, &end);
        // strtof accepts "inf" and "nan" and returns infinity on overflow, so finiteness is tested
        // separately. Earlier entries of values are already written when this fails, so a caller
        // may use them only after true.
        if (end == at || !std::isfinite(values[i]))
            return false;
        while (*end == ' ' || *end == '\t')
            ++end;
        if (i + 1 < count)
        {
            // Blanks may stand before the comma, and strtof skips those after it: "1 , 2, 3" reads
            // as 1, 2 and 3.
            if (*end != ',')
                return false;
            ++end;
        }
        at = end;
    }
    return true;
}

// Used where a bad number is replaced; StrictFloats refuses the whole value instead.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The detail-scaled quantity of the legacy readers: n x min(limit - d, 1).
uint32_t ScaledQuantity(uint32_t n, float limit)
{
    // The factor stops at 1, so a quantity is never raised, and the cast drops the fraction: with
    // a limit of 1.3 and a detail value of 0.5, 9 becomes 7.2 and then 7. The product has to stay
    // above -1, as a lower one has no defined conversion to uint32_t.
    return static_cast<uint32_t>(static_cast<float>(n) * std::min(limit - LegacyQuantityDetail(), 1.0f));
}
} // namespace

// The registered children are asked first, so the fallback applies only to a declaration they do
// not answer.
decls::ClassHandler* AttachedEffectNamespace::FindHandler(const decls::ExpandedDeclaration& declaration)
{
    if (decls::ClassHandler* handler = NamespaceHandler::FindHandler(declaration))
        return handler;
    if (decls::KeysEqual(declaration.ClassName(), "c1_particles"))
        return &SprayFactoryHandler();
    return nullptr;
}

decls::ClassHandler* ThrusterNamespaceHandler::FindHandler(const decls::ExpandedDeclaration& declaration)
{
    if (decls::ClassHandler* handler = NamespaceHandler::FindHandler(declaration))
        return handler;
    if (decls::KeysEqual(declaration.ClassName(), "c1_thruster"))
    {
        // The class name alone does not settle the factory, so the entries are parsed here just
        // for "system"; the other values read are dropped.
        LegacyThrusterParameters legacy;
        ReadLegacyThrusterParameters(declaration.Bytes(), legacy);
        const bool flareTrail = (legacy.found & LegacyThrusterParameters::kSystem) != 0 && legacy.system != 0;
        return flareTrail ? &FlareTrailFactoryHandler() : &OilFireFactoryHandler();
    }
    if (decls::KeysEqual(declaration.ClassName(), "adv_thruster"))
        return &AdvancedThrusterFactoryHandler();
    return nullptr;
}

EnvironmentalEffectNamespaceHandler& EnvironmentalNamespace()
{
    // Built on the first call and the same object afterwards, so a caller running during static
    // initialisation does not depend on the order of source files. The two accessors below work
    // the same way.
    static EnvironmentalEffectNamespaceHandler handler;
    return handler;
}

AttachedEffectNamespace& ObjectNamespace()
{
    static AttachedEffectNamespace handler;
    return handler;
}

ThrusterNamespaceHandler& ThrusterNamespace()
{
    static ThrusterNamespaceHandler handler;
    return handler;
}

// The spray, oil fire, flare trail and advanced thruster factories added here are the same objects
// the FindHandler fallbacks return, so an old and a new class name end at one factory.
void RegisterEffectFactories()
{
    for (decls::ClassHandler* factory : {&SprayFactoryHandler(), &GrowingSpriteFactoryHandler(),
                                         &ResistRingFactoryHandler(), &TrailpathFactoryHandler()})
        ObjectNamespace().AddChild(factory);
    for (decls::ClassHandler* factory :
         {&OilFireFactoryHandler(), &FlareTrailFactoryHandler(), &AdvancedThrusterFactoryHandler()})
        ThrusterNamespace().AddChild(factory);
    EnvironmentalNamespace().AddChild(&GasCloudFactoryHandler());
}

// For example, 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about 0.5. A colour
// written with six digits, such as "#FF0000", has a zero top byte and therefore alpha 0.
decls::Colour4 ColourFromArgb(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// The level is read at each call, and the readers scale while parsing, so a parsed quantity keeps
// the detail in force at that moment.
float LegacyQuantityDetail()
{
    return LevelShareReduction(1, LagKiller.level, 0.2f, 5);
}

// The high four bits correspond to the families in kPrefixes. Vectors, boxes, colours and texts
// are refused when malformed or too long, while the other families store a substitute value.
bool ReadEffectParameter(const decls::EntryReader& entry, decls::KeyValues& record, uint8_t code)
{
    const std::string_view text = Trimmed(entry.Value());
    switch (code >> 4)
    {
    case 0x0:
    {
        // Only the low eight bits are kept, so 256 is stored as 0.
        const auto flag = static_cast<uint8_t>(entry.GetInt(0));
        return record.SetBytes(code, &flag, 1);
    }
    case 0x2:
    {
        int32_t value = 0;
        if (!entry.GetSignedInt(value))
            value = 0;
        return record.SetInt(code, value);
    }
    case 0x3:
    {
        // A size is stored as the raw bytes of a float, unlike the default case, which uses
        // SetFloat. A non-finite size becomes 0, not 1.
        const float size = FiniteOrZero(entry.GetFloat(1.0f));
        return record.SetBytes(code, &size, sizeof size);
    }
    case 0x4:
    case 0x5:
    case 0x8:
    {
        float values[3];
        // values is uninitialised until StrictFloats succeeds; the short-circuit keeps SetVector
        // from reading it after a failure.
        return StrictFloats(text, values, 3) && record.SetVector(code, values[0], values[1], values[2]);
    }
    case 0x6:
    {
        std::array<float, 6> values{};
        return StrictFloats(text, values.data(), 6) && record.SetVectorPair(code, values);
    }
    case 0x9:
    {
        const std::optional<uint32_t> argb = StrictInteger(text);
        // An unreadable colour is refused, so the record is not given black in its place.
        return argb.has_value() && record.SetColour(code, ColourFromArgb(*argb));
    }
    case 0xE:
        return text.size() <= kMaxTextLength && record.SetText(code, text);
    default:
        // Covers quantity, speed, time, life, angle, rotspeed and misc; a quantity is thus stored
        // as a float too.
        return record.SetFloat(code, FiniteOrZero(entry.GetFloat(0.0f)));
    }
}

uint32_t ReadEffectParameters(std::span<const uint8_t> declaration, decls::KeyValues& record)
{
    uint32_t count = 0;
    decls::EntryReader reader(declaration);
    while (reader.NextUnique(true))
    {
        const std::string_view key = reader.Key();
        // The prefixes take precedence over the schema: a schema name that looks like a prefix
        // plus a number is never looked up.
        std::optional<uint8_t> code = PrefixedCode(key);
        if (!code)
        {
            const int32_t named = record.Schema().FindCode(key);
            if (named >= 0)
                code = static_cast<uint8_t>(named);
        }
        // Unknown keys and refused values are passed over without ending the loop, so one bad
        // entry does not cost the rest.
        if (code && ReadEffectParameter(reader, record, *code))
            ++count;
    }
    return count;
}

uint32_t ReadLegacyThrusterParameters(std::span<const uint8_t> declaration, LegacyThrusterParameters& out)
{
    using P = LegacyThrusterParameters;
    // Pairs a key with its found bit and a pointer to its member, so a plain integer parameter
    // needs one table row and no branch of its own.
    struct Key
    {
        const char* name;
        uint32_t bit;
        uint32_t P::*value;
    };
    static constexpr Key kKeys[] = {
        {"life", P::kLife, &P::life},       {"size", P::kSize, &P::size},
        {"speed", P::kSpeed, &P::speed},    {"spread", P::kSpread, &P::spread},
        {"origin_spread", P::kOriginSpread, &P::originSpread}, {"quantity", P::kQuantity, &P::quantity},
        {"system", P::kSystem, &P::system},
    };
    // Only found is cleared. Fields whose keys are absent keep what the caller had in them, so
    // test the bit before trusting a value.
    out.found = 0;
    decls::EntryReader reader(declaration);
    while (reader.NextUnique(true))
    {
        const std::string_view key = reader.Key();
        const uint32_t n = reader.GetInt(0);
        if (decls::KeysEqual(key, "color"))
        {
            out.color = ColourFromArgb(n);
            out.found |= P::kColor;
            continue;
        }
        for (const Key& known : kKeys)
            if (decls::KeysEqual(key, known.name))
            {
                out.*known.value = n;
                out.found |= known.bit;
            }
    }
    // Scaled after the loop and raised to at least 1, so a declared quantity never disappears, not
    // even a declared 0. An absent one is left untouched.
    if (out.found & P::kQuantity)
        out.quantity = std::max(ScaledQuantity(out.quantity, 1.05f), 1u);
    return out.found;
}

uint32_t ReadLegacySprayParameters(std::span<const uint8_t> declaration, LegacySprayParameters& out)
{
    using P = LegacySprayParameters;
    // Spread and angle are written with 255 as a full turn and stored in radians: 51 becomes 2 pi
    // / 5, about 1.257.
    constexpr float kTurnsPer255 = 2.0f * std::numbers::pi_v<float> / 255.0f;
    struct Key
    {
        const char* name;
        uint32_t bit;
        float P::*value;
        float scale;
    };
    // Each integer is multiplied by its row's scale, so a "life" of 100 is stored as 3.0.
    static constexpr Key kFloatKeys[] = {
        {"life", P::kLife, &P::life, 0.03f},
        {"size", P::kSize, &P::size, 1.0f},
        {"speed", P::kSpeed, &P::speed, 1.0f},
        {"spread", P::kSpread, &P::spread, kTurnsPer255},
        {"origin_spread", P::kOriginSpread, &P::originSpread, 1.0f},
        {"angle", P::kAngle, &P::angle, kTurnsPer255},
        {"initial_dist", P::kInitialDistance, &P::initialDistance, 1.0f},
        {"x", P::kX, &P::x, 1.0f},
        {"y", P::kY, &P::y, 1.0f},
    };
    out.found = 0;
    decls::EntryReader reader(declaration);
    while (reader.NextUnique(true))
    {
        const std::string_view key = reader.Key();
        const uint32_t n = reader.GetInt(0);
        if (decls::KeysEqual(key, "startcol"))
        {
            out.startColor = ColourFromArgb(n);
            out.found |= P::kStartColor;
        }
        else if (decls::KeysEqual(key, "endcol"))
        {
            out.endColor = ColourFromArgb(n);
            out.found |= P::kEndColor;
        }
        else if (decls::KeysEqual(key, "quantity"))
        {
            // No minimum applies here, unlike for thrusters, so low detail can bring the quantity
            // to 0. The limit of 1.3 leaves it whole up to a detail value of about 0.3, against
            // 0.05 for thrusters.
            out.quantity = ScaledQuantity(n, 1.3f);
            out.found |= P::kQuantity;
        }
        else if (decls::KeysEqual(key, "inherit_velocity"))
        {
            out.inheritVelocity = n != 0;
            out.found |= P::kInheritVelocity;
        }
        else
            for (const Key& known : kFloatKeys)
                if (decls::KeysEqual(key, known.name))
                {
                    out.*known.value = static_cast<float>(n) * known.scale;
                    out.found |= known.bit;
                }
    }
    return out.found;
}

} // namespace effects
