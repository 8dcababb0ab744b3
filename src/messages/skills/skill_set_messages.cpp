/*
 * Files the server's skill set under the current game host, and passes the skill point debt on to
 * the character window if there is one.
 */
#include "messages/skills/skill_set_messages.h"

#include "core/config.h"
#include "managers/char_manager.h"
#include "model/items/skill_sets.h"

namespace
{
// The settings' game host names the server's set.
std::string CurrentHostName()
{
    const Config* config = GetConfig();
    // Without a configuration the default host serves as the key.
    return config != nullptr ? config->Settings().host : std::string(kDefaultGameHost);
}
} // namespace

SCMSendSkills::SCMSendSkills(BufIn& in)
{
    SkillSet set = ReadSkillSet(in);
    // An oversized set is dropped, leaving the host's earlier one in place.
    if (set.count > kMaxSkillSetCount)
        return;
    SkillSets[CurrentHostName()] = std::move(set);
}

void SCMSkillPointDebt::Action()
{
    if (managers::CharManager* character = managers::CharManager::Find())
        character->SetSkillPointDebt(debt_);
}
