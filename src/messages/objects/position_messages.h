// The messages that keep the motion of the objects in view up to date: "SC_sobposition" (full or compact
// position updates), "SC_soblocation" (absolute location), "SC_nudge" (a velocity change), "SC_sobgone"
// (the object leaves the view) and "SC_microPosUp" (a small position record the object reads itself).
// Each finds its object by id in the live registry and ignores an id that is not there.
#pragma once

#include "net/sc_message.h"

#include <cstdint>

// "SC_sobposition". Payload: object id (i32), then the full form (feature word high without 0x20) or the
// compact form (with it).
//   Full: x, y, velocity x, velocity y, angle, motion A, motion B (f64 each); when bytes follow, the engine
//   state: thrust (u8), turn (i8), heading flag (u8) and, with the flag, the target heading (f64); then,
//   when 8 bytes remain, the stamp (i64).
//   Compact: control byte C (0xFF: absolute, else a delta on the object's previous update); x by C bits
//   0-1 (bit 0: i32 with bit 1, else i8; without bit 0: i16 with bit 1, else 0), y the same by bits 2-3;
//   motion A (i16, bit 4); velocity x, velocity y, motion B (i16 x 0.00005, bits 5-7); engine byte E (bits
//   2-7 carry an engine state: thrust (E >> 2) & 3, turn ((E >> 4) & 3) - 1, heading flag bit 6, whose
//   target heading follows as i16 x 0.0002); the angle (E bit 0: i8, else bit 1: i16, x 0.0002; else 0);
//   when 8 bytes remain, the stamp (i64).
class SCMsobposition : public SCmessage
{
public:
    static constexpr uint32_t kCompactFeature = 0x20;

    explicit SCMsobposition(BufIn& in);
    void Action() override;

    int32_t id = 0;
    bool delta = false;
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double angle = 0.0;
    double motionA = 0.0;
    double motionB = 0.0;
    bool hasEngine = false;
    uint8_t thrust = 0;
    int8_t turn = 0;
    bool headingFlag = false;
    double targetHeading = 0.0;
    // -1 without a stamp.
    int64_t stamp = -1;

private:
    void ReadFull(BufIn& in);
    void ReadCompact(BufIn& in);
    void CheckAngle() const;
    // The player's ship's stamps follow a newer stamp.
    void AcceptStamp() const;
};

// "SC_soblocation". Payload: object id (i32); x, y, velocity x, velocity y, motion A, motion B (f64 each).
class SCMsoblocation : public SCmessage
{
public:
    explicit SCMsoblocation(BufIn& in);
    void Action() override;

    int32_t id = 0;
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double motionA = 0.0;
    double motionB = 0.0;
};

// "SC_nudge". Payload: object id (i32); velocity change x, y (f64 each).
class SCMnudge : public SCmessage
{
public:
    explicit SCMnudge(BufIn& in) : id(in.ReadInt32()), dvx(in.ReadDouble()), dvy(in.ReadDouble()) {}
    void Action() override;

    int32_t id;
    double dvx;
    double dvy;
};

// "SC_sobgone". Payload: object id (i32). A ship docked in the player's base stays known (departed
// registry); anything else is destroyed, and a base leaves the current galaxy's base list.
class SCMsobgone : public SCmessage
{
public:
    explicit SCMsobgone(BufIn& in) : id(in.ReadInt32()) {}
    void Action() override;

    int32_t id;
};

// "SC_microPosUp". Payload: object id (i32), then the object's own position record (x, y: i32; heading:
// u16 x 0.0001), read by the object while the message is read. For an unknown id the record stays unread
// and the message is refused as too long.
class SCMmicroposupdate : public SCmessage
{
public:
    explicit SCMmicroposupdate(BufIn& in);
};
