// The character sheet as the server messages see it: skills, skill points, class skills, ownership slots and
// the skill point debt.
#pragma once

#include "services/logic_manager.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace managers
{

// One kind of ownership slot: how many the player may have and how many are in use.
struct OwnershipSlot
{
    int32_t maximum = 0;
    int32_t inUse = 0;
};

// The kinds in the order the server sends them.
enum OwnershipSlotKind : size_t
{
    kCombatSlaveSlots,
    kTradeSlaveSlots,
    kWildSlaveSlots,
    kBaseSlots,
    kAccountBaseSlots,
    kPermaDroneSlots,
    kShipSlots,
    kOwnershipSlotKinds
};

class CharManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "CharManager";

    // The manager when the logic manager holds one under kName; else null.
    static CharManager* Find() { return LogicManager::Find<CharManager>(kName); }

    // Shows every part of the sheet again (after the server's greeting).
    virtual void RefreshAll() = 0;
    // Shows the player's kills, level, death debt and Space Points (the game status's values).
    virtual void SetKills() = 0;
    // Rebuild the skills table and the class skill tree from the player's skill levels and the class-skill
    // values of the game status.
    virtual void SetSkills() = 0;
    virtual void RefreshClassSkills() = 0;
    // Shows the game status's free skill points.
    virtual void SetSkillPoints() = 0;
    // Shows ownershipSlots, which the caller filled.
    virtual void SetOwnershipSlots() = 0;
    // The debt (negative: a credit) with its texts.
    virtual void SetSkillPointDebt(int32_t debt) = 0;

    std::array<OwnershipSlot, kOwnershipSlotKinds> ownershipSlots{};
};

} // namespace managers
