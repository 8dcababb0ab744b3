/*
 * Applies the server's docking and undocking messages to the client: the constructors decode the
 * payload and Action() changes the game state. dockedBaseId ties the two together: docking does
 * nothing while it is set and sets it once the base is found, while undocking fetches the docked
 * base first and zeroes the id afterwards. Both then switch the music, refill the inventory
 * windows and update the managers that are registered.
 */
#include "messages/docking/dock_messages.h"

#include "messages/message_hooks.h"
#include "messages/objects/window_refresh.h"
#include "managers/construction_manager.h"
#include "managers/control_manager.h"
#include "managers/general_prop_manager.h"
#include "managers/station_manager.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "core/process_values.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "services/event_lines.h"
#include "services/game_values.h"

#include <glog/logging.h>

namespace
{
constexpr const char* kDockedMusic = "DockedMusic";

void SetBaseFlag(SpaceBase& base, int bit, uint8_t value)
{
    // Bit 4 gives mask 0x10. A value of 3 has bit 0 set and so sets the flag, a value of 2 clears
    // it; the other bits of m_baseFlags stay as they are.
    const auto mask = static_cast<uint8_t>(1u << bit);
    base.m_baseFlags = static_cast<uint8_t>((value & 1) != 0 ? base.m_baseFlags | mask : base.m_baseFlags & ~mask);
}
} // namespace

// Members are initialised in the order the class declares them, not in the order written here, so
// the declarations in the header must follow the payload's order.
SCMdock::SCMdock(BufIn& in)
    : baseId(in.ReadInt32()), controlLevel(in.ReadInt16()), description(in.ReadString()),
      baseValueA(in.ReadUInt64()), baseValueB(in.ReadUInt64()), stationFlag(in.ReadUInt8()),
      baseFlag1(in.ReadUInt8()), baseFlag2(in.ReadUInt8())
{
    // The optional bytes have no tags and are told apart by position alone. With two bytes left,
    // fullService and baseFlag0 are read and baseFlag4 keeps its default of 0.
    if (in.Remaining() > 0)
        fullService = in.ReadUInt8();
    if (in.Remaining() > 0)
        baseFlag0 = in.ReadUInt8();
    if (in.Remaining() > 0)
        baseFlag4 = in.ReadUInt8();
}

void SCMdock::Action()
{
    if (dockedBaseId != 0)
        return;
    LOG(INFO) << "SCMdock received.";
    // Only a base can be docked at: anything else would leave the client docked where SC_undock finds no
    // base to leave.
    auto found = sobs.find(baseId);
    // An unknown id, a null entry and an object that is no base all end up as null here.
    auto* base = found != sobs.end() ? dynamic_cast<SpaceBase*>(found->second) : nullptr;
    if (base == nullptr)
    {
        LOG(WARNING) << "SOB " << baseId << " not found in SCMdock.";
        return;
    }
    base->m_baseValueA = baseValueA;
    base->m_baseValueB = baseValueB;
    SetBaseFlag(*base, 1, baseFlag1);
    SetBaseFlag(*base, 2, baseFlag2);
    SetBaseFlag(*base, 0, baseFlag0);
    SetBaseFlag(*base, 4, baseFlag4);
    if (GetSobServices().playSoundFile != nullptr)
        GetSobServices().playSoundFile("undock2.wav");
    // Without a player ship of this type the docking still goes through; just the move into the
    // base's list is left out.
    if (auto* ship = dynamic_cast<Spaceship*>(GetPlayerShip()))
    {
        base->AddDockedShip(ship, true);
        SetPlayerShipId(ship->m_id);
    }
    const std::string name = base->m_name;
    PostEventMessage(L"Docking at %hs", name.c_str());
    dockedBaseId = baseId;
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.playRandomMusic != nullptr)
        hooks.playRandomMusic(kDockedMusic, kDockedMusic);
    RefillInventoryWindows();
    LOG(INFO) << "Docking at: " << name << ".";
    managers::StationManager* station = managers::StationManager::Find();
    if (station != nullptr)
    {
        station->stationFlag = stationFlag;
        station->controlLevel = controlLevel;
        station->OnDocked();
        station->SetTitle(name.empty() ? "Space Station" : name);
        station->RequestStationShips();
        station->SetStationVisible(true);
    }
    // Vendibles are requested only with a station manager present and a control level above 0.
    if (managers::ControlManager* control = managers::ControlManager::Find();
        control != nullptr && station != nullptr && controlLevel > 0)
        control->RequestVendibles();
    if (managers::GeneralPropManager* general = managers::GeneralPropManager::Find())
    {
        general->SetDescriptionText(description);
        if (general->AutoRepairOn())
            general->RepairPlayerShip(false);
        general->SetFullServiceVisible(fullService != 0);
    }
    // The early returns above leave both values untouched, so the reply state turns to DOCK_DONE
    // only after a docking that went through.
    DockTime = GameClock;
    DockReplyState = DOCK_DONE;
}

SCMundock::SCMundock(BufIn& in) : shipId(in.ReadInt32())
{
    if (in.Remaining() > 0)
        clearBase = in.ReadUInt8();
}

void SCMundock::Action()
{
    LOG(INFO) << "Undocking " << shipId << ".";
    // The base has to be fetched while dockedBaseId is still set; it is zeroed further down, after
    // the last use of the base.
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
    {
        LOG(WARNING) << "Received SCMundocked while not docked.";
        return;
    }
    PostEventMessage(L"Undocking from %hs", base->m_name.c_str());
    // Taking the leaving ship out of the list first keeps it from being deleted with the others
    // when clearBase is set. A null result is logged, but the player is still undocked.
    Spaceship* ship = base->RemoveDockedShip(shipId);
    if (ship != nullptr)
        addSob(ship);
    else
        LOG(WARNING) << "Failed to remove ship from base in SCMundock.";
    if (clearBase != 0)
    {
        for (Spaceship* docked : base->DockedShips())
            RemoveSob(docked->m_id, true);
        // The list holds plain pointers to the ships just removed, so it is emptied before
        // anything else can walk it.
        base->m_dockedShips.clear();
        // One of them may have been the player's ship of this frame.
        ForgetPlayerShip();
    }
    // Without a returned ship there is no docked mark to clear.
    if (ship != nullptr)
        ship->m_suppressed = false;
    dockedBaseId = 0;
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.playRandomMusic != nullptr)
        hooks.playRandomMusic(CurrentGalaxy.musicTrack, CurrentGalaxy.secondMusicTrack);
    if (managers::StationManager* station = managers::StationManager::Find())
        station->SetStationVisible(false);
    RefillInventoryWindows();
    if (managers::ControlManager* control = managers::ControlManager::Find())
        control->ClearVendorLists();
    if (managers::ConstructionManager* construction = managers::ConstructionManager::Find())
        construction->ResetConstruction();
}
