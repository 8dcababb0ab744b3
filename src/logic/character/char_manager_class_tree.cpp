// The character sheet's class skill tree page: every refresh starts from the reset values and computes the
// nodes' flags, texts, images and colours from the skill levels and the class skill points.
#include "core/config.h"
#include "game/class_skills.h"
#include "game/game_status.h"
#include "logic/character/char_manager.h"
#include "logic/character/character_host.h"
#include "model/items/skill_sets.h"

#include <cstdio>
#include <string>

namespace
{

using namespace class_skills;

// kUntrained and kDimConnector are the values a reset gives nodes and connectors. The update steps
// then overwrite them only where something is trained or can be trained next.
constexpr const char* kUntrained = "77888888";
constexpr const char* kTrainableNext = "AAFFFFFF";
constexpr const char* kTrained = "FF246677";
constexpr const char* kDimConnector = "60888888";
constexpr const char* kLitConnector = "6048BBFF";
constexpr const char* kAddSkill = "UI/Images/SkillTree/add_skill.png";
constexpr const char* kAddSkillDisabled = "UI/Images/SkillTree/add_skilld.png";

// The middle parts of the connectors' value names. The reset walks this list, so a connector lit
// in UpdateClassSkillTints must also stand here, or it would stay lit after its level is gone.
const char* const kConnectors[] = {"RowOne1", "RowOne2", "ColOne1", "ColOne2", "ColOne3", "RowTwo1", "RowTwo2",
                                   "ColTwo1", "ColTwo2", "ColTwo3", "ColThree1", "ColThree2", "ColThree3"};

std::string Connector(const char* name)
{
    // "RowOne1" becomes "static_focus2_RowOne1_color"; the "focus2" part is the same for the whole
    // list, whichever node a connector leads to.
    return std::string("static_focus2_") + name + "_color";
}

// Where the player stands in the tree, read once per step.
struct Tree
{
    // A focus or class of -1 counts as level 0 without a lookup, so no level is asked for under an
    // id that names no skill.
    Tree()
        : focus(GetFocusSkill()), cls(GetClassSkill()),
          focusLevel(focus == -1 ? 0 : SkillLevelRef(focus)), classLevel(cls == -1 ? 0 : SkillLevelRef(cls)),
          sub{GetSubSkill(1), GetSubSkill(2), GetSubSkill(3)},
          subLevel{GetSubLevel(1), GetSubLevel(2), GetSubLevel(3)},
          adv{GetAdvancedSkill(1), GetAdvancedSkill(2), GetAdvancedSkill(3)}
    {
    }
    // Both the choice and at least one level in it are needed; a chosen skill at level 0 does not
    // count.
    bool HasFocusAndClass() const { return focus != -1 && focusLevel >= 1 && cls != -1 && classLevel >= 1; }

    // Members are initialised in the order declared here, and the two levels are computed from
    // these ids, so the ids must stay in front.
    int16_t focus, cls;
    int32_t focusLevel, classLevel;
    int16_t sub[3];
    int32_t subLevel[3];
    int16_t adv[3];
};

std::string Node(const char* node, int32_t number, const char* part)
{
    // Node("focus", 2, "image") gives "static_focus2_image". The numbers start at 1, so loops over
    // the zero-based arrays pass k + 1.
    return std::string("static_") + node + std::to_string(number) + "_" + part;
}

std::string Zen(const char* zen, const char* part)
{
    return std::string("static_") + zen + "_" + part;
}

} // namespace

void CharManager::RefreshClassSkills()
{
    // The reset has to run first, because the later steps mostly emit only what differs from it.
    // Called without it, they would leave old colours and flags standing after a skill is lost.
    BuildClassSkillTree();
    UpdateClassSkillFlags();
    UpdateClassSkillTexts();
    UpdateClassSkillButtons();
    UpdateClassSkillTints();
    UpdateTrainableAdvancedSkills();
}

void CharManager::OnInitClassSkill()
{
    // The tree is redrawn first; the emptied search takes effect in the table at the next
    // SetSkills.
    RefreshClassSkills();
    searchText.clear();
}

