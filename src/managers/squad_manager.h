// The squad as the other windows and the space objects see it: the player's squad, its leader and its
// members, and the invitation by name. The squad window keeps the fields; only its server-message handling
// writes them.
#pragma once

#include "core/wide_text_rules.h"
#include "net/client_messages/social_messages.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

struct SquadMemberEntry
{
    int32_t id = 0;
    std::wstring name;
};

namespace managers
{

class SquadManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "SquadManager";
    // CSMgroup's actions and target kinds.
    static constexpr int32_t kGroupInvite = 1;
    static constexpr int32_t kTargetByName = 2;

    // The manager when the logic manager holds one under kName; else null.
    static SquadManager* Find() { return LogicManager::Find<SquadManager>(kName); }

    // The player's squad (0: none), its leader's member id, and whether the player leads it.
    int32_t GetSquadId() const { return squadId; }
    int32_t GetLeaderId() const { return leaderId; }
    bool IsLeader() const { return leaderFlag != 0; }

    const SquadMemberEntry* FindMember(int32_t memberId) const
    {
        const auto found = members.find(memberId);
        return found != members.end() ? &found->second : nullptr;
    }
    // The member of that name, capitals A to Z folded, same length.
    const SquadMemberEntry* FindMemberByName(const std::wstring& name) const
    {
        for (const auto& [id, member] : members)
            if (FoldedNameEqual(member.name, name))
                return &member;
        return nullptr;
    }
    // Asks the server to invite the player of that name (the server decides whether the player may); false
    // and nothing sent when the name is already a member.
    bool InviteByName(const std::wstring& name) const
    {
        if (FindMemberByName(name) != nullptr)
            return false;
        CSMgroup(kGroupInvite, kTargetByName, 0, NarrowToLowBytes(name)).Send();
        return true;
    }

    int32_t squadId = 0;
    int32_t leaderId = 0;
    uint8_t leaderFlag = 0;
    std::map<int32_t, SquadMemberEntry> members;
};

} // namespace managers
