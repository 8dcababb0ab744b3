/*
 * Checks how the class tree is worked out from the global skill levels, and which training
 * requests CharManager sends for it. The free functions find the focus, class, sub-skills, zen
 * skills and advanced candidates in that table at each call, so the tests simply rewrite it
 * between checks. Training is judged by the captured packets, and no dialogs are needed.
 */
#include "game/class_skills.h"

#include "game/game_status.h"
#include "logic/character/char_manager.h"
#include "support/fake_character_host.h"
#include "support/packet_capture.h"

#include <cwchar>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace class_skills;
using testing::ElementsAre;

namespace
{

class ClassSkillsTest : public testing::Test
{
protected:
    ClassSkillsTest() { skillLevels.clear(); }
    ~ClassSkillsTest() override { skillLevels.clear(); }

    // The skill ids of the CSMacquireskill requests sent (type 55, a 16-bit id).
    std::vector<int16_t> Trained()
    {
        std::vector<int16_t> ids;
        for (const std::vector<uint8_t>& packet : packets.Packets())
        {
            EXPECT_EQ(packet.size(), 5u);
            EXPECT_EQ(packet[2], 55);
            // The id is sent low byte first: 32767 travels as 255, 127 and is put together as 255
            // + 127 * 256.
            ids.push_back(static_cast<int16_t>(packet[3] | (packet[4] << 8)));
        }
        return ids;
    }

    PacketCapture packets;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    CharManager manager{registry, host};
};

TEST_F(ClassSkillsTest, TheTreeOfAPlayerIsReadFromTheTables)
{
    skillLevels = {{29, 3}, {101, 2}};
    EXPECT_EQ(GetFocusSkill(), 29);
    EXPECT_EQ(GetClassSkill(), 101);
    EXPECT_EQ(GetSubSkill(1), 18);
    EXPECT_EQ(GetSubSkill(2), 115);
    EXPECT_EQ(GetSubSkill(3), 116);
    EXPECT_EQ(GetFocusZenSkill(), 176);
    EXPECT_EQ(GetClassZenSkill(), 183);
    EXPECT_THAT(BuildAdvancedSkillCandidates(),
                ElementsAre(162, 164, 163, 166, 165, 167, 170, 134, 135, 136, 137));

    // Both focuses add their own candidate, 169 for 27 and 168 for 28, although only the first
    // counts as the focus skill.
    skillLevels = {{27, 1}, {28, 2}}; // table order, not the higher level
    EXPECT_EQ(GetFocusSkill(), 27);
    EXPECT_THAT(BuildAdvancedSkillCandidates(), ElementsAre(162, 164, 163, 166, 165, 167, 169, 168));

    skillLevels.clear(); // nothing trained: none, zen skills 0, and level-0 entries left behind
    EXPECT_EQ(GetFocusSkill(), -1);
    EXPECT_EQ(GetClassSkill(), -1);
    EXPECT_EQ(GetSubSkill(1), -1);
    EXPECT_EQ(GetSubLevel(1), 0);
    EXPECT_EQ(GetFocusZenSkill(), 0);
    EXPECT_EQ(GetClassZenSkill(), 0);
    // Looking up a level inserts the id at level 0, so an id found in the table is not necessarily
    // trained; its level has to be checked.
    EXPECT_EQ(skillLevels.count(27), 1u);
    EXPECT_EQ(skillLevels.at(27), 0);
}

TEST_F(ClassSkillsTest, AdvancedSlotsOpenAtSubSkillLevelThreeAndTakeDistinctCandidates)
{
    skillLevels = {{100, 1}, {107, 2}, {106, 3}, {108, 3}, {162, 1}, {164, 1}};
    EXPECT_EQ(GetAdvancedSkill(1), -1); // sub-skill 1 below 3
    EXPECT_EQ(GetAdvancedSkill(2), 162);
    EXPECT_EQ(GetAdvancedSkill(3), 164);
    // Slots are dealt out anew at each call: the trained candidates go, in candidate order, to the
    // open slots. Opening slot 1 therefore moves 162 from slot 2 to 1 and 164 from 3 to 2, which
    // leaves slot 3 empty.
    skillLevels[107] = 3;
    EXPECT_EQ(GetAdvancedSkill(1), 162);
    EXPECT_EQ(GetAdvancedSkill(2), 164);
    EXPECT_EQ(GetAdvancedSkill(3), -1);
}

TEST_F(ClassSkillsTest, NodesAndNumbersSendTheSkillToTrainAndNothingElseDoes)
{
    skillLevels = {{29, 3}, {101, 2}};
    // Node names are matched exactly, case included. Anything else must be digits alone, up to
    // 32767. 65563 is 65536 + 27 and 4294967323 is 2^32 + 27, so a parser that wrapped would train
    // skill 27.
    const struct
    {
        const wchar_t* node;
        std::vector<int16_t> sent;
    } cases[] = {
        {L"Focus", {29}},     {L"Class", {101}},   {L"Sub1", {18}},     {L"Sub2", {115}},  {L"Sub3", {116}},
        {L"FocusZen", {176}}, {L"ClassZen", {183}}, {L"27", {27}},       {L"0", {0}},       {L"32767", {32767}},
        {L"focus", {}},       {L"Sub4", {}},       {L"", {}},           {L" 27", {}},      {L"-5", {}},
        {L"27x", {}},         {L"65563", {}},      {L"4294967323", {}}, {L"Orbit", {}},
    };
    for (const auto& c : cases)
    {
        const size_t before = packets.Packets().size();
        manager.TrainClassSkill(c.node);
        const std::vector<int16_t> all = Trained();
        EXPECT_EQ(std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.sent)
            << std::string(c.node, c.node + std::wcslen(c.node));
    }
    // With nothing trained the nodes of the player's own tree send nothing, the zen skills included.
    skillLevels.clear();
    // The zen lookups give 0 here, and "0" typed as a number is sent, so the nodes have to refuse
    // that id themselves.
    const size_t before = packets.Packets().size();
    for (const wchar_t* node : {L"Focus", L"Class", L"Sub1", L"FocusZen", L"ClassZen"})
        manager.TrainClassSkill(node);
    EXPECT_EQ(packets.Packets().size(), before);
}

TEST_F(ClassSkillsTest, AnAdvancedIndexSendsItsCandidate)
{
    // Focus 27 without a class gives seven candidates, indexes 0 to 6: the six common ones, then
    // 169. Index 7 is the first one past the end.
    skillLevels = {{27, 1}};
    for (const wchar_t* index : {L"6", L"0", L"7", L"11", L"-1", L"x"})
        manager.TrainAdvSkill(index);
    EXPECT_EQ(Trained(), (std::vector<int16_t>{169, 162}));
}

} // namespace