void CharManager::BuildClassSkillTree()
{
    // The starting state is a player without a focus: the focus can be trained, and the class
    // choices and the full tree are hidden.
    kit_.EmitFlag("show_focus_train", true);
    for (const char* flag : {"focus_button_enable", "show_combat_class_train", "show_recon_class_train",
                             "show_support_class_train", "show_fleet_class_train", "class_button_enable",
                             "show_full_class_tree"})
        kit_.EmitFlag(flag, false);
    // Each node: its enable flag (the first level of focus and class has none), its texts, its counter and its
    // background.
    const auto resetNode = [this](const char* node, int32_t number, bool enable, bool counter, bool background)
    {
        // The nodes' enable flags carry no "static_" prefix, as in "focus2_enable", so the name is
        // not built with Node here.
        if (enable)
            kit_.EmitFlag(std::string(node) + std::to_string(number) + "_enable", false);
        for (const char* part : {"tooltip_text", "tooltip_body_text", "image"})
            Emit(Node(node, number, part), "");
        if (counter)
            Emit(Node(node, number, "numtrained_text"), "0/3");
        if (background)
            Emit(Node(node, number, "background_color"), kUntrained);
    };
    // The condition level > 1 leaves the first focus and class nodes without an enable flag and a
    // background value, while their texts and images are still emptied.
    for (const char* node : {"focus", "class"})
        for (int32_t level = 1; level <= 3; ++level)
            resetNode(node, level, level > 1, false, level > 1);
    for (int32_t n = 1; n <= 3; ++n)
        resetNode("sub", n, true, true, true);
    // Advanced nodes have no "0/3" counter, unlike the sub nodes above.
    for (int32_t n = 1; n <= 3; ++n)
        resetNode("adv", n, true, false, true);
    for (const char* connector : kConnectors)
        Emit(Connector(connector), kDimConnector);
    Emit("static_class_skill_point_text", "");
    for (const char* zen : {"focusZen", "classZen"})
    {
        Emit(Zen(zen, "text"), "");
        Emit(Zen(zen, "fraction"), "");
        kit_.EmitFlag(Zen(zen, "enable"), false);
        kit_.EmitFlag(Zen(zen, "showTrain"), true);
    }
    kit_.EmitFlag("show_big_class_ad", false);
    kit_.EmitFlag("show_class_available_alert", false);
}

void CharManager::UpdateClassSkillFlags()
{
    const Tree tree;
    // Points to spend enable the focus button and the alert whatever is trained. The large notice
    // also needs a level below 100 and no trained focus.
    if (ClassSkillPoints > 0)
    {
        kit_.EmitFlag("focus_button_enable", true);
        kit_.EmitFlag("show_class_available_alert", true);
        if (PlayerCharacterLevel < 100.0 && (tree.focus == -1 || tree.focusLevel < 1))
            kit_.EmitFlag("show_big_class_ad", true);
    }
    const bool focus = tree.focus != -1 && tree.focusLevel > 0;
    const bool cls = tree.cls != -1 && tree.classLevel > 0;
    // The stage between the two choices: the focus is trained and the class is not, so the class
    // choices replace the focus choice.
    if (focus && !cls)
    {
        kit_.EmitFlag("show_focus_train", false);
        // The order matters: the first skill with a level wins and the loop stops, so one set of
        // class choices is shown at most. With levels in both 29 and 28, only the support flag is
        // raised.
        const struct
        {
            int16_t skill;
            const char* flag;
        } choices[] = {{27, "show_combat_class_train"},
                       {29, "show_support_class_train"},
                       {28, "show_recon_class_train"},
                       {99, "show_fleet_class_train"}};
        for (const auto& choice : choices)
            if (SkillLevelRef(choice.skill) > 0)
            {
                kit_.EmitFlag(choice.flag, true);
                break;
            }
        if (ClassSkillPoints > 0)
            kit_.EmitFlag("class_button_enable", true);
    }
    // Without both a focus and a class, the flags below keep their reset values and the full tree
    // stays hidden.
    if (!focus || !cls)
        return;
    kit_.EmitFlag("show_focus_train", false);
    kit_.EmitFlag("show_full_class_tree", true);
    // A node is enabled only while the level just below it is the current one: at focus level 1
    // that is focus2, at level 2 it is focus3, and at level 3 neither.
    kit_.EmitFlag("focus2_enable", tree.focusLevel == 1);
    kit_.EmitFlag("focus3_enable", tree.focusLevel == 2);
    kit_.EmitFlag("class2_enable", tree.classLevel == 1);
    kit_.EmitFlag("class3_enable", tree.classLevel == 2);
    // Each class level opens one more sub node: at class level 2, sub1 and sub2 are enabled and
    // sub3 is not.
    for (int32_t n = 1; n <= 3; ++n)
        kit_.EmitFlag("sub" + std::to_string(n) + "_enable", tree.classLevel >= n);
    // An advanced slot opens once the sub skill of the same number has reached 3, and closes again
    // when an advanced skill fills it.
    for (int32_t k = 0; k < 3; ++k)
        kit_.EmitFlag("adv" + std::to_string(k + 1) + "_enable",
                      tree.sub[k] != -1 && tree.subLevel[k] >= 3 && tree.adv[k] == -1);
    // The Zen nodes open at level 3 of their focus or class, and their training control is shown
    // while the Zen level is below 50.
    kit_.EmitFlag("static_focusZen_enable", tree.focusLevel > 2);
    kit_.EmitFlag("static_focusZen_showTrain", GetFocusZenLevel() < 50);
    kit_.EmitFlag("static_classZen_enable", tree.classLevel > 2);
    kit_.EmitFlag("static_classZen_showTrain", GetClassZenLevel() < 50);
}

