/*
 * Turns the payloads of station pages into plain structs without touching any manager, so the
 * callers decide what to do with the result. The construction status reader differs in that it
 * also edits the project map it is given. Lists are built entry by entry, and a count of 0 or less
 * gives an empty one. Fields follow each other without markers, so a read that is left out or
 * added shifts everything after it. The construction status and bulletin board readers can return
 * early and leave bytes unread.
 */
#include "messages/station/station_page_payloads.h"

#include "net/bufio.h"

#include <iostream>

namespace
{
// The colony status's first field, which the client does not use.
constexpr uint32_t kSkippedColonyField = 4;
constexpr uint8_t kFirstTowFlag = 0x1;
constexpr uint8_t kSecondTowFlag = 0x2;
} // namespace

BlueprintInfo ReadBlueprintPayload(BufIn& in)
{
    BlueprintInfo read;
    read.id = in.ReadInt16();
    read.productType = in.ReadInt16();
    read.name = in.ReadString();
    read.metal = in.ReadInt64();
    read.tech = in.ReadInt16();
    read.manhours = in.ReadInt64();
    read.maxWorkforce = in.ReadInt32();
    read.initialCost = in.ReadInt64();
    read.usesLeft = in.ReadInt32();
    // The tier is an optional last byte, and a payload that ends before it gets 8.
    read.qualityTier = in.Remaining() > 0 ? in.ReadUInt8() : 8;
    return read;
}

ConstructionInfo ReadConstructionPayload(BufIn& in)
{
    ConstructionInfo read;
    read.id = in.ReadInt16();
    read.name = in.ReadString();
    read.paused = in.ReadUInt8();
    read.progress = in.ReadDouble();
    read.number = in.ReadInt32();
    return read;
}

// Applies one status to the matching project and reports through outcome how far it got. The map
// belongs to the caller, and a finished project is erased from it here.
ConstructionStatusResult ReadConstructionStatusPayload(BufIn& in, std::map<int32_t, ConstructionInfo>& projects)
{
    ConstructionStatusResult result;
    result.id = in.ReadInt16();
    const auto found = projects.find(result.id);
    // For an unknown id the result keeps its default outcome, and everything after the id stays
    // unread.
    if (found == projects.end())
        return result;
    const uint8_t done = in.ReadUInt8();
    ConstructionInfo& project = found->second;
    result.outcome = ConstructionStatusResult::kNameless;
    // A project without a name is left unchanged. The done flag has been consumed by now, but the
    // paused flag and the progress have not.
    if (project.name.empty())
        return result;
    const uint8_t paused = in.ReadUInt8();
    const double progress = in.ReadDouble();
    // Both values were read into locals first, so a payload that ends between them does not leave
    // the project half updated.
    project.paused = paused;
    project.progress = progress;
    result.outcome = ConstructionStatusResult::kUpdated;
    // Either sign of completion is enough. The progress must be exactly 1.0, so 0.999 with a done
    // flag of 0 keeps the project. The project reference is invalid after the erase and must not
    // be used from there on.
    if (done != 0 || progress == 1.0)
    {
        projects.erase(found);
        result.outcome = ConstructionStatusResult::kRemoved;
    }
    return result;
}

ColonyStatus ReadColonyStatusPayload(BufIn& in, bool withItemTypes)
{
    ColonyStatus status;
    in.Skip(kSkippedColonyField);
    status.planetId = in.ReadUInt32();
    status.populationChange = in.ReadInt32();
    status.suitability = in.ReadDouble();
    status.foodFactor = in.ReadDouble();
    status.age = in.ReadInt32();
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        ColonyDemandInfo entry;
        entry.index = static_cast<int16_t>(i);
        entry.name = in.ReadString();
        entry.amount = in.ReadDouble();
        entry.price = in.ReadInt64();
        entry.count = in.ReadInt32();
        // The caller must know whether the entries carry a type. A wrong choice misplaces the
        // following reads by two bytes per entry.
        if (withItemTypes)
            entry.itemType = in.ReadInt16();
        // The two names are matched exactly, including case. If one occurs twice, the later
        // entry's amount stands.
        if (entry.name == "Peasants")
            status.peasants = entry.amount;
        if (entry.name == "Rations")
            status.rations = static_cast<int32_t>(entry.amount);
        status.entries.push_back(std::move(entry));
    }
    // The size test comes first, so a payload without this last flag gives false and does not fail
    // as too short.
    status.trading = in.Remaining() > 0 && in.ReadUInt8() != 0;
    return status;
}

