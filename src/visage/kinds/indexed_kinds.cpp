/*
 * Reads and writes the indexed visages' records. Each class calls its direct base first and then
 * handles its own fields, so a ship's record is the indexed part, the mod colour and the name-tag
 * byte. Order and widths must match between the two directions. Two readers also derive a field:
 * the laser its width, the plasma its index.
 */
#include "visage/kinds/indexed_kinds.h"

#include "net/bufio.h"

void ModVisage::Serialize(BufOut& out) const
{
    IndexedVisage::Serialize(out);
    out.WriteUInt32(modColour);
}

void ModVisage::Unserialize(BufIn& in)
{
    IndexedVisage::Unserialize(in);
    modColour = in.ReadUInt32();
}

void ShipVisage::Serialize(BufOut& out) const
{
    ModVisage::Serialize(out);
    out.WriteUInt8(noNameTag);
}

void ShipVisage::Unserialize(BufIn& in)
{
    ModVisage::Unserialize(in);
    noNameTag = in.ReadUInt8();
}

void ShadowVisage::Serialize(BufOut& out) const
{
    // Goes straight to the indexed base, so this record carries no mod colour.
    IndexedVisage::Serialize(out);
    out.WriteInt32(firstShadowValue);
    out.WriteDouble(secondShadowValue);
}

void ShadowVisage::Unserialize(BufIn& in)
{
    IndexedVisage::Unserialize(in);
    firstShadowValue = in.ReadInt32();
    secondShadowValue = in.ReadDouble();
}

void LaserVisage::Serialize(BufOut& out) const
{
    IndexedVisage::Serialize(out);
    // Only the sixteenths are sent; a change made to width alone never reaches the record.
    out.WriteUInt8(widthSixteenths);
    out.WriteUInt32(colour1);
    out.WriteUInt32(colour2);
    out.WriteInt8(laserKind);
    out.WriteUInt32(duration);
}

void LaserVisage::Unserialize(BufIn& in)
{
    IndexedVisage::Unserialize(in);
    widthSixteenths = in.ReadUInt8();
    // A byte of 24 gives 1.5, and the largest, 255, gives 15.9375.
    width = widthSixteenths / 16.0;
    colour1 = in.ReadUInt32();
    colour2 = in.ReadUInt32();
    laserKind = in.ReadInt8();
    duration = in.ReadUInt32();
}

namespace
{
// Shorter than the main emitter fields: the set has no emission angle, end size or trail
// percentage. Any change here needs the same change in ReadEmitterSet, or everything after the set
// is read from the wrong place.
void WriteEmitterSet(BufOut& out, const PlasmaVisage::EmitterSet& set)
{
    out.WriteDouble(set.rate);
    out.WriteDouble(set.spread);
    out.WriteDouble(set.life);
    out.WriteDouble(set.speed);
    out.WriteDouble(set.startSize);
    out.WriteUInt32(set.colour1);
    out.WriteUInt32(set.colour2);
    out.WriteDouble(set.relativeVelocity);
}

void ReadEmitterSet(BufIn& in, PlasmaVisage::EmitterSet& set)
{
    set.rate = in.ReadDouble();
    set.spread = in.ReadDouble();
    set.life = in.ReadDouble();
    set.speed = in.ReadDouble();
    set.startSize = in.ReadDouble();
    set.colour1 = in.ReadUInt32();
    set.colour2 = in.ReadUInt32();
    set.relativeVelocity = in.ReadDouble();
}
} // namespace

void PlasmaVisage::Serialize(BufOut& out) const
{
    ModVisage::Serialize(out);
    out.WriteDouble(emissionRate);
    out.WriteDouble(originSpread);
    out.WriteInt32(emissionAngle);
    out.WriteDouble(particleLife);
    out.WriteDouble(particleSpeed);
    out.WriteDouble(startSize);
    out.WriteDouble(endSize);
    out.WriteUInt32(particleColour1);
    out.WriteUInt32(particleColour2);
    out.WriteDouble(relativeVelocity);
    out.WriteDouble(trailPercent);
    WriteEmitterSet(out, secondEmitterSet);
    out.WriteDouble(furtherReal1);
    out.WriteDouble(furtherReal2);
    out.WriteUInt8(furtherByte);
    // The variant travels with the kind so that a reader finds both again.
    out.WriteUInt8(static_cast<uint8_t>((plasmaKind & 0x0F) | (plasmaVariant & 0xF0)));
    // The names are present only under this feature bit, and nothing in the record says so; writer
    // and reader must agree on the bit.
    if ((VisageFeatureWord() & kVisageFeatureEffectNames) != 0)
    {
        out.WriteString(effectName1);
        out.WriteString(effectName2);
        out.WriteString(effectName3);
    }
}

void PlasmaVisage::Unserialize(BufIn& in)
{
    ModVisage::Unserialize(in);
    emissionRate = in.ReadDouble();
    originSpread = in.ReadDouble();
    emissionAngle = in.ReadInt32();
    particleLife = in.ReadDouble();
    particleSpeed = in.ReadDouble();
    startSize = in.ReadDouble();
    endSize = in.ReadDouble();
    particleColour1 = in.ReadUInt32();
    particleColour2 = in.ReadUInt32();
    relativeVelocity = in.ReadDouble();
    trailPercent = in.ReadDouble();
    ReadEmitterSet(in, secondEmitterSet);
    furtherReal1 = in.ReadDouble();
    furtherReal2 = in.ReadDouble();
    furtherByte = in.ReadUInt8();
    const uint8_t kind = in.ReadUInt8();
    // The variant is masked, not shifted: a byte of 0x23 gives kind 3 and variant 0x20, which the
    // writer joins into 0x23 again.
    plasmaKind = kind & 0x0F;
    plasmaVariant = kind & 0xF0;
    // Replaces the index the base has just read, so the kind byte decides which declaration is
    // used. The base's index must still be read to keep the position right.
    index = plasmaKind;
    // With the bit off, the names keep whatever they held before the read.
    if ((VisageFeatureWord() & kVisageFeatureEffectNames) != 0)
    {
        effectName1 = in.ReadString();
        effectName2 = in.ReadString();
        effectName3 = in.ReadString();
    }
}