void CharManager::UpdateClassSkillTexts()
{
    const std::string points = std::to_string(ClassSkillPoints);
    // One point reads "Train 1 class skill." and two read "Train 2 class skills." Without points,
    // a next level of 0 means that no further one is to come.
    if (ClassSkillPoints > 0)
        Emit("static_class_skill_point_text",
             "Train " + points + " class skill" + (ClassSkillPoints == 1 ? "." : "s."));
    else if (NextClassSkillLevel == 0)
        Emit("static_class_skill_point_text", "Class skills maxed!");
    else
        Emit("static_class_skill_point_text",
             "Next class skill trainable at level " + std::to_string(NextClassSkillLevel) + ".");

    const Tree tree;
    // The line about points is shown at any stage; the tooltips below need both skills and
    // otherwise stay as the reset left them.
    if (!tree.HasFocusAndClass())
        return;
    const std::string set = SkillSetName();
    // The three nodes of a focus or class are levels of one skill, so they share its name and
    // differ in the number and the level's own text.
    const auto levels = [&](const char* node, int16_t skill)
    {
        for (int32_t level = 1; level <= 3; ++level)
        {
            Emit(Node(node, level, "tooltip_text"), GetSkillName(set, skill) + " " + std::to_string(level));
            Emit(Node(node, level, "tooltip_body_text"), GetSkillLevelText(set, skill, level));
        }
    };
    levels("focus", tree.focus);
    levels("class", tree.cls);
    for (int32_t n = 1; n <= 3; ++n)
    {
        const int16_t sub = tree.sub[n - 1];
        Emit(Node("sub", n, "tooltip_text"), GetSkillName(set, sub));
        Emit(Node("sub", n, "tooltip_body_text"), GetSkillDescription(set, sub));
        Emit(Node("sub", n, "numtrained_text"), std::to_string(tree.subLevel[n - 1]) + "/3");
    }
    // Each advanced slot only after the one before it was filled.
    for (int32_t k = 0; k < 3 && tree.adv[k] > 0; ++k)
    {
        Emit(Node("adv", k + 1, "tooltip_text"), GetSkillName(set, tree.adv[k]));
        Emit(Node("adv", k + 1, "tooltip_body_text"), GetSkillDescription(set, tree.adv[k]));
    }
    const auto zen = [&](const char* name, int16_t skill, int32_t level)
    {
        // At level 10 of 50 the text ends in "10/50" and the fraction is 0.200000. An unknown or
        // zero maximum must not reach the division, so 0 gives a fraction of 0.
        const int32_t maximum = GetSkillMaxLevel(set, skill);
        Emit(Zen(name, "text"), GetSkillName(set, skill) + " - " + std::to_string(level) + "/" + std::to_string(maximum));
        Emit(Zen(name, "tooltip"), GetSkillDescription(set, skill));
        char fraction[64];
        std::snprintf(fraction, sizeof fraction, "%f",
                      maximum == 0 ? 0.0 : static_cast<double>(level) / static_cast<double>(maximum));
        Emit(Zen(name, "fraction"), fraction);
    };
    zen("focusZen", GetFocusZenSkill(), GetFocusZenLevel());
    zen("classZen", GetClassZenSkill(), GetClassZenLevel());
}

void CharManager::UpdateClassSkillButtons()
{
    const Tree tree;
    const int32_t fl = tree.focusLevel;
    const int32_t cl = tree.classLevel;
    // The disabled column follows the order of training: focus3 needs focus level 2, class2 needs
    // focus level 2, and class3 needs class level 2 with focus level 3. Sub node n needs class
    // level n.
    const struct
    {
        const char* value;
        int16_t skill;
        bool disabled;
        int32_t nodeLevel;
    } nodes[] = {
        {"static_focus1_image", tree.focus, false, 1},
        {"static_focus2_image", tree.focus, false, 2},
        {"static_focus3_image", tree.focus, fl < 2, 3},
        {"static_class1_image", tree.cls, false, 1},
        {"static_class2_image", tree.cls, fl < 2, 2},
        {"static_class3_image", tree.cls, tree.cls == -1 || cl < 2 || tree.focus == -1 || fl < 3, 3},
        {"static_sub1_image", tree.sub[0], cl < 1, 3},
        {"static_sub2_image", tree.sub[1], cl < 2, 3},
        {"static_sub3_image", tree.sub[2], cl < 3, 3},
    };
    for (const auto& node : nodes)
        Emit(node.value, ClassSkillImagePath(node.skill, node.disabled, node.nodeLevel));
    // There are three cases per slot: the image of the skill in it, the add image once the
    // matching sub skill is at 3, and the disabled add image before that.
    for (int32_t k = 0; k < 3; ++k)
    {
        const std::string value = Node("adv", k + 1, "image");
        if (tree.adv[k] > 0)
            Emit(value, ClassSkillImagePath(tree.adv[k], false, 1));
        else
            Emit(value, tree.sub[k] != -1 && tree.subLevel[k] >= 3 ? kAddSkill : kAddSkillDisabled);
    }
}

