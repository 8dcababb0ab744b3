/*
 * Derives the player's place in the skill tree by scanning the fixed tables for trained skills,
 * keeping no state of its own. The focus and class getters share two look-ups, and the level
 * getters feed the ids found into SkillLevelRef. Advanced slots build on both: a sub-skill's level
 * opens a slot, and the candidate list fills it.
 */
#include "game/class_skills.h"

#include "game/game_status.h"

#include <algorithm>

namespace class_skills
{
namespace
{

bool Trained(int16_t skill)
{
    return SkillLevelRef(skill) > 0;
}

// If several are trained, the first in table order wins.
const Focus* TrainedFocus()
{
    for (const Focus& focus : kFocuses)
        if (Trained(focus.skill))
            return &focus;
    return nullptr;
}

const ClassRow* TrainedClass()
{
    for (const ClassRow& row : kClasses)
        if (Trained(row.skill))
            return &row;
    return nullptr;
}

} // namespace

int16_t GetFocusSkill()
{
    const Focus* focus = TrainedFocus();
    return focus != nullptr ? focus->skill : -1;
}

int16_t GetClassSkill()
{
    const ClassRow* row = TrainedClass();
    return row != nullptr ? row->skill : -1;
}

int16_t GetSubSkill(int32_t number)
{
    const ClassRow* row = TrainedClass();
    return row != nullptr && number >= 1 && number <= 3 ? row->sub[number - 1] : -1;
}

// The guard keeps -1 out of SkillLevelRef, which would add an entry for it.
int16_t GetSubLevel(int32_t number)
{
    const int16_t skill = GetSubSkill(number);
    return skill == -1 ? 0 : SkillLevelRef(skill);
}

int16_t GetFocusZenSkill()
{
    const Focus* focus = TrainedFocus();
    return focus != nullptr ? focus->zen : 0;
}

int16_t GetClassZenSkill()
{
    const ClassRow* row = TrainedClass();
    return row != nullptr ? row->zen : 0;
}

// Without a focus this reads the level of skill id 0.
int16_t GetFocusZenLevel()
{
    return SkillLevelRef(GetFocusZenSkill());
}

int16_t GetClassZenLevel()
{
    return SkillLevelRef(GetClassZenSkill());
}

// Order matters, since GetAdvancedSkill takes the first trained match; untrained candidates are
// listed too.
std::vector<int16_t> BuildAdvancedSkillCandidates()
{
    std::vector<int16_t> candidates(std::begin(kCommonAdvanced), std::end(kCommonAdvanced));
    for (const Focus& focus : kFocuses)
        if (Trained(focus.skill))
            candidates.push_back(focus.advanced);
    for (const ClassRow& row : kClasses)
        if (Trained(row.skill))
            candidates.insert(candidates.end(), std::begin(row.advanced), std::end(row.advanced));
    return candidates;
}

// Replays the slots from 1, because each choice depends on the earlier ones. With 162 and 164
// trained and slots 1 and 2 open, slot 1 gets 162 and slot 2 gets 164; with slot 1 closed, slot 2
// gets 162. Slots below 1 or above 3 give -1.
int16_t GetAdvancedSkill(int32_t slot)
{
    std::vector<int16_t> taken;
    for (int32_t number = 1; number <= slot; ++number)
    {
        const int16_t sub = GetSubSkill(number);
        if (sub == -1 || SkillLevelRef(sub) < 3)
        {
            if (number == slot)
                return -1;
            taken.push_back(-1);
            continue;
        }
        int16_t chosen = -1;
        for (const int16_t candidate : BuildAdvancedSkillCandidates())
            if (Trained(candidate) && std::find(taken.begin(), taken.end(), candidate) == taken.end())
            {
                chosen = candidate;
                break;
            }
        if (number == slot)
            return chosen;
        taken.push_back(chosen);
    }
    return -1;
}

std::string ClassSkillImagePath(int16_t skill, bool disabled, int32_t nodeLevel)
{
    // Disabled wins over glow. Skill 27 at level 2 gives "combat2glow.png" for node level 2 and
    // "combat3.png" for node level 3.
    const char* suffix = disabled ? "d" : (SkillLevelRef(skill) >= nodeLevel ? "glow" : "");
    std::string name = std::to_string(skill);
    for (const Focus& focus : kFocuses)
        if (focus.skill == skill)
            name = std::string(focus.image) + std::to_string(nodeLevel);
    for (const ClassRow& row : kClasses)
        if (row.skill == skill)
            name = std::string(row.image) + std::to_string(nodeLevel);
    return "UI/Images/SkillTree/" + name + suffix + ".png";
}

} // namespace class_skills
