// Hulls for tests: kinds that tests may delete without the registry, and the wire blocks a kind's own
// fields follow.
#pragma once

#include "model/sob_fixture.h"
#include "model/objects/space_base.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

template <typename Kind> struct Removable : Kind
{
    Removable() { this->m_properlyRemoved = true; }
    ~Removable() override { this->m_properlyRemoved = true; }
};

inline std::vector<uint8_t> Concat(std::vector<uint8_t> head, const std::vector<uint8_t>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The base block a default object of the kind writes, without the type byte and id that the new-object
// message reads before the object does.
template <typename Kind> std::vector<uint8_t> BaseBlock()
{
    Removable<Kind> object;
    BufOut out;
    object.SpaceObject::Serialize(out);
    return {out.Bytes().begin() + 5, out.Bytes().end()};
}

// The base block and a hull block without a team, for a kind's own fields to follow.
template <typename Kind> std::vector<uint8_t> HullBlock()
{
    WireBytes hull;
    hull.F64(0).F64(0).F64(1).I32(0).U8(0).U8(0);
    for (int i = 0; i < 16; ++i)
        hull.I32(0);
    return Concat(BaseBlock<Kind>(), hull);
}

inline std::vector<uint8_t> Written(const BufOut& out)
{
    return {out.Bytes().begin(), out.Bytes().end()};
}

// Every cut of the payload from `from` up to `to` fails as a short payload when a fresh object reads it.
template <typename Kind> void ExpectCutsFail(const std::vector<uint8_t>& payload, size_t from, size_t to)
{
    for (size_t cut = from; cut < to; ++cut)
    {
        Removable<Kind> object;
        BufIn in(payload.data(), static_cast<uint32_t>(cut));
        std::string thrown = ThrownText([&] { object.Unserialize(in); });
        EXPECT_TRUE(thrown == "Message too short!" || thrown == "String not terminated!") << cut;
    }
}
