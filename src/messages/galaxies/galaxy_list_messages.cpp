/*
 * Decodes the galaxy list and feeds it into the universe's queue of changes. The record and
 * context messages do their work in the constructor; only the end of the list acts in Action().
 * Until galaxyListComplete is set, each single record is answered with a new request at once and
 * each bulk message with one delayed request, which keeps the list coming. The end message queues
 * its clean-up behind the stored records and then sets the flag that stops the requests.
 */
#include "messages/galaxies/galaxy_list_messages.h"

#include "messages/galaxies/galaxy_record_fields.h"
#include "messages/message_hooks.h"
#include "messages/profiled_steps.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "game/universe/starmap_cache.h"
#include "game/universe/universe_changes.h"
#include "net/client_messages/flight_messages.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr const char* kBulkFlagText = "flag";

// The small readers below are shared by both record layouts. Each consumes its bytes in order, so
// the sequence of calls in a caller is the wire format and must not be rearranged.
void ReadMapPosition(BufIn& in, GalaxyRecord& record)
{
    record.name = in.ReadString();
    record.x = in.ReadDouble();
    record.y = in.ReadDouble();
}

void ReadFlagColours(BufIn& in, GalaxyRecord& record)
{
    for (int32_t& value : record.flagValues)
        value = in.ReadInt32();
}

// Bytes I, J and the danger factor; the record counts as refreshed from here.
void ReadMissionBytesAndDanger(BufIn& in, GalaxyRecord& record)
{
    record.missionPointer = in.ReadUInt8();
    record.missionComplete = in.ReadUInt8();
    record.danger = in.ReadDouble();
    record.complete = 1;
}

// AI, player, team, own: the galaxy list sends the team's count before the player's own.
void ReadStationCounts(BufIn& in, GalaxyRecord& record)
{
    record.aiStations = in.ReadUInt8();
    record.playerStations = in.ReadUInt8();
    record.teamStations = in.ReadUInt8();
    record.ownStations = in.ReadUInt8();
}

void ReadBytesEToH(BufIn& in, GalaxyRecord& record)
{
    record.onMap = in.ReadUInt8();
    record.byteAfterOnMap = in.ReadUInt8();
    record.crossLayer = in.ReadUInt8();
    record.regionId = in.ReadInt8();
}

std::unique_ptr<GalaxyRecord> ReadBulkRecord(BufIn& in)
{
    auto record = std::make_unique<GalaxyRecord>();
    record->id = in.ReadInt32();
    ReadMapPosition(in, *record);
    // Kept in a local because the protected byte lies between this flag and the details it
    // announces.
    const bool hasDetails = in.ReadUInt8() != 0;
    record->protectedFlag = in.ReadUInt8();
    // Without details the owner and flag fields keep the values a new GalaxyRecord starts with.
    if (hasDetails)
    {
        record->owningTeamId = in.ReadInt32();
        record->flagOverlayNumber = in.ReadInt32();
        // The compact form sends only whether there is an overlay text, not the text itself, so a
        // fixed name stands in for it.
        if (in.ReadUInt8() != 0)
            record->flagOverlayName = kBulkFlagText;
        ReadFlagColours(in, *record);
    }
    ReadMissionBytesAndDanger(in, *record);
    ReadStationCounts(in, *record);
    ReadBytesEToH(in, *record);
    // Here the links follow the counts and bytes E to H; in SCMgalmap they come before the counts.
    ReadGalaxyLinks(in, *record);
    ReadGalaxyRecordEnd(in, *record);
    return record;
}
} // namespace

