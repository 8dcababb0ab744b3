/*
 * Decodes team messages and writes them into the TeamManager. The team, progress and member status
 * messages do this while they are being constructed. The recruitment messages work in two steps:
 * the constructor fills the message's own fields, and Action later looks up the manager, changes
 * its lists or settings and then calls the setter that presents them. The file-local helpers keep
 * the selected team and member ids in step with the lists, with -1 standing for no selection.
 */
#include "messages/social/team_messages.h"

#include "messages/message_hooks.h"
#include "services/calendar_clock.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
const char* const kTeamChannel = "Team";

// The list grows by one id per successful read, so its memory follows the bytes that arrive and
// not the announced count. A count of 0 gives an empty list.
std::vector<int32_t> ReadClassIds(BufIn& in)
{
    std::vector<int32_t> ids;
    const uint32_t count = in.ReadUInt32();
    for (uint32_t id = 0; id < count; ++id)
        ids.push_back(in.ReadInt32());
    return ids;
}

// A selection that the new list no longer holds is cleared.
template <class Record, class IdOf>
void KeepSelectionIfListed(int32_t& selected, const std::vector<Record>& records, IdOf idOf)
{
    // With nothing selected there is nothing to check, and the search through the records is
    // saved.
    if (selected == -1)
        return;
    if (std::none_of(records.begin(), records.end(), [&](const Record& record) { return idOf(record) == selected; }))
        selected = -1;
}

// Erases all records with the id and clears the selection if it pointed at that id. Removing 7
// while 9 is selected leaves 9 selected, and an id that is not listed erases nothing.
template <class Record, class IdOf>
void RemoveById(std::vector<Record>& records, int32_t& selected, int32_t id, IdOf idOf)
{
    std::erase_if(records, [&](const Record& record) { return idOf(record) == id; });
    if (selected == id)
        selected = -1;
}

int32_t TeamIdOf(const RecruitTeamRecord& record)
{
    return record.teamId;
}
int32_t MemberIdOf(const RecruitMemberRecord& record)
{
    return record.memberId;
}
} // namespace

SCMteam::SCMteam(BufIn& in)
{
    const int32_t teamId = in.ReadInt32();
    const int32_t linkId = in.ReadInt32();
    std::string name = in.ReadString();
    const int16_t rank = in.ReadInt16();
    if (managers::TeamManager* team = managers::TeamManager::Find())
    {
        // This comparison has to come before teamId is overwritten below. A repeated message for
        // the same team keeps its members, while a change of team, or a change to 0, empties the
        // list.
        if (teamId != team->teamId)
            team->ClearMembers();
        team->teamLinkId = linkId;
        team->teamId = teamId;
        team->teamName = std::move(name);
        team->teamRank = rank;
        team->teamState = teamId != 0 ? 2 : 0;
        team->RefreshTeamPage();
    }
    // This stands outside the manager test, so the channel follows the team id even when no team
    // manager exists. The hook may be unset, hence the check before the call.
    if (const auto showChannel = GetServerMessageHooks().showChatChannel)
        showChannel(kTeamChannel, teamId != 0);
}

SCMteamdata::SCMteamdata(BufIn& in)
{
    in.Skip(4);
    const uint64_t valueA = in.ReadUInt64();
    const double valueB = in.ReadDouble();
    const double level = in.ReadDouble();
    const int32_t valueD = in.ReadInt32();
    if (managers::TeamManager* team = managers::TeamManager::Find())
    {
        team->progressA = valueA;
        team->progressB = valueB;
        team->teamLevel = level;
        team->progressD = valueD;
        team->RefreshTeamPage();
    }
}

SCMteammember::SCMteammember(BufIn& in)
{
    const int32_t memberId = in.ReadInt32();
    const std::string name = in.ReadString();
    const int16_t level = in.ReadInt16();
    int32_t lastSeen = in.ReadInt32();
    int16_t valueE = 0;
    std::string className = kNoClass;
    uint8_t online = 0;
    // The tail is optional field by field: a field cut short keeps its default and ends the reading
    // without an error (its bytes are passed over).
    const auto cutShort = [&in] { in.Skip(in.Remaining()); };
    // Value E needs two whole bytes. If a single byte is left, it is skipped and value E, the
    // class name and the online flag all keep their defaults.
    if (in.Remaining() < sizeof(int16_t))
        cutShort();
    else
    {
        valueE = in.ReadInt16();
        const std::span<const uint8_t> rest = in.Rest();
        // A string ends at a zero byte, so one must exist before ReadString is called. Without it
        // the class name stays "No Class" and online stays 0, but the value E already read is
        // kept.
        if (std::find(rest.begin(), rest.end(), uint8_t{0}) == rest.end())
            cutShort();
        else
        {
            className = in.ReadString();
            if (in.Remaining() > 0)
                online = in.ReadUInt8();
        }
    }
    // Turns a point in time into an age: with the clock at 1000, a last-seen value of 940 becomes
    // 60. Zero and negative values are passed on unchanged.
    if (lastSeen > 0)
        lastSeen = static_cast<int32_t>(CalendarSeconds() - lastSeen);
    // The online flag goes before the class name here, the reverse of their order in the payload.
    if (managers::TeamManager* team = managers::TeamManager::Find())
        team->OnMemberStatus(memberId, name, level, lastSeen, valueE, online, className);
}

