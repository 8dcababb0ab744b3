/*
 * Reads and writes visages made of parts. A record holds the base fields, the composite's own id,
 * a part count and then the parts; an inline part adds its type and its own record, which may be
 * another composite, so reading recurses. The nesting guard bounds that recursion through one
 * shared counter, which means composites must be read on one thread at a time.
 */
#include "visage/kinds/composite_visages.h"

#include "net/bufio.h"
#include "net/client_messages/flight_messages.h"
#include "visage/visage_cache.h"

#include <string>

namespace
{
// How many composites are being read inside each other.
int readingDepth = 0;

// Throws at the seventeenth level, before counting it; as a throwing constructor runs no
// destructor, the counter stays balanced. Leaving a level by an exception also lowers it.
struct NestingLevel
{
    NestingLevel()
    {
        if (readingDepth >= CompVisage::kMaxNesting)
            throw std::string("Visage composites nested too deeply!");
        ++readingDepth;
    }
    ~NestingLevel() { --readingDepth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// The cached visage of the id with a share for the composite, else a plain stand-in while the server is
// asked for it.
VisageRef CachedPart(int32_t id)
{
    if (Visage* cached = FindCachedVisage(id))
    {
        cached->Grab();
        return VisageRef(cached);
    }
    CSMrequestvisage({.visageId = id, .objectId = 0}).Send();
    return VisageRef(Visage::CreateFromType(0));
}
} // namespace

// The count precedes the parts, so both loops must use the same test. Inline parts are written
// whole: the mask is not passed down to them.
void CompVisage::WriteComposite(BufOut& out, uint8_t partMask) const
{
    Visage::Serialize(out);
    out.WriteInt32(visageId);
    // Mask 0 selects every part.
    auto selected = [partMask](const Part& part)
    { return partMask == 0 || (part.visage->serializeMask & partMask) != 0; };
    uint8_t count = 0;
    for (const Part& part : parts)
        count += selected(part) ? 1 : 0;
    out.WriteUInt8(count);
    for (const Part& part : parts)
    {
        if (!selected(part))
            continue;
        out.WriteInt32(part.id);
        if (part.id == 0)
        {
            out.WriteInt8(static_cast<int8_t>(part.visage->VisageType()));
            part.visage->Serialize(out);
        }
    }
}

void CompVisage::Serialize(BufOut& out) const
{
    WriteComposite(out, 0);
}

void CompVisage::SerializeFor(BufOut& out, int form) const
{
    // A part whose serializeMask is 3 goes out in both forms, one with 2 only in the non-zero
    // form.
    WriteComposite(out, form == 0 ? 1 : 2);
}

void CompVisage::Unserialize(BufIn& in)
{
    const NestingLevel level;
    Visage::Unserialize(in);
    visageId = in.ReadInt32();
    // A signed byte, so at most 127 parts; zero or less leaves the list empty.
    const int8_t count = in.ReadInt8();
    parts.clear();
    for (int8_t i = 0; i < count; ++i)
    {
        Part part;
        part.id = in.ReadInt32();
        if (part.id != 0)
        {
            part.visage = CachedPart(part.id);
        }
        else
        {
            part.visage.reset(Visage::CreateFromType(in.ReadInt8()));
            part.visage->Unserialize(in);
        }
        parts.push_back(std::move(part));
    }
}

void CompLockCheck::Serialize(BufOut& out) const
{
    // The flag leads the record, ahead even of the base fields, so the reader must take it first.
    out.WriteUInt8(lockFlag);
    CompVisage::Serialize(out);
}

void CompLockCheck::SerializeFor(BufOut& out, int form) const
{
    out.WriteUInt8(lockFlag);
    CompVisage::SerializeFor(out, form);
}

void CompLockCheck::Unserialize(BufIn& in)
{
    lockFlag = in.ReadUInt8();
    CompVisage::Unserialize(in);
}
