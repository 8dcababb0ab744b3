// Single values of space objects the client holds: ship detail and weapon blocks, buffs, juice, cloak,
// mass, animation mode, target data, and the owner and formation of pillboxes. Each finds its object by id
// and checks its kind; a missing object or one of the wrong kind is a warning naming the message.
#pragma once

#include "model/objects/husk.h"
#include "net/sc_message.h"

#include <cstdint>
#include <map>

// "SC_shipdetail" (23). Payload: ship id (i32); the ship's detail block, read by the ship. For a ship not
// found the rest is passed over.
class SCMshipdetail : public SCmessage
{
public:
    explicit SCMshipdetail(BufIn& in);
};

// "SC_shipweapons" (133). Payload: ship id (i32); the ship's weapon block. For a ship not found the rest is
// passed over.
class SCMshipweapons : public SCmessage
{
public:
    explicit SCMshipweapons(BufIn& in);
};

// "SC_sobBuffs" (84). Payload: object id (i32); two buff values, 64-bit once the server has sent 64-bit
// buff masks, else 32-bit ones widened with their sign.
class SCMsobBuffs : public SCmessage
{
public:
    explicit SCMsobBuffs(BufIn& in);
};

// "SC_juice" (33). Payload: object id (i32); juice, juice rate (f64 each); with low feature bit 0x800 an
// entry count (u8) and that many entries of key (i32) and value (8 bytes).
class SCMjuice : public SCmessage
{
public:
    static constexpr uint32_t kEntriesFeature = 0x800;

    explicit SCMjuice(BufIn& in);
    void Action() override;

    int32_t id = 0;
    double juice = 0.0;
    double rate = 0.0;
    std::map<int32_t, JuiceEntry> entries;
};

// "SC_cloak" (34). Payload: object id (i32); cloak level (f64); second cloak value (8 bytes).
class SCMcloak : public SCmessage
{
public:
    explicit SCMcloak(BufIn& in) : id(in.ReadInt32()), level(in.ReadDouble()), value2(in.ReadUInt64()) {}
    // The cloak sound plays when the level turns from 0 or to 0.
    void Action() override;

    int32_t id;
    double level;
    uint64_t value2;
};

// "SC_updatemass" (47). Payload: object id (i32; 0 is ignored); mass (i32; negative stored as 2000000000).
class SCMupdatemass : public SCmessage
{
public:
    explicit SCMupdatemass(BufIn& in) : id(in.ReadInt32()), mass(in.ReadInt32()) {}
    void Action() override;

    int32_t id;
    int32_t mass;
};

// "SC_animmode" (107). Payload: object id (i32); animation mode (u8), for a hull.
class SCManimmode : public SCmessage
{
public:
    explicit SCManimmode(BufIn& in) : id(in.ReadInt32()), mode(in.ReadUInt8()) {}
    void Action() override;

    int32_t id;
    uint8_t mode;
};

// "SC_targetdata" (27). Payload: subject id (i32); the subject's target-data block (a ship's: value (i32),
// short value (i16), relation (i16); other objects have none); optionally a select flag (u8).
class SCMtargetdata : public SCmessage
{
public:
    // Without it, data for another subject than the shown one is refused while that one is in view.
    static constexpr uint32_t kAnySubjectFeature = 0x10000;

    explicit SCMtargetdata(BufIn& in);
};

// "SC_pillboxowner" (81). Payload: owner id (i32); pillbox id (i32).
class SCMPillboxOwner : public SCmessage
{
public:
    explicit SCMPillboxOwner(BufIn& in);
};

// "SC_pillboxMobilePositionUpdate" (168). Payload: formation size (i32); formation slot (i32); pillbox id
// (i32); the low bytes of size and slot count.
class SCMPillboxMobileFormationUpdate : public SCmessage
{
public:
    explicit SCMPillboxMobileFormationUpdate(BufIn& in);
};

// Type 169. Payload: formation type, size and slot (u8 each); pillbox id (i32).
class SCMPillboxFormation : public SCmessage
{
public:
    explicit SCMPillboxFormation(BufIn& in);
};
