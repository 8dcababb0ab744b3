/*
 * Stores skill levels, points, slots and experience in the game's shared values and refreshes the
 * windows that show them. Most of the work happens while reading: values are stored first, then
 * the windows are told, since they are refreshed from what was stored. Experience alone waits for
 * Action(). A missing window is skipped, though the shared values are still updated.
 */
#include "messages/skills/skill_messages.h"

#include "game/game_status.h"
#include "game/player_experience.h"
#include "managers/char_manager.h"
#include "managers/skillz_manager.h"
#include "managers/team_manager.h"
#include "messages/message_hooks.h"
#include "net/server_globals.h"

#include <glog/logging.h>

#include <array>
#include <utility>

namespace
{
constexpr uint32_t kShipSlotsFeature = 0x8000;
} // namespace

SCMskill::SCMskill(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    for (int16_t entry = 0; entry < count; ++entry)
    {
        const int16_t skillId = in.ReadInt16();
        const int16_t level = in.ReadInt16();
        // Level 3 stores 3, while 0 or a negative level erases the skill. Erasing a skill the
        // player does not have changes nothing and is logged.
        if (level >= 1)
            SkillLevelRef(skillId) = level;
        else if (skillLevels.erase(skillId) == 0)
            LOG(WARNING) << "Invalid skill " << skillId << " in SCMskill";
    }
    // Tests the number of entries sent, not of skills changed: a lone removal starts the animation
    // too, a list of two does not.
    if (count == 1)
        if (managers::SkillzManager* skillz = managers::SkillzManager::Find())
            skillz->Start2Writhe();
    if (managers::CharManager* character = managers::CharManager::Find())
    {
        // Runs once after the loop, so the sheet sees all the new levels together.
        character->SetSkills();
        character->RefreshClassSkills();
    }
}

SCMteamskill::SCMteamskill(BufIn& in)
{
    managers::TeamManager* team = managers::TeamManager::Find();
    if (team == nullptr)
        return;
    const int16_t count = in.ReadInt16();
    for (int16_t entry = 0; entry < count; ++entry)
    {
        const int16_t index = in.ReadInt16();
        const int16_t level = in.ReadInt16();
        if (index < 0 || static_cast<size_t>(index) >= team->teamSkillLevels.size())
        {
            LOG(WARNING) << "Team skill index " << index << " out of range in SCMteamskill";
            // The level was already read above, so skipping a bad index leaves the reader at the
            // next entry.
            continue;
        }
        team->teamSkillLevels[static_cast<size_t>(index)] = level;
    }
    team->RefreshTeamPage();
}

SCMstationskill::SCMstationskill(BufIn& in)
{
    const int16_t skillId = in.ReadInt16();
    managers::StationSkillEntry entry;
    entry.offeredLevel = in.ReadInt16();
    entry.highestLevel = in.ReadInt16();
    entry.neededItemCount = in.ReadInt16();
    entry.neededItemName = in.ReadString();
    entry.cost = in.ReadInt64();
    // Looked up after the last read, so the payload is consumed whether or not the window exists.
    managers::SkillzManager* skillz = managers::SkillzManager::Find();
    if (skillz == nullptr)
        return;
    // Replaces an earlier offer for the same skill, and must come before the table update so that
    // the new entry is there to show.
    skillz->stationSkills[skillId] = std::move(entry);
    skillz->UpdateSkillzTable();
    // The detail view is set again just when it shows this skill; an offer for another skill
    // leaves it alone.
    if (skillId == skillz->shownSkillId)
        skillz->SetStationSkills(skillId);
}

SCMskillpoints::SCMskillpoints(BufIn& in)
{
    // Stored before the windows are told, and kept even when neither exists.
    PlayerSkillPoints = in.ReadInt32();
    if (managers::CharManager* character = managers::CharManager::Find())
        character->SetSkillPoints();
    if (managers::SkillzManager* skillz = managers::SkillzManager::Find())
    {
        skillz->UpdateSkillzTable();
        skillz->SetSkillPointText();
    }
}

SCMadvskillpoints::SCMadvskillpoints(BufIn& in)
{
    const int32_t points = in.ReadInt32();
    const int32_t nextLevel = in.ReadInt32();
    // Both numbers are read before either is stored, so a payload cut off after the first changes
    // neither.
    ClassSkillPoints = points;
    NextClassSkillLevel = nextLevel;
    if (managers::CharManager* character = managers::CharManager::Find())
        character->RefreshClassSkills();
}

SCMownershipslots::SCMownershipslots(BufIn& in)
{
    // Starts with default entries, so a kind the server does not send keeps its default instead of
    // an undefined value.
    std::array<managers::OwnershipSlot, managers::kOwnershipSlotKinds> slots{};
    // The count must match what the server sends, as the payload carries none: low features 0x8001
    // contain the bit and read the full array, 0x0001 stops at kShipSlots.
    const size_t sent = (ServerFeaturesLow & kShipSlotsFeature) != 0 ? slots.size() : managers::kShipSlots;
    for (size_t kind = 0; kind < sent; ++kind)
    {
        slots[kind].maximum = in.ReadInt32();
        slots[kind].inUse = in.ReadInt32();
    }
    if (managers::CharManager* character = managers::CharManager::Find())
    {
        character->ownershipSlots = slots;
        character->SetOwnershipSlots();
    }
}

// The initialisers follow the declaration order of the members, which has to match the payload.
SCMxpupdate::SCMxpupdate(BufIn& in)
    : progress_(in.ReadDouble()), level_(in.ReadDouble()), experienceToGo_(in.ReadInt32())
{
}

void SCMxpupdate::Action()
{
    // The display hook runs before the shared values change, so during the call
    // PlayerCharacterLevel still holds the previous level.
    if (const auto update = GetServerMessageHooks().updateLevelDisplay)
        update(experienceToGo_, progress_, level_);
    PlayerCharacterLevel = level_;
    PlayerExperienceToGo = experienceToGo_;
}