SCMgalmap::SCMgalmap(BufIn& in)
{
    auto record = std::make_unique<GalaxyRecord>();
    record->id = in.ReadInt32();
    ReadMapPosition(in, *record);
    record->protectedFlag = in.ReadUInt8();
    record->owningTeamId = in.ReadInt32();
    record->flagOverlayNumber = in.ReadInt32();
    record->flagOverlayName = in.ReadString();
    ReadFlagColours(in, *record);
    ReadMissionBytesAndDanger(in, *record);
    ReadGalaxyLinks(in, *record);
    ReadStationCounts(in, *record);
    ReadBytesEToH(in, *record);
    const bool showOnMap = in.ReadUInt8() != 0;
    ReadGalaxyRecordEnd(in, *record);

    // The flag is tested when the message is decoded, so a record arriving after the end of the
    // list triggers no further request.
    if (!galaxyListComplete)
        CSMgetgalmap().Send();
    // Has to come before the store below, which moves the record away and leaves the pointer null.
    if (showOnMap && GetServerMessageHooks().showGalaxyOnMap != nullptr)
        GetServerMessageHooks().showGalaxyOnMap(record->name);
    StoreGalaxyMapRecord(std::move(record));
}

SCMBulkgalmap::SCMBulkgalmap(BufIn& in)
{
    // Each record is queued as soon as it is decoded. One leftover byte does not start another
    // record.
    while (in.Remaining() > 1)
        StoreGalaxyMapRecord(ReadBulkRecord(in));
    // Runs once per message, even when it held no record.
    RequestGalaxyMapAt(GameClock + BulkGalaxyMapDelayMs());
}

int64_t BulkGalaxyMapDelayMs()
{
    // The index is looked up on the first call only and kept for later ones.
    static const int32_t mapDelayType = LagKillerTypeIndex("delaymap");
    const double givenUp = LagKillerReduction(mapDelayType);
    // With nothing given up the pause is 1000 ms, with 0.25 it is 750 ms, and with 1.0 the lower
    // limit of 0.1 makes it 100 ms.
    return static_cast<int64_t>(std::max(1.0 - givenUp, 0.1) * 1000.0);
}

void RequestGalaxyMapAt(int64_t gameClockTime)
{
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool != nullptr && gameClockTime > GameClock)
    {
        // The task captures the time by value and posts itself again until the clock reaches it.
        // Nothing blocks meanwhile, and the completeness check below is made when the request
        // falls due, not when it was planned.
        pool->AddMainThreadTask([gameClockTime] { RequestGalaxyMapAt(gameClockTime); });
        return;
    }
    if (!galaxyListComplete)
        CSMgetgalmap().Send();
}

void SCMgalaxylistend::Action()
{
    ProfiledSteps steps("MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_galaxylistend->Action->");
    steps.Step("1");
    // Behind every change queued before it, so no stored record is erased or missing from the cache.
    PostUniverseChange(
        [](GalaxyMap& held)
        {
            EraseIncompleteGalaxies(held);
            return false;
        },
        []
        {
            ProfiledSteps followUp(
                "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_galaxylistend->Action->");
            followUp.Step("1.0");
            SaveStarmapCache();
            // From here on neither SCMgalmap nor a delayed request that is still waiting sends
            // CSMgetgalmap.
            galaxyListComplete = true;
            ApplyPendingAvoidNames();
            // Names the whole list did not bring name no galaxy.
            pendingAvoidNames.clear();
            // The refresh comes after the avoid names are applied, so the maps are redrawn with
            // them in place.
            if (GetUniverseHooks().refreshGalaxyMaps != nullptr)
                GetUniverseHooks().refreshGalaxyMaps();
            followUp.Step("1.1");
            if (GetUniverseHooks().galaxyChanged != nullptr)
                GetUniverseHooks().galaxyChanged();
            if (SpaceObject* ship = GetPlayerShip())
                ship->m_clipHeight = 0.0f;
        });
}

SCMgalcontext::SCMgalcontext(BufIn& in)
{
    // Read into locals one by one: reads placed directly in the argument list could run in any
    // order and mix up the flags.
    const int32_t galaxyId = in.ReadInt32();
    const uint8_t missionPointer = in.ReadUInt8();
    const uint8_t missionComplete = in.ReadUInt8();
    const uint8_t missionAvailable = in.ReadUInt8();
    ApplyGalaxyContext(galaxyId, missionPointer, missionComplete, missionAvailable);
}
