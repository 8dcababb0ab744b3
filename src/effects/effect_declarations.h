// The effect declaration namespaces ("environmental", "object", "thruster") with their factories and the
// fall-backs for older class names, and the readers that turn a declaration's entries into particle
// parameters.
#pragma once

#include "core/decls/declaration_handlers.h"
#include "core/decls/entry_reader.h"
#include "effects/particles/key_values.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace effects
{

class EnvironmentalEffectNamespaceHandler : public decls::NamespaceHandler
{
public:
    EnvironmentalEffectNamespaceHandler() : NamespaceHandler("environmental") {}
};

// Falls back to the "spray" factory for the class "c1_particles".
class AttachedEffectNamespace : public decls::NamespaceHandler
{
public:
    AttachedEffectNamespace() : NamespaceHandler("object") {}
    decls::ClassHandler* FindHandler(const decls::ExpandedDeclaration& declaration) override;
};

// Falls back for "c1_thruster" (flare trail when its "system" is not 0, else oil fire) and "adv_thruster".
class ThrusterNamespaceHandler : public decls::NamespaceHandler
{
public:
    ThrusterNamespaceHandler() : NamespaceHandler("thruster") {}
    decls::ClassHandler* FindHandler(const decls::ExpandedDeclaration& declaration) override;
};

EnvironmentalEffectNamespaceHandler& EnvironmentalNamespace();
AttachedEffectNamespace& ObjectNamespace();
ThrusterNamespaceHandler& ThrusterNamespace();

// The factories, each one static object (defined beside its component).
decls::ClassHandler& SprayFactoryHandler();
decls::ClassHandler& GrowingSpriteFactoryHandler();
decls::ClassHandler& ResistRingFactoryHandler();
decls::ClassHandler& TrailpathFactoryHandler();
decls::ClassHandler& OilFireFactoryHandler();
decls::ClassHandler& FlareTrailFactoryHandler();
decls::ClassHandler& AdvancedThrusterFactoryHandler();
decls::ClassHandler& GasCloudFactoryHandler();

// Registers every factory with its namespace (a second registration is refused by the namespace).
void RegisterEffectFactories();

// Reads each key of the declaration that names a parameter (by one of the sixteen prefixes and a number, or
// by the schema's name) into the record; the number of values stored.
uint32_t ReadEffectParameters(std::span<const uint8_t> declaration, decls::KeyValues& record);
// Stores the current entry's value under the code, parsed by the code's type; false when refused.
bool ReadEffectParameter(const decls::EntryReader& entry, decls::KeyValues& record, uint8_t code);

// A colour 0xAARRGGBB as four floats red, green, blue, alpha.
decls::Colour4 ColourFromArgb(uint32_t argb);

struct LegacyThrusterParameters
{
    enum Bit : uint32_t
    {
        kColor = 0x1,
        kLife = 0x2,
        kSize = 0x4,
        kSpeed = 0x8,
        kSpread = 0x10,
        kOriginSpread = 0x20,
        kQuantity = 0x40,
        kSystem = 0x80,
    };
    uint32_t found = 0;
    decls::Colour4 color;
    uint32_t life = 0, size = 0, speed = 0, spread = 0, originSpread = 0, quantity = 0, system = 0;
};
uint32_t ReadLegacyThrusterParameters(std::span<const uint8_t> declaration, LegacyThrusterParameters& out);

struct LegacySprayParameters
{
    enum Bit : uint32_t
    {
        kStartColor = 0x1,
        kEndColor = 0x2,
        kLife = 0x4,
        kSize = 0x8,
        kSpeed = 0x10,
        kSpread = 0x20,
        kOriginSpread = 0x40,
        kQuantity = 0x80,
        kAngle = 0x100,
        kInitialDistance = 0x200,
        kX = 0x400,
        kY = 0x800,
        kInheritVelocity = 0x1000,
    };
    uint32_t found = 0;
    decls::Colour4 startColor{0.f, 0.f, 0.f, 1.f};
    decls::Colour4 endColor{0.f, 0.f, 0.f, 1.f};
    float life = 0, size = 0, speed = 0, spread = 0, originSpread = 0;
    uint32_t quantity = 0;
    float angle = 0, initialDistance = 0, x = 0, y = 0;
    bool inheritVelocity = false;
};
uint32_t ReadLegacySprayParameters(std::span<const uint8_t> declaration, LegacySprayParameters& out);

// The lag killer's detail factor of the legacy readers' quantities (its entry 1).
float LegacyQuantityDetail();

} // namespace effects