// The list and the single update share this reader, so a change to the record layout reaches both.
RecruitTeamRecord ReadRecruitTeamRecord(BufIn& in)
{
    RecruitTeamRecord record;
    record.pendingRequest = in.ReadUInt8();
    record.teamId = in.ReadInt32();
    record.name = in.ReadString();
    record.firstNumber = in.ReadInt32();
    record.secondNumber = in.ReadInt32();
    record.classIds = ReadClassIds(in);
    return record;
}

RecruitMemberRecord ReadRecruitMemberRecord(BufIn& in)
{
    RecruitMemberRecord record;
    record.memberId = in.ReadInt32();
    record.name = in.ReadString();
    record.number = in.ReadInt32();
    record.classIds = ReadClassIds(in);
    return record;
}

SCMTeamRecruitmentTeamList::SCMTeamRecruitmentTeamList(BufIn& in)
{
    const uint32_t count = in.ReadUInt32();
    for (uint32_t entry = 0; entry < count; ++entry)
        teams.push_back(ReadRecruitTeamRecord(in));
}

void SCMTeamRecruitmentTeamList::Action()
{
    managers::TeamManager* team = managers::TeamManager::Find();
    if (team == nullptr)
        return;
    team->recruitTeams = std::move(teams);
    // The check has to use the manager's list, because the message's own was moved from just
    // above. If team 5 was selected and the new list holds 3 and 8, the selection becomes -1
    // before the list is presented.
    KeepSelectionIfListed(team->selectedRecruitTeamId, team->recruitTeams, TeamIdOf);
    team->SetRecruitmentTeams();
}

void SCMTeamRecruitmentTeamUpdate::Action()
{
    // The local pointer hides the member of the same name, so the record has to be reached through
    // this.
    if (managers::TeamManager* team = managers::TeamManager::Find())
        team->UpdateRecruitmentTeam(this->team);
}

void SCMTeamRecruitmentTeamRemove::Action()
{
    managers::TeamManager* team = managers::TeamManager::Find();
    if (team == nullptr)
        return;
    RemoveById(team->recruitTeams, team->selectedRecruitTeamId, teamId, TeamIdOf);
    team->SetRecruitmentTeams();
}

SCMTeamRecruitmentRecruitState::SCMTeamRecruitmentRecruitState(BufIn& in)
{
    open = in.ReadUInt8();
    minimumLevel = in.ReadInt32();
    maximumLevel = in.ReadInt32();
    classIds = ReadClassIds(in);
}

void SCMTeamRecruitmentRecruitState::Action()
{
    managers::TeamManager* team = managers::TeamManager::Find();
    if (team == nullptr)
        return;
    team->recruitMinLevel = minimumLevel;
    team->SetRecruitMinLevelText(std::to_wstring(minimumLevel));
    // Any non-zero flag counts as open and gives state 2, and 0 gives state 1.
    team->recruitState = open != 0 ? 2 : 1;
    team->recruitMaxLevel = maximumLevel;
    team->SetRecruitMaxLevelText(std::to_wstring(maximumLevel));
    team->recruitClassIds = classIds;
    team->FillRecruitClasses();
    team->SetRecruitState();
}

SCMTeamRecruitmentMembersList::SCMTeamRecruitmentMembersList(BufIn& in)
{
    const uint32_t count = in.ReadUInt32();
    for (uint32_t entry = 0; entry < count; ++entry)
        members.push_back(ReadRecruitMemberRecord(in));
}

void SCMTeamRecruitmentMembersList::Action()
{
    managers::TeamManager* team = managers::TeamManager::Find();
    if (team == nullptr)
        return;
    team->recruitMembers = std::move(members);
    // This follows the move for the same reason as in the team list: the members now live in the
    // manager.
    KeepSelectionIfListed(team->selectedRecruitMemberId, team->recruitMembers, MemberIdOf);
    team->SetRecruitMembers();
}

void SCMTeamRecruitmentMembersUpdate::Action()
{
    if (managers::TeamManager* team = managers::TeamManager::Find())
        team->UpdateRecruitMember(member);
}

void SCMTeamRecruitmentMembersRemove::Action()
{
    managers::TeamManager* team = managers::TeamManager::Find();
    if (team == nullptr)
        return;
    // The selection is settled before SetRecruitMembers runs, so the setter does not see the id of
    // a removed applicant as selected.
    RemoveById(team->recruitMembers, team->selectedRecruitMemberId, memberId, MemberIdOf);
    team->SetRecruitMembers();
}
