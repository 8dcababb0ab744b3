/*
 * Reads and writes the records of the small effect visages: the base fields first, then the kind's
 * own. Nothing in a record names its fields, so each Serialize and Unserialize pair must keep the
 * same order and widths.
 */
#include "visage/kinds/effect_kinds.h"

#include "net/bufio.h"

void NamedVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    out.WriteInt32(namedValue);
    out.WriteString(name);
}

void NamedVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    namedValue = in.ReadInt32();
    name = in.ReadString();
}

void ParticleVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    out.WriteInt8(offsetX);
    out.WriteInt8(offsetY);
}

void ParticleVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    offsetX = in.ReadInt8();
    offsetY = in.ReadInt8();
}

void BannerVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    out.WriteInt32(bannerValue);
    out.WriteInt16(bannerShort);
    out.WriteString(bannerText);
    // The four values go out without a count; the array's size is part of the format.
    for (const int16_t value : bannerBox)
        out.WriteInt16(value);
}

void BannerVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    bannerValue = in.ReadInt32();
    bannerShort = in.ReadInt16();
    bannerText = in.ReadString();
    for (int16_t& value : bannerBox)
        value = in.ReadInt16();
}

void InkBombVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    out.WriteUInt32(inkColour);
}

void InkBombVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    // With fewer than four bytes left nothing is consumed.
    inkColour = in.Remaining() >= sizeof(uint32_t) ? in.ReadUInt32() : 0;
}

void EnvelopmentVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    out.WriteUInt32(firstColour);
    out.WriteUInt32(secondColour);
}

void EnvelopmentVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    // Both colours are needed. With only one present, four bytes left, it is skipped so the
    // reading position still moves past it, and neither field takes it.
    if (in.Remaining() < 2 * sizeof(uint32_t))
    {
        // A record that stops early still reads: both colours fall back.
        if (in.Remaining() >= sizeof(uint32_t))
            in.Skip(sizeof(uint32_t));
        firstColour = kFallbackFirstColour;
        secondColour = kFallbackSecondColour;
        return;
    }
    firstColour = in.ReadUInt32();
    secondColour = in.ReadUInt32();
}

void WeaponSafetyVisage::Serialize(BufOut& out) const
{
    Visage::Serialize(out);
    // The byte travels unchanged, so values other than 0 and 1 survive a round trip.
    out.WriteUInt8(safetyOn);
}

void WeaponSafetyVisage::Unserialize(BufIn& in)
{
    Visage::Unserialize(in);
    safetyOn = in.ReadUInt8();
}