void CharManager::UpdateClassSkillTints()
{
    const Tree tree;
    const int32_t fl = tree.focusLevel;
    const int32_t cl = tree.classLevel;
    // At focus level 1 only focus2 is marked as next. At level 2 it turns trained and focus3 is
    // next, and from level 3 both are trained.
    if (fl == 1)
        Emit("static_focus2_background_color", kTrainableNext);
    if (fl >= 2)
    {
        Emit("static_focus2_background_color", kTrained);
        Emit("static_focus3_background_color", fl == 2 ? kTrainableNext : kTrained);
    }
    if (cl == 1 && fl > 1)
        Emit("static_class2_background_color", kTrainableNext);
    // At class level 2, class3 is marked as next only with focus level 3; with a lower focus it
    // keeps the untrained colour from the reset.
    if (cl >= 2)
    {
        Emit("static_class2_background_color", kTrained);
        if (cl >= 3)
            Emit("static_class3_background_color", kTrained);
        else if (fl > 2)
            Emit("static_class3_background_color", kTrainableNext);
    }
    // The full sub skill is tested first, so a node at 3 is shown as trained and not as next even
    // though its class level also holds.
    for (int32_t n = 1; n <= 3; ++n)
        if (tree.subLevel[n - 1] >= 3)
            Emit(Node("sub", n, "background_color"), kTrained);
        else if (cl >= n)
            Emit(Node("sub", n, "background_color"), kTrainableNext);
    for (int32_t k = 0; k < 3; ++k)
        if (tree.adv[k] > 0)
            Emit(Node("adv", k + 1, "background_color"), kTrained);
        else if (tree.subLevel[k] >= 3)
            Emit(Node("adv", k + 1, "background_color"), kTrainableNext);
    // Only lit connectors are emitted; the rest keep the dim colour of the reset. Focus level 2
    // with no class lights RowOne1, ColOne1, RowOne2 and ColOne2. The ColThree connectors depend
    // on the sub skills reaching 3.
    const struct
    {
        bool lit;
        const char* connector;
    } connectors[] = {
        {fl > 0, "RowOne1"}, {fl > 0, "ColOne1"}, {fl > 1, "RowOne2"}, {fl > 1, "ColOne2"},
        {fl > 2, "ColOne3"}, {cl > 0, "RowTwo1"}, {cl > 0, "ColTwo1"}, {cl > 1, "RowTwo2"},
        {cl > 1, "ColTwo2"}, {cl > 2, "ColTwo3"}, {tree.subLevel[0] > 2, "ColThree1"},
        {tree.subLevel[1] > 2, "ColThree2"}, {tree.subLevel[2] > 2, "ColThree3"},
    };
    for (const auto& c : connectors)
        if (c.lit)
            Emit(Connector(c.connector), kLitConnector);
}

void CharManager::UpdateTrainableAdvancedSkills()
{
    const Tree tree;
    const std::vector<int16_t> candidates = BuildAdvancedSkillCandidates();
    const std::string set = SkillSetName();
    // There are eleven slots, numbered from 0. With four candidates, slots 0 to 3 are filled and 4
    // to 10 are hidden; a candidate past the eleventh gets no slot.
    for (size_t k = 0; k < 11; ++k)
    {
        const std::string slot = "trainable_adv" + std::to_string(k);
        if (k >= candidates.size())
        {
            kit_.EmitFlag("show_" + slot, false);
            continue;
        }
        const int16_t skill = candidates[k];
        Emit("static_" + slot + "_tooltip_text", GetSkillName(set, skill));
        Emit("static_" + slot + "_tooltip_body_text", GetSkillDescription(set, skill));
        Emit("static_" + slot + "_image", ClassSkillImagePath(skill, false, 1));
        // A candidate already taken is hidden but keeps its slot, so the slot numbers stay equal
        // to the positions TrainAdvSkill looks up.
        kit_.EmitFlag("show_" + slot, skill != tree.adv[0] && skill != tree.adv[1] && skill != tree.adv[2]);
    }
}
