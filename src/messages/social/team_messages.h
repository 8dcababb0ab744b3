// The player's team, read into the team window (TeamManager): which team, its progress and one member's
// status, and the recruitment pages. Without the window the messages are read and change nothing.
#pragma once

#include "managers/team_manager.h"
#include "net/sc_message.h"

#include <cstdint>
#include <string>
#include <vector>

// Payload: team id (i32; 0 = none), team link id (i32), team name (string), rank (i16). A new team id
// empties the member list; the "Team" chat channel shows while the player is in a team.
class SCMteam : public SCmessage
{
public:
    explicit SCMteam(BufIn& in);
};

// Payload: a skipped 32-bit field, value A (8 bytes), value B (f64), team level (f64), value D (i32).
class SCMteamdata : public SCmessage
{
public:
    explicit SCMteamdata(BufIn& in);
};

// Payload: member id (i32), name (string), level (i16), last seen (i32, seconds since 1970); then, each
// only while the payload lasts, value E (i16, else 0), class name (string, else "No Class") and the online
// flag (u8, else 0). A last-seen time above 0 is passed on as an age in seconds.
class SCMteammember : public SCmessage
{
public:
    explicit SCMteammember(BufIn& in);

    static constexpr const char* kNoClass = "No Class";
};

// Recruitment. Every count is a u32 read entry by entry, so a huge count ends in "Message too short!".
// A team record: pending request (u8), team id (i32), name (string), two numbers (i32), class ids
// (count, i32 each). A member record: member id (i32), name (string), number (i32), class ids.
RecruitTeamRecord ReadRecruitTeamRecord(BufIn& in);
RecruitMemberRecord ReadRecruitMemberRecord(BufIn& in);

// Payload: count, then count team records: replaces the list (a selection no longer listed is cleared).
class SCMTeamRecruitmentTeamList : public SCmessage
{
public:
    explicit SCMTeamRecruitmentTeamList(BufIn& in);
    void Action() override;

    std::vector<RecruitTeamRecord> teams;
};

// Payload: one team record.
class SCMTeamRecruitmentTeamUpdate : public SCmessage
{
public:
    explicit SCMTeamRecruitmentTeamUpdate(BufIn& in) : team(ReadRecruitTeamRecord(in)) {}
    void Action() override;

    RecruitTeamRecord team;
};

// Payload: team id (i32): every record with it goes.
class SCMTeamRecruitmentTeamRemove : public SCmessage
{
public:
    explicit SCMTeamRecruitmentTeamRemove(BufIn& in) : teamId(in.ReadInt32()) {}
    void Action() override;

    int32_t teamId;
};

// Payload: open flag (u8), minimum and maximum level (i32 each), class ids (count, i32 each).
class SCMTeamRecruitmentRecruitState : public SCmessage
{
public:
    explicit SCMTeamRecruitmentRecruitState(BufIn& in);
    void Action() override;

    uint8_t open = 0;
    int32_t minimumLevel = 0;
    int32_t maximumLevel = 0;
    std::vector<int32_t> classIds;
};

// Payload: count, then count member records: replaces the applicants.
class SCMTeamRecruitmentMembersList : public SCmessage
{
public:
    explicit SCMTeamRecruitmentMembersList(BufIn& in);
    void Action() override;

    std::vector<RecruitMemberRecord> members;
};

// Payload: one member record.
class SCMTeamRecruitmentMembersUpdate : public SCmessage
{
public:
    explicit SCMTeamRecruitmentMembersUpdate(BufIn& in) : member(ReadRecruitMemberRecord(in)) {}
    void Action() override;

    RecruitMemberRecord member;
};

// Payload: member id (i32): every applicant with it goes.
class SCMTeamRecruitmentMembersRemove : public SCmessage
{
public:
    explicit SCMTeamRecruitmentMembersRemove(BufIn& in) : memberId(in.ReadInt32()) {}
    void Action() override;

    int32_t memberId;
};
