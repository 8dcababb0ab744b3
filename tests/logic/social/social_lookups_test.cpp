// What the friends, squad and team windows ask of one another: name folding, the rank masks, the
// membership tests and the two requests' bytes.
#include "core/wide_text_rules.h"
#include "managers/squad_manager.h"
#include "managers/team_manager.h"
#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// Adds nothing to the base, so the tests run its own member map and lookups, filled by hand.
struct Squad final : managers::SquadManager
{
};

// The overrides do nothing, so what the tests see comes from the base's teamId, memberSet and
// lookups alone.
struct Team final : managers::TeamManager
{
    void RefreshTeamPage() override {}
    void ClearMembers() override {}
    void OnMemberStatus(int32_t, const std::string&, int16_t, int32_t, int16_t, uint8_t, const std::string&) override {}
    void SetRecruitMinLevelText(const std::wstring&) override {}
    void SetRecruitMaxLevelText(const std::wstring&) override {}
    void SetRecruitmentTeams() override {}
    void SetRecruitMembers() override {}
    void UpdateRecruitmentTeam(const RecruitTeamRecord&) override {}
    void UpdateRecruitMember(const RecruitMemberRecord&) override {}
    void FillRecruitClasses() override {}
    void SetRecruitState() override {}
};

TEST(SocialLookups, NamesFoldOnlyAsciiCapitals)
{
    EXPECT_TRUE(FoldedNameEqual(L"Alice", L"aLICE"));
    EXPECT_FALSE(FoldedNameEqual(L"Ann", L"Anne"));
    // Other characters compare by code: an accented capital is not folded.
    EXPECT_FALSE(FoldedNameEqual(L"\u00C9ve", L"\u00E9ve"));
    EXPECT_TRUE(FoldedNameLess(L"ann", L"ANNE"));
    // The first three characters tie once folded, so the last one decides: '_' is 0x5F and '~' is
    // 0x7E.
    EXPECT_TRUE(FoldedNameLess(L"Zed_", L"zed~"));
    std::map<std::wstring, int, FoldedNameOrder> names{{L"Alice", 1}};
    // Under this order the key is equivalent to "Alice", so the value is overwritten and the entry
    // keeps its first spelling.
    names[L"alice"] = 2;
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->first, L"Alice");
}

TEST(SocialLookups, RankMasks)
{
    // Ranks of 2 and below, negative ones included, give all 17 bits; from 3 on the mask shrinks,
    // and 9 gives the same single bit as 6.
    const std::pair<int32_t, uint32_t> ranks[] = {{-3, 0x1FFFF}, {0, 0x1FFFF}, {1, 0x1FFFF}, {2, 0x1FFFF},
                                                  {3, 0x16734}, {4, 0x414},    {5, 0x404},   {6, 0x4},
                                                  {9, 0x4}};
    for (const auto& [rank, mask] : ranks)
        EXPECT_EQ(managers::TeamManager::RankPermissions(7, rank), mask) << rank;
    // Rank 1 has the full mask above, but a first argument of 0 leaves no permission at all.
    EXPECT_EQ(managers::TeamManager::RankPermissions(0, 1), 0u);
}

TEST(SocialLookups, SquadMembersFoldAndInvitationsGoByName)
{
    PacketCapture capture;
    Squad squad;
    squad.members[5] = {5, L"Ann"};
    EXPECT_NE(squad.FindMemberByName(L"ANN"), nullptr);
    EXPECT_EQ(squad.FindMemberByName(L"Anne"), nullptr);
    EXPECT_EQ(squad.FindMember(5)->name, L"Ann");
    EXPECT_EQ(squad.FindMember(6), nullptr);
    // The folded name is already a member's, so the call refuses and sends nothing; the single
    // packet counted below is Bob's.
    EXPECT_FALSE(squad.InviteByName(L"ann"));
    // Not in a squad: the server decides.
    EXPECT_TRUE(squad.InviteByName(L"Bob"));
    ASSERT_EQ(capture.Packets().size(), 1u);
    const std::vector<uint8_t> packet = capture.Packets()[0];
    EXPECT_EQ(ReadPacketHeader(packet.data()).type, 99);
    // The payload is action 1, kind 2, an id of 0 because the name identifies the player, then the
    // name.
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + kPacketHeaderSize, packet.end()),
              std::vector<uint8_t>(WireBytes().I32(1).I32(2).I32(0).Str("Bob")));
}

TEST(SocialLookups, TeamMembersCompareExactlyAndOnlyInATeam)
{
    Team team;
    // Two members share a name, and the higher id goes in first, so the lookup below shows that
    // the lower id is returned.
    team.memberSet[9] = {9, "Bob"};
    team.memberSet[3] = {3, "Bob"};
    // The entry exists, but teamId is still unset, and membership needs both.
    EXPECT_FALSE(team.IsTeamMember(9));
    team.teamId = 12;
    EXPECT_TRUE(team.IsTeamMember(9));
    EXPECT_FALSE(team.IsTeamMember(4));
    // Unlike the squad's lookup, this one does not fold case.
    EXPECT_EQ(team.FindMemberByName(L"bob"), nullptr);
    ASSERT_NE(team.FindMemberByName(L"Bob"), nullptr);
    EXPECT_EQ(team.FindMemberByName(L"Bob")->id, 3);
}

} // namespace
