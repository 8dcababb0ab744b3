// Client messages of chat, friends, teams, squads, moderation and the prompts the server opens.
#pragma once

#include "net/client_messages/client_message.h"
#include "net/request_manager.h"

#include <cstdint>
#include <string>
#include <vector>

// A chat line or slash command. The recipient is written only on channel 3, the private channel.
class CSMtextmessage final : public ClientMessage<CSMtextmessage, 15>
{
public:
    static constexpr uint8_t kPrivateChannel = 3;

    CSMtextmessage(std::string text, uint8_t channel, std::string recipient = {})
        : text(std::move(text)), channel(channel), recipient(std::move(recipient))
    {
    }
    void WritePayload(BufOut& out) const override;

    std::string text;
    uint8_t channel;
    std::string recipient;
};

// Friends list: code 0 asks for the whole list (no name written), 1 adds the name, 2 removes it.
class CSMstalkermsg final : public ClientMessage<CSMstalkermsg, 49>
{
public:
    CSMstalkermsg(uint8_t code, std::string name) : code(code), name(std::move(name)) {}
    void WritePayload(BufOut& out) const override;

    uint8_t code;
    std::string name;
};

// Starts recruiting for the player's team between two levels, for the listed classes.
class CSMTeamRecruitmentRecruitStart final : public ClientMessage<CSMTeamRecruitmentRecruitStart, 128>
{
public:
    CSMTeamRecruitmentRecruitStart(int32_t minimumLevel, int32_t maximumLevel, std::vector<int32_t> classes)
        : minimumLevel(minimumLevel), maximumLevel(maximumLevel), classes(std::move(classes))
    {
    }
    void WritePayload(BufOut& out) const override;

    int32_t minimumLevel;
    int32_t maximumLevel;
    std::vector<int32_t> classes;
};

// The rarities of the items named in a chat line; the reply (type 175) carries one byte per name in this
// order.
class CSMRequestItemRaritiesBulk final
    : public ClientMessage<CSMRequestItemRaritiesBulk, 251, CSRequestMessage>
{
public:
    // The names are sent as UTF-8.
    explicit CSMRequestItemRaritiesBulk(const std::vector<std::wstring>& itemNames);
    void WritePayload(BufOut& out) const override;

    std::vector<std::string> itemNames;
};

// The stations a chat line's place links name, per link: its name and the station ids; the reply is type 176.
struct StationLinkRequest
{
    std::string linkName;
    std::vector<int32_t> stationIds;
};

class CSMRequestStationNameBulk final : public ClientMessage<CSMRequestStationNameBulk, 252, CSRequestMessage>
{
public:
    explicit CSMRequestStationNameBulk(std::vector<StationLinkRequest> links) : links(std::move(links)) {}
    void WritePayload(BufOut& out) const override;

    std::vector<StationLinkRequest> links;
};

// In use: "tithe" with 0 and the tithe in hundredths of a percent; "moneytoteam" and "moneyfromteam" with 0
// and an amount.
class CSMteamcontrol final : public ClientMessage<CSMteamcontrol, 35>
{
public:
    CSMteamcontrol(std::string command, int32_t number, int64_t value)
        : command(std::move(command)), number(number), value(value)
    {
    }
    auto Fields() const { return std::tie(command, number, value); }

    std::string command;
    int32_t number;
    int64_t value;
};

// The answer of a list prompt the server opened.
class CSMmadelistselection final : public ClientMessage<CSMmadelistselection, 37>
{
public:
    CSMmadelistselection(std::string listKey, int32_t listId, std::string choiceId)
        : listKey(std::move(listKey)), listId(listId), choiceId(std::move(choiceId))
    {
    }
    auto Fields() const { return std::tie(listKey, listId, choiceId); }

    std::string listKey;
    int32_t listId;
    std::string choiceId;
};

// The answer of a text prompt the server opened.
class CSMmadetextentry final : public ClientMessage<CSMmadetextentry, 38>
{
public:
    CSMmadetextentry(std::string kind, int32_t value, std::string answer)
        : kind(std::move(kind)), value(value), answer(std::move(answer))
    {
    }
    auto Fields() const { return std::tie(kind, value, answer); }

    std::string kind;
    int32_t value;
    std::string answer;
};

class CSMsetsobxml final : public ClientMessage<CSMsetsobxml, 53>
{
public:
    CSMsetsobxml(int32_t objectId, std::string xml) : objectId(objectId), xml(std::move(xml)) {}
    auto Fields() const { return std::tie(objectId, xml); }

    int32_t objectId;
    std::string xml;
};

class CSMmoderatormute final : public ClientMessage<CSMmoderatormute, 71>
{
public:
    CSMmoderatormute(std::string playerName, int32_t minutes, std::string reason)
        : playerName(std::move(playerName)), minutes(minutes), reason(std::move(reason))
    {
    }
    auto Fields() const { return std::tie(playerName, minutes, reason); }

    std::string playerName;
    int32_t minutes;
    std::string reason;
};

