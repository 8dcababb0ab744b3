/*
 * Routes the messages of a docked station to whoever owns the data. Most constructors find a
 * window manager and either let it read the payload itself or pass it the values they have read.
 * The ship-gone message instead waits for Action and changes the docked base, and the goods record
 * goes into the shared GoodsRecordStore. When a manager is absent, its part of the work is left
 * out.
 */
#include "messages/station/station_messages.h"

#include "managers/bulletin_board_manager.h"
#include "managers/colony_manager.h"
#include "managers/construction_manager.h"
#include "managers/control_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/goods_record_manager.h"
#include "managers/ships_manager.h"
#include "managers/trade_prop_manager.h"
#include "game/game_status.h"
#include "game/goods_records.h"
#include "model/objects/space_base.h"

#include <glog/logging.h>

#include <string>

namespace
{
// The construction messages' first field, which the client does not use.
constexpr uint32_t kSkippedConstructionField = 4;

// Passes over the unused field (it must be there), then lets the construction tab read the rest.
void ReadConstructionPayload(BufIn& in, void (managers::ConstructionManager::*read)(BufIn&))
{
    in.Skip(kSkippedConstructionField);
    // The caller picks the member function, so the three construction messages share the skip and
    // the manager lookup and differ only in the reader they name.
    if (managers::ConstructionManager* construction = managers::ConstructionManager::Find())
        (construction->*read)(in);
}
} // namespace

void SCMdockedshipgone::Action()
{
    LOG(INFO) << "SCMdockedshipgone for " << shipId << ".";
    SpaceBase* base = GetDockedBase();
    // When no base is docked, nothing changes, not even the player's ship id.
    if (base == nullptr)
    {
        LOG(WARNING) << "SCMdockedshipgone when not docked.";
        return;
    }
    base->RemoveDockedShip(shipId);
    // If the ship that left is the player's own, its id is reset to 0 so that it no longer names a
    // ship that is gone.
    if (shipId == playerShipId)
        SetPlayerShipId(0);
    // This runs last, when the base's list and the player's ship id have both been brought up to
    // date.
    if (managers::ShipsManager* ships = managers::ShipsManager::Find())
        ships->MatchBaseShips();
}

SCMbasestatus::SCMbasestatus(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    auto found = sobs.find(id);
    // An unknown id is logged and leaves the detail block unread, as there is no object to read it
    // into.
    if (found == sobs.end())
    {
        LOG(WARNING) << "SOB " << id << " not found in SCMbasestatus.";
        return;
    }
    // Only a station reads the status block; for anything else it stays unread.
    auto* base = dynamic_cast<SpaceBase*>(found->second);
    if (base == nullptr)
        return;
    base->ReadDetail(in);
    // The refresh is requested after the detail has been read, so a payload that fails halfway
    // does not ask for one.
    if (managers::ControlManager* control = managers::ControlManager::Find())
        control->SetRefreshPending();
}

SCMcolonystatus::SCMcolonystatus(BufIn& in)
{
    if (managers::ColonyManager* colony = managers::ColonyManager::Find())
        colony->ReadColonyStatus(in);
}

SCMbboard::SCMbboard(BufIn& in)
{
    if (managers::BulletinBoardManager* board = managers::BulletinBoardManager::Find())
        board->ReadBulletinBoard(in);
}

SCMstationstory::SCMstationstory(BufIn& in)
{
    // Both fields are read before the manager is looked up, so the payload is consumed even
    // without the control tab.
    const std::string text = in.ReadString();
    const int32_t age = in.ReadInt32();
    if (managers::ControlManager* control = managers::ControlManager::Find())
        control->ReadStationStory(text, age);
}

SCMsendgoodsrecord::SCMsendgoodsrecord(BufIn& in)
{
    const int32_t recordKey = in.ReadInt32();
    const int16_t goodKey = in.ReadInt16();
    const int32_t value = in.ReadInt32();
    std::string name = in.ReadString();
    const int16_t first = in.ReadInt16();
    const int16_t second = in.ReadInt16();
    // The store is touched only after all six fields have been read, so a short payload leaves it
    // as it was. A later record with the same good key and record key replaces the earlier one,
    // and the good's name becomes the latest one received.
    GoodsRecordEntry& entry = GoodsRecordStore[goodKey];
    entry.records[recordKey] = GoodsRecord{.value = value, .first = first, .second = second, .extra = 0};
    entry.name = std::move(name);
}

SCMstngoodeof::SCMstngoodeof(BufIn&)
{
    // The two managers are looked up separately, so either can be told of the end of the list
    // without the other.
    if (managers::TradePropManager* trade = managers::TradePropManager::Find())
        trade->GoodsListEnd();
    if (managers::GoodsRecordManager* records = managers::GoodsRecordManager::Find())
        records->PopulateGoodsTable();
}

SCMblueprint::SCMblueprint(BufIn& in)
{
    ReadConstructionPayload(in, &managers::ConstructionManager::ReadBlueprint);
}

SCMconstruction::SCMconstruction(BufIn& in)
{
    ReadConstructionPayload(in, &managers::ConstructionManager::ReadConstruction);
}

SCMconstructionstatus::SCMconstructionstatus(BufIn& in)
{
    ReadConstructionPayload(in, &managers::ConstructionManager::ReadConstructionStatus);
}

SCMbonusConstructionSpeed::SCMbonusConstructionSpeed(BufIn& in)
{
    const double factor = in.ReadDouble();
    if (managers::ConstructionManager* construction = managers::ConstructionManager::Find())
        construction->ReadBonusConstructionSpeed(factor);
}

SCMdomstate::SCMdomstate(BufIn& in)
{
    // The state is signed and is passed beside the record, which holds the remaining four fields.
    const int8_t state = in.ReadInt8();
    DomState record;
    record.name = in.ReadString();
    record.galaxy = in.ReadString();
    record.team = in.ReadString();
    record.number = in.ReadInt32();
    if (managers::GeneralPropManager* general = managers::GeneralPropManager::Find())
        general->SetDomState(state, record);
}
