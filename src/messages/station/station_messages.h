// What the station windows show while the player is docked: the station's ships, status, colony, bulletin
// board, stories, goods records and construction projects, and the universe's dominance state. Most hand
// the payload to the window manager that owns the data; without that manager the message reads no further.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// "SC_dockedshipgone" (26). Payload: ship id (i32): the ship leaves the docked station's list.
class SCMdockedshipgone : public SCmessage
{
public:
    explicit SCMdockedshipgone(BufIn& in) : shipId(in.ReadInt32()) {}
    void Action() override;

    int32_t shipId;
};

// "SC_basestatus" (29). Payload: station id (i32); the station's detail block. For an object that is not a
// station the block stays unread.
class SCMbasestatus : public SCmessage
{
public:
    explicit SCMbasestatus(BufIn& in);
};

// "SC_colonystatus" (59): the whole payload is the colony window's to read.
class SCMcolonystatus : public SCmessage
{
public:
    explicit SCMcolonystatus(BufIn& in);
};

// "SC_bboard" (30): the whole payload is the bulletin board's to read.
class SCMbboard : public SCmessage
{
public:
    explicit SCMbboard(BufIn& in);
};

// "SC_stationstory" (43). Payload: story text (string); story age (i32).
class SCMstationstory : public SCmessage
{
public:
    explicit SCMstationstory(BufIn& in);
};

// "SC_sendgoodsrecord" (46). Payload: record key (i32); good key (i16); value (i32); good name (string);
// two 16-bit values.
class SCMsendgoodsrecord : public SCmessage
{
public:
    explicit SCMsendgoodsrecord(BufIn& in);
};

// "SC_stngoodeof" (56): no payload; the station goods list is complete.
class SCMstngoodeof : public SCmessage
{
public:
    explicit SCMstngoodeof(BufIn& in);
};

// "SC_blueprint" (37), "SC_construction" (35), "SC_constructionstatus" (36). Payload: a 32-bit field the
// client passes over, then the construction tab's own record.
class SCMblueprint : public SCmessage
{
public:
    explicit SCMblueprint(BufIn& in);
};

class SCMconstruction : public SCmessage
{
public:
    explicit SCMconstruction(BufIn& in);
};

class SCMconstructionstatus : public SCmessage
{
public:
    explicit SCMconstructionstatus(BufIn& in);
};

// "SC_bonusConstructionSpeed" (162). Payload: speed factor (f64).
class SCMbonusConstructionSpeed : public SCmessage
{
public:
    explicit SCMbonusConstructionSpeed(BufIn& in);
};

// "SC_domstate" (71). Payload: state (i8); emperor, galaxy and team names (strings); value (i32).
class SCMdomstate : public SCmessage
{
public:
    explicit SCMdomstate(BufIn& in);
};