// kind 0 is the team's login message.
class CSMsetannouncementmsg final : public ClientMessage<CSMsetannouncementmsg, 74>
{
public:
    CSMsetannouncementmsg(uint8_t kind, std::string text) : kind(kind), text(std::move(text)) {}
    auto Fields() const { return std::tie(kind, text); }

    uint8_t kind;
    std::string text;
};

// No payload.
class CSMgetannouncementmsg final : public ClientMessage<CSMgetannouncementmsg, 75>
{
};

// No payload.
class CSMmoderatorgetplayerlist final : public ClientMessage<CSMmoderatorgetplayerlist, 77>
{
};

class CSMunhate final : public ClientMessage<CSMunhate, 90>
{
public:
    explicit CSMunhate(std::string playerName) : playerName(std::move(playerName)) {}
    auto Fields() const { return std::tie(playerName); }

    std::string playerName;
};

// command: 0 create, 1 invite, 2 promote, 3 demote, 4 boot, 5 leave; kind: 1 by player id, 2 by name.
class CSMteam final : public ClientMessage<CSMteam, 98>
{
public:
    CSMteam(int32_t command, int32_t kind, int32_t targetId, std::string name, int64_t value)
        : command(command), kind(kind), targetId(targetId), name(std::move(name)), value(value)
    {
    }
    auto Fields() const { return std::tie(command, kind, targetId, name, value); }

    int32_t command;
    int32_t kind;
    int32_t targetId;
    std::string name;
    int64_t value;
};

// action: 0 create, 1 invite, 2 boot, 3 leave, 4 the leader's second member action; kind: 0 no target, 1 by
// member id, 2 by name.
class CSMgroup final : public ClientMessage<CSMgroup, 99>
{
public:
    CSMgroup(int32_t action, int32_t kind, int32_t targetId, std::string name)
        : action(action), kind(kind), targetId(targetId), name(std::move(name))
    {
    }
    auto Fields() const { return std::tie(action, kind, targetId, name); }

    int32_t action;
    int32_t kind;
    int32_t targetId;
    std::string name;
};

// join: 1 asks to join, 0 withdraws.
class CSMTeamRecruitmentTeamJoin final : public ClientMessage<CSMTeamRecruitmentTeamJoin, 123>
{
public:
    CSMTeamRecruitmentTeamJoin(uint8_t join, int32_t teamId) : join(join), teamId(teamId) {}
    auto Fields() const { return std::tie(join, teamId); }

    uint8_t join;
    int32_t teamId;
};

// No payload: withdraws all of the player's join requests.
class CSMTeamRecruitmentTeamCancelAllJoin final
    : public ClientMessage<CSMTeamRecruitmentTeamCancelAllJoin, 124>
{
};

// No payload.
class CSMTeamRecruitmentTeamRefresh final : public ClientMessage<CSMTeamRecruitmentTeamRefresh, 125>
{
};

// No payload.
class CSMTeamRecruitmentRecruitRefresh final : public ClientMessage<CSMTeamRecruitmentRecruitRefresh, 126>
{
};

// 1 while the recruitment dialog is visible.
class CSMTeamRecruitmentRecruitViewer final : public ClientMessage<CSMTeamRecruitmentRecruitViewer, 127>
{
public:
    explicit CSMTeamRecruitmentRecruitViewer(uint8_t visible) : visible(visible) {}
    auto Fields() const { return std::tie(visible); }

    uint8_t visible;
};

// No payload.
class CSMTeamRecruitmentRecruitStop final : public ClientMessage<CSMTeamRecruitmentRecruitStop, 129>
{
};

class CSMTeamRecruitmentRecruitAccept final : public ClientMessage<CSMTeamRecruitmentRecruitAccept, 130>
{
public:
    explicit CSMTeamRecruitmentRecruitAccept(int32_t playerId) : playerId(playerId) {}
    auto Fields() const { return std::tie(playerId); }

    int32_t playerId;
};

class CSMTeamRecruitmentRecruitReject final : public ClientMessage<CSMTeamRecruitmentRecruitReject, 131>
{
public:
    explicit CSMTeamRecruitmentRecruitReject(int32_t playerId) : playerId(playerId) {}
    auto Fields() const { return std::tie(playerId); }

    int32_t playerId;
};

// Team skill index, 0 to 14.
class CSMacquireTeamskill final : public ClientMessage<CSMacquireTeamskill, 134>
{
public:
    explicit CSMacquireTeamskill(int16_t skillIndex) : skillIndex(skillIndex) {}
    auto Fields() const { return std::tie(skillIndex); }

    int16_t skillIndex;
};

// In hundredths.
class CSMsetinstancedifficulty final : public ClientMessage<CSMsetinstancedifficulty, 158>
{
public:
    explicit CSMsetinstancedifficulty(int32_t difficulty) : difficulty(difficulty) {}
    auto Fields() const { return std::tie(difficulty); }

    int32_t difficulty;
};
