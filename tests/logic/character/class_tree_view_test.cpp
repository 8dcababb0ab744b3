/*
 * Fires the class tree's refresh and checks the values it emits for the buttons, images, tints and
 * connectors of each node. A test sets the global skill levels, points and player level, then
 * compares the last payload of each value by name. The manager works on a bare binding registry
 * with a recording holder, so no window is built. The tree is worked out from the globals at each
 * refresh, which lets one test go through several states.
 */
#include "game/class_skills.h"
#include "game/game_status.h"
#include "logic/character/char_manager.h"
#include "logic/character/class_tree_values.h"
#include "support/fake_character_host.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

class ClassTreeTest : public testing::Test
{
protected:
    // Starts with no skills and no points, at a level under the 100 at which the advert ends.
    // Tests change only what they are about.
    ClassTreeTest()
    {
        skillLevels.clear();
        ClassSkillPoints = 0;
        NextClassSkillLevel = 0;
        PlayerCharacterLevel = 5;
    }
    ~ClassTreeTest() override
    {
        skillLevels.clear();
        ClassSkillPoints = 0;
        NextClassSkillLevel = 0;
    }

    // Each value's last payload after one refresh.
    std::map<std::string, std::wstring> Refresh()
    {
        // Drops earlier refreshes, so that a value missing from this one cannot be answered from
        // an older payload. In the returned map, `[]` gives an empty text for a name that was not
        // emitted; only `count` tells the two apart.
        values.Clear();
        EXPECT_TRUE(driver.Fire("RefreshClassSkills"));
        std::map<std::string, std::wstring> last;
        for (const EmittedValue& value : values.Log())
            last[value.name] = value.payload;
        return last;
    }

    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    CharManager manager{registry, host};
    RecordingHolder values{registry, CharManager::kName, CharManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(ClassTreeTest, TheTreesValuesAreDeclaredAfterTheSheetsAndAllBound)
{
    const std::vector<std::string> names = CharManager::Window().ValueNames();
    // The sheet's 29 names come first, so index 29 is the tree's first name. A value added to
    // either list changes these counts.
    ASSERT_EQ(names.size(), 29u + 144u);
    EXPECT_EQ(names[29], "show_focus_train");
    EXPECT_EQ(names.back(), "show_class_available_alert");
    EXPECT_TRUE(values.Unbound().empty());
    // With a focus and a class (eleven candidates), a refresh emits every value but the "show_" flags that
    // nothing emits.
    skillLevels = {{27, 1}, {100, 1}};
    const std::map<std::string, std::wstring> last = Refresh();
    for (const qvgui::BoundValueName& value : class_tree::kValues)
    {
        const std::string name(value.name);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test for the whole "show_adv" group.
        const bool neverEmitted = name == "show_focus3" || name == "show_class3" || name == "show_sub2" ||
                                  name == "show_sub3" || name.rfind("show_adv", 0) == 0;
        EXPECT_EQ(last.count(name), neverEmitted ? 0u : 1u) << name;
    }
}

TEST_F(ClassTreeTest, TheClassSkillPointText)
{
    // Points are looked at first, and a single one takes the singular. Without points, a next
    // level above zero is named, and zero means there is nothing left to train. A negative count
    // reads as no points.
    const struct
    {
        int32_t points;
        int32_t next;
        const wchar_t* text;
    } cases[] = {{1, 0, L"Train 1 class skill."},
                 {3, 0, L"Train 3 class skills."},
                 {0, 0, L"Class skills maxed!"},
                 {0, 40, L"Next class skill trainable at level 40."},
                 {-2, 40, L"Next class skill trainable at level 40."}};
    for (const auto& c : cases)
    {
        ClassSkillPoints = c.points;
        NextClassSkillLevel = c.next;
        EXPECT_EQ(Refresh()["static_class_skill_point_text"], c.text) << c.points << " " << c.next;
    }
}

TEST_F(ClassTreeTest, ANewPlayerIsOfferedAFocusAndTheAdvertUnderLevelOneHundred)
{
    ClassSkillPoints = 1;
    std::map<std::string, std::wstring> last = Refresh();
    EXPECT_EQ(last["show_focus_train"], L"true");
    EXPECT_EQ(last["focus_button_enable"], L"true");
    EXPECT_EQ(last["show_class_available_alert"], L"true");
    EXPECT_EQ(last["show_big_class_ad"], L"true");
    EXPECT_EQ(last["show_full_class_tree"], L"false");
    // The image is named after the focus skill's id, which is -1 while none is trained.
    EXPECT_EQ(last["static_focus1_image"], L"UI/Images/SkillTree/-1.png");
    EXPECT_EQ(last["static_focus1_tooltip_text"], L"");
    // Without a focus or a class only the six common candidates exist, numbered from 0, so 5 is
    // the last one shown.
    EXPECT_EQ(last["show_trainable_adv5"], L"true");
    EXPECT_EQ(last["show_trainable_adv6"], L"false");
    PlayerCharacterLevel = 100;
    EXPECT_EQ(Refresh()["show_big_class_ad"], L"false");
}

TEST_F(ClassTreeTest, AFocusWithoutAClassOffersTheClassesOfThatFocus)
{
    skillLevels = {{28, 1}};
    std::map<std::string, std::wstring> last = Refresh();
    EXPECT_EQ(last["show_focus_train"], L"false");
    EXPECT_EQ(last["show_recon_class_train"], L"true");
    EXPECT_EQ(last["show_combat_class_train"], L"false");
    // The classes are offered even without points; only the button waits for them, and the fixture
    // starts with none.
    EXPECT_EQ(last["class_button_enable"], L"false");
    EXPECT_EQ(last["static_focus1_tooltip_text"], L"");
    ClassSkillPoints = 2;
    EXPECT_EQ(Refresh()["class_button_enable"], L"true");
}

TEST_F(ClassTreeTest, TheNextLevelsAreEnabledAndTintedAndTheirConnectorsLit)
{
    // Focus at level 2 and class at level 1, with no class skill points: the nodes are enabled by
    // the levels alone.
    skillLevels = {{27, 2}, {100, 1}};
    std::map<std::string, std::wstring> last = Refresh();
    EXPECT_EQ(last["show_full_class_tree"], L"true");
    EXPECT_EQ(last["focus3_enable"], L"true");
    // Level 2 is already trained, so only the level right after it can be trained.
    EXPECT_EQ(last["focus2_enable"], L"false");
    EXPECT_EQ(last["class2_enable"], L"true");
    EXPECT_EQ(last["sub1_enable"], L"true");
    EXPECT_EQ(last["sub2_enable"], L"false");
    // Three tints tell the states apart: FF246677 for a trained level, AAFFFFFF for the next one
    // that can be trained, and 77888888, in the last check, for one still blocked. The images
    // follow the same states, with "glow" for trained, the plain name for trainable and a closing
    // "d" for out of reach.
    EXPECT_EQ(last["static_focus2_background_color"], L"FF246677");
    EXPECT_EQ(last["static_focus3_background_color"], L"AAFFFFFF");
    EXPECT_EQ(last["static_class2_background_color"], L"AAFFFFFF");
    for (const char* lit : {"RowOne1", "ColOne1", "RowOne2", "ColOne2", "RowTwo1", "ColTwo1"})
        EXPECT_EQ(last[std::string("static_focus2_") + lit + "_color"], L"6048BBFF") << lit;
    for (const char* dim : {"ColOne3", "RowTwo2", "ColTwo2", "ColTwo3", "ColThree1"})
        EXPECT_EQ(last[std::string("static_focus2_") + dim + "_color"], L"60888888") << dim;
    EXPECT_EQ(last["static_focus2_image"], L"UI/Images/SkillTree/combat2glow.png");
    EXPECT_EQ(last["static_focus3_image"], L"UI/Images/SkillTree/combat3.png");
    EXPECT_EQ(last["static_class2_image"], L"UI/Images/SkillTree/zerker2.png");
    EXPECT_EQ(last["static_class3_image"], L"UI/Images/SkillTree/zerker3d.png");
    EXPECT_EQ(last["static_sub1_numtrained_text"], L"0/3");

    skillLevels = {{27, 1}, {100, 1}}; // the class waits for the focus
    EXPECT_EQ(Refresh()["static_class2_background_color"], L"77888888");
}

TEST_F(ClassTreeTest, AnAdvancedSlotOpensAtSubSkillLevelThreeAndShowsItsSkillOnceChosen)
{
    skillLevels = {{27, 3}, {100, 3}, {107, 3}};
    std::map<std::string, std::wstring> last = Refresh();
    EXPECT_EQ(last["adv1_enable"], L"true");
    EXPECT_EQ(last["static_adv1_image"], L"UI/Images/SkillTree/add_skill.png");
    // Slot 2 stays shut because its own sub-skill has no level; sub-skill 1 at level 3 opens slot
    // 1 alone.
    EXPECT_EQ(last["static_adv2_image"], L"UI/Images/SkillTree/add_skilld.png");
    EXPECT_EQ(last["static_adv1_background_color"], L"AAFFFFFF");
    // The number here is a candidate's index from 0, not a slot: index 1 is skill 164, while
    // `adv1_enable` speaks of the first slot.
    EXPECT_EQ(last["show_trainable_adv1"], L"true");

    // Training 164 fills slot 1, the only open one, although 162 comes before it among the
    // candidates, because untrained candidates are passed over.
    skillLevels[164] = 1;
    last = Refresh();
    EXPECT_EQ(last["adv1_enable"], L"false");
    EXPECT_EQ(last["static_adv1_image"], L"UI/Images/SkillTree/164glow.png");
    EXPECT_EQ(last["static_adv1_background_color"], L"FF246677");
    EXPECT_EQ(last["show_trainable_adv1"], L"false"); // 164 is the second candidate
    EXPECT_EQ(last["static_sub1_numtrained_text"], L"3/3");
    EXPECT_EQ(last["static_focus2_ColThree1_color"], L"6048BBFF");
}

TEST_F(ClassTreeTest, AZenSkillHidesItsTrainButtonAtItsTopLevel)
{
    // Level 50 is the top: at 49 one more level can be trained, at 50 the button goes while the
    // node itself stays enabled.
    for (const int16_t level : {49, 50})
    {
        skillLevels = {{27, 3}, {100, 3}, {174, level}, {178, level}};
        std::map<std::string, std::wstring> last = Refresh();
        EXPECT_EQ(last["static_focusZen_enable"], L"true");
        EXPECT_EQ(last["static_focusZen_showTrain"], level < 50 ? L"true" : L"false");
        EXPECT_EQ(last["static_classZen_showTrain"], level < 50 ? L"true" : L"false");
        // The skill set lacks the zen skills: its maximum level is 0, and the fraction reads 0.
        EXPECT_EQ(last["static_focusZen_fraction"], L"0.000000");
    }
}

TEST_F(ClassTreeTest, TheTabsInitialisationForgetsTheSearchWithoutRebuildingTheTable)
{
    // Set directly, as going through the search slot would filter and rebuild the table.
    manager.searchText = L"LAS";
    values.Clear();
    ASSERT_TRUE(driver.Fire("OnInitClassSkill"));
    EXPECT_TRUE(manager.searchText.empty());
    // The name is among the values RefreshAll sends, so its absence shows that the sheet was not
    // refreshed.
    EXPECT_TRUE(values.Values("static_name_text").empty());
}

} // namespace