BulletinBoard ReadBulletinBoardPayload(BufIn& in, int32_t dockedBaseId)
{
    BulletinBoard board;
    board.target = in.ReadInt32();
    // A target of 0 or below is any station's.
    board.forDockedStation = board.target <= 0 || board.target == dockedBaseId;
    // When docked at base 12, targets 0, -1 and 12 are read on, while target 15 returns here with
    // its bulletins unread.
    if (!board.forDockedStation)
        return board;
    board.count = in.ReadInt16();
    for (int16_t i = 0; i < board.count; ++i)
    {
        Bulletin bulletin;
        bulletin.number = in.ReadInt32();
        bulletin.firstText = in.ReadString();
        bulletin.secondNumber = in.ReadInt32();
        bulletin.secondText = in.ReadString();
        board.bulletins.push_back(std::move(bulletin));
    }
    return board;
}

std::vector<TopPlayer> ReadTopPlayers(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    std::vector<TopPlayer> read;
    for (int16_t i = 0; i < count; ++i)
    {
        TopPlayer player;
        player.level = in.ReadInt16();
        player.firstText = in.ReadString();
        player.secondText = in.ReadString();
        read.push_back(std::move(player));
    }
    return read;
}

std::vector<TopTeam> ReadTopTeams(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    std::vector<TopTeam> read;
    for (int16_t i = 0; i < count; ++i)
    {
        TopTeam team;
        team.name = in.ReadString();
        team.influence.number = in.ReadInt32();
        const int16_t n = in.ReadInt16();
        // With 11 or more values the first one is left out. For n = 11, k = 0 gives slot -1 and is
        // not stored, and k = 1 fills slot 0. For n = 10, k = 0 fills slot 0.
        const int32_t skipped = n >= 11 ? 1 : 0;
        for (int32_t k = 0; k < n; ++k)
        {
            const uint16_t value = in.ReadUInt16();
            const int32_t slot = k - skipped;
            // The value was read before this test, so surplus values are consumed but not stored.
            // Slots that receive no value keep their initial content.
            if (slot >= 0 && static_cast<size_t>(slot) < TeamInfluence::kCategories)
                team.influence.values[static_cast<size_t>(slot)] = value;
        }
        read.push_back(std::move(team));
    }
    return read;
}

std::vector<TopSquad> ReadTopSquads(BufIn& in)
{
    const int16_t count = in.ReadInt16();
    std::vector<TopSquad> read;
    for (int16_t i = 0; i < count; ++i)
    {
        TopSquad squad;
        squad.value = in.ReadInt16();
        squad.name = in.ReadString();
        const int16_t members = in.ReadInt16();
        for (int16_t k = 0; k < members; ++k)
            squad.members.push_back(in.ReadString());
        read.push_back(std::move(squad));
    }
    return read;
}

std::vector<TowableShip> ReadTowableShips(BufIn& in, const std::function<void()>& countRead)
{
    const int32_t count = in.ReadInt32();
    // The callback runs once the count has been read and before any entry, so it also runs for an
    // empty list or when a later entry fails. It must hold a callable.
    countRead();
    std::vector<TowableShip> read;
    // These carry the flags from one entry to the next. A list whose sole entry has the old ending
    // therefore gets true and false.
    bool first = true;
    bool second = false;
    for (int32_t i = 0; i < count; ++i)
    {
        TowableShip ship;
        ship.shipId = in.ReadInt32();
        ship.firstText = in.ReadString();
        ship.secondText = in.ReadString();
        // Older servers end the list with 8 bytes where the last entry's flags would be; the entry keeps the
        // flags before it.
        if (i == count - 1 && in.Remaining() == kOldTowableTailBytes)
        {
            in.Skip(kOldTowableTailBytes);
            std::cerr << "old SCMtowableships message sent.";
        }
        else
        {
            // Flags of 0x2 give false and true, and 0x3 sets both. If the next entry is the last
            // and has the old ending, it takes over the same pair.
            const uint8_t flags = in.ReadUInt8();
            first = (flags & kFirstTowFlag) != 0;
            second = (flags & kSecondTowFlag) != 0;
        }
        ship.firstFlag = first;
        ship.secondFlag = second;
        read.push_back(std::move(ship));
    }
    return read;
}
