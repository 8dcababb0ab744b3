/*
 * Reads the ship's statistics and buffs into maps and, in Action(), hands them to the ship info
 * window, with buffs going to the tweak window as well. Windows are looked up when the action
 * runs, and a missing one is skipped. Repeated keys are settled while reading, by emplace or by
 * assignment.
 */
#include "messages/ship/ship_stats_messages.h"

#include "core/process_values.h"
#include "managers/tweak_manager.h"

namespace
{
// Count entries of id and value; the first value of an id stays.
managers::ShipStatMap ReadStatMap(BufIn& in)
{
    managers::ShipStatMap stats;
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = in.ReadInt32();
        // emplace leaves an existing entry alone: id 7 sent with 1.5 and then 2.0 keeps 1.5. The
        // second value is still read, so the next entry starts at the right place.
        stats.emplace(id, in.ReadFloat());
    }
    return stats;
}
} // namespace

// Members are initialised in the order the class declares them, which must stay the payload's
// order: both fractions, then the map.
SCMSendShipStats::SCMSendShipStats(BufIn& in)
    : augmenterTweaking(in.ReadDouble()), neuroTweaking(in.ReadDouble()), stats(ReadStatMap(in))
{
}

void SCMSendShipStats::Action()
{
    if (managers::ShipInfoManager* info = managers::ShipInfoManager::Find())
        info->SetShipStats(stats, augmenterTweaking, neuroTweaking);
}

SCMSendBuffs::SCMSendBuffs(BufIn& in)
{
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t id = in.ReadUInt8();
        managers::BuffEntry buff;
        buff.value = in.ReadFloat();
        buff.flag = in.ReadUInt8();
        const int32_t duration = in.ReadInt32();
        // Turns a duration into a point on the game clock: 2000 received at 5000 expires at 7000.
        // The time counts from reading, not from Action().
        buff.expiry = duration > 0 ? GameClock + duration : managers::BuffEntry::kNeverExpires;
        buffs[id] = buff;
    }
}

void SCMSendBuffs::Action()
{
    if (managers::ShipInfoManager* info = managers::ShipInfoManager::Find())
        info->SetBuffs(buffs);
    if (managers::TweakManager* tweaks = managers::TweakManager::Find())
    {
        // The tweak window gets its own collection built from the map, set before the refresh that
        // follows.
        tweaks->SetTweaks({buffs.begin(), buffs.end()});
        tweaks->RefreshTweaks();
    }
}

SCMSendBuffedStats::SCMSendBuffedStats(BufIn& in) : stats(ReadStatMap(in))
{
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        std::string name = in.ReadString();
        std::vector<double> values;
        const int32_t valueCount = in.ReadInt32();
        // The values arrive as 32-bit floats and are widened to double here.
        for (int32_t v = 0; v < valueCount; ++v)
            values.push_back(in.ReadFloat());
        // The list is read in full even when its name is already present and emplace drops it.
        lists.emplace(std::move(name), std::move(values));
    }
}

void SCMSendBuffedStats::Action()
{
    managers::ShipInfoManager* info = managers::ShipInfoManager::Find();
    if (info == nullptr)
        return;
    info->SetBuffedStats(stats);
    info->SetBuffedStatLists(lists);
}
