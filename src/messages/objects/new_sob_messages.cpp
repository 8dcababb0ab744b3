/*
 * Reads a space object from the server and registers it. Reading either refreshes an object the
 * game status already holds or creates one, which waits in the message until Action. claimed_
 * records who owns object_: while it is false, the object must be handed over in Action or deleted
 * in OnError. The docked variant runs the same steps, then moves the ship out of space into the
 * docked base.
 */
#include "messages/objects/new_sob_messages.h"

#include "messages/message_hooks.h"
#include "messages/objects/window_refresh.h"
#include "messages/profiled_steps.h"
#include "messages/visages/visage_skin_messages.h"
#include "managers/ship_info_manager.h"
#include "game/game_status.h"
#include "game/universe/universe_changes.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "model/objects/sob_factory.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/station_messages.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <string>

namespace
{
constexpr int8_t kWormholeType = 8;
constexpr int8_t kSpaceBaseType = 9;
constexpr int8_t kUserBaseType = 15;

// 0 stands for an object without a visage as well as for a missing service, so a caller that must
// tell them apart checks the visage itself.
int32_t VisageIdOf(const SpaceObject& object)
{
    const SobServices& services = GetSobServices();
    if (object.GetVisage() == nullptr || services.visageId == nullptr)
        return 0;
    return services.visageId(*object.GetVisage());
}

// An object no registry took: marked as properly removed so its teardown does not report it.
void DeleteUnregistered(SpaceObject* object)
{
    object->m_properlyRemoved = true;
    delete object;
}
} // namespace

void SCMnewsob::ProcessInput(BufIn& in, bool keepPosition)
{
    ProfiledSteps steps("SC_NewSob->ProcessInput->");
    steps.Step("1.0");
    claimed_ = false;
    object_ = nullptr;
    const int8_t type = in.ReadInt8();
    const int32_t id = in.ReadInt32();
    if (id == 0)
    {
        LOG(WARNING) << "null id in SCMnewsob::ProcessInput() bytes left:" << in.Remaining();
        return;
    }
    // A detached object is looked for first and goes back through addSob before it is read, so the
    // existing instance is reused instead of a second one being made.
    if (auto departed = detachedSobs.find(id); departed != detachedSobs.end() && departed->second != nullptr)
    {
        object_ = departed->second;
        addSob(object_);
        claimed_ = true;
    }
    else if (auto live = sobs.find(id); live != sobs.end() && live->second != nullptr)
    {
        object_ = live->second;
        claimed_ = true;
    }
    steps.Step("1.1");
    if (claimed_)
        ReadKnownObject(in, keepPosition);
    else if (!ReadNewObject(in, type, id))
        return;
    steps.Step("1.8");
    ReadTrailer(in);
}

void SCMnewsob::ReadKnownObject(BufIn& in, bool keepPosition)
{
    // Set only for the duration of Unserialize; the catch below clears it too, so a failed read
    // cannot leave the object locally driven.
    if (keepPosition)
        object_->m_locallyDriven = true;
    const int32_t visageBefore = VisageIdOf(*object_);
    // A suppressed object stays suppressed only while it is docked in the player's base; news of
    // it anywhere else lifts the suppression.
    if (object_->m_suppressed)
    {
        const SpaceBase* base = GetDockedBase();
        object_->m_suppressed = base != nullptr && base->FindDockedShip(object_->m_id) != nullptr;
    }
    try
    {
        object_->Unserialize(in);
    }
    catch (...)
    {
        object_->m_locallyDriven = false;
        throw;
    }
    object_->m_locallyDriven = false;
    // An object without a visage counts as changed, since its id of 0 before and after the read
    // would otherwise look equal.
    const bool changed = object_->GetVisage() == nullptr || VisageIdOf(*object_) != visageBefore;
    object_->VisageChanged(changed, false);
}

bool SCMnewsob::ReadNewObject(BufIn& in, int8_t type, int32_t id)
{
    ProfiledSteps steps("SC_NewSob->ProcessInput->");
    steps.Step("1.2");
    std::unique_ptr<SpaceObject> created = CreateSobOfType(type);
    if (created == nullptr)
        return false;
    steps.Step("1.3");
    created->SetId(id);
    created->SetRegistry(&sobs);
    steps.Step("1.4");
    {
        std::string label;
        if (profiler::IsEnabled())
        {
            // The label is built only with the profiler on; an empty one means no mark was opened,
            // so both exits below know whether to close it.
            label = std::string("MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_NewSob->"
                                "ProcessInput->1.4._") +
                SpaceObject::SobTypeName(type);
            profiler::Mark(label, true);
        }
        try
        {
            created->Unserialize(in);
        }
        catch (...)
        {
            if (!label.empty())
                profiler::Mark(label, false);
            // object_ is not set yet, so OnError could not find the half-read object; it has to be
            // deleted here.
            DeleteUnregistered(created.release());
            throw;
        }
        if (!label.empty())
            profiler::Mark(label, false);
    }
    // The message holds the object from here on; claimed_ is still false, so OnError would delete
    // it.
    object_ = created.release();
    // The current galaxy's record learns the wormhole's link and the base in view.
    steps.Step("1.5");
    if (type == kWormholeType && CurrentGalaxyId != 0)
        if (const auto* wormhole = dynamic_cast<const Wormhole*>(object_))
            RecordWormholeLink(id, (wormhole->m_wormholeFlags & Wormhole::kWireFlagA) != 0,
                               wormhole->m_wormholeValue, CurrentGalaxyId);
    steps.Step("1.6");
    steps.Step("1.7");
    if (type == kSpaceBaseType || type == kUserBaseType)
        RecordGalaxyBase({.id = id, .name = object_->m_name, .userBase = type == kUserBaseType ? uint8_t{1} : uint8_t{0}},
                         CurrentGalaxyId);
    return true;
}

void SCMnewsob::ReadTrailer(BufIn& in)
{
    // The indicator is optional: a payload that ends after the object's state counts as 0, and for
    // a known object the byte is read but not applied.
    uint8_t missionIndicator = 0;
    if (in.Remaining() >= 1)
    {
        try
        {
            missionIndicator = in.ReadUInt8();
        }
        catch (const std::string&)
        {
        }
    }
    ProfiledSteps steps("SC_NewSob->ProcessInput->");
    steps.Step("1.9");
    ServerMessageHooks& hooks = GetServerMessageHooks();
    if (!claimed_)
    {
        object_->m_missionIndicator = missionIndicator != 0;
        if (hooks.refreshTargetMarker != nullptr)
            hooks.refreshTargetMarker(*object_);
    }
    if (in.Remaining() > 1)
    {
        // A skin record not read whole (cut short, for no known ship, of a kind the skins do not know) is
        // passed over: its unread bytes would fail the message and lose the object.
        bool readWhole = false;
        try
        {
            readWhole = ReadShipSkinRecord(in, object_);
        }
        catch (const std::string&)
        {
        }
        if (!readWhole)
            in.Skip(in.Remaining());
    }
}

void SCMnewsob::OnError()
{
    // A claimed object belongs to the game status, so only a new one that never reached Action is
    // deleted.
    if (claimed_ || object_ == nullptr)
        return;
    // The marker goes first, while the object's id can still be read.
    if (GetServerMessageHooks().removeTargetMarker != nullptr)
        GetServerMessageHooks().removeTargetMarker(object_->m_id);
    DeleteUnregistered(object_);
    object_ = nullptr;
}

void SCMnewsob::Action()
{
    if (object_ == nullptr)
        return;
    ProfiledSteps steps("SC_NewSob->Action->");
    steps.Step("1.0");
    // From here the game status owns the object.
    SpaceObject* object = object_;
    // Set before addSob, so that a failure during registration no longer lets OnError delete the
    // object.
    claimed_ = true;
    addSob(object);
    steps.Step("1.1");
    if (object->m_id != playerShipId)
        return;
    RefillInventoryWindows();
    if (managers::ShipInfoManager* shipInfo = managers::ShipInfoManager::Find(); shipInfo != nullptr && GetPlayerShip() == object)
        shipInfo->RefreshShipData();
}

void SCMnewdockedsob::Action()
{
    SCMnewsob::Action();
    SpaceObject* object = Object();
    if (object == nullptr)
        return;
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
    {
        LOG(WARNING) << "Got SCMnewdockedsob '" << object->GetName() << "' but the player is not docked.";
        return;
    }
    auto* ship = dynamic_cast<Spaceship*>(object);
    if (ship == nullptr)
    {
        LOG(WARNING) << "Subject of SCMnewdockedsob " << object->m_id << " not a ship.";
        return;
    }
    base->AddDockedShip(ship, true);
    // With no ship chosen yet, this one becomes the player's and the server is told so; the id is
    // set before the windows below are refilled.
    if (playerShipId == 0)
    {
        CSMselectship(ship->m_id, ship->SelectShipValue()).Send();
        SetPlayerShipId(ship->m_id);
    }
    RefillInventoryWindows();
    RefreshStationShipWindows();
    // The base class's Action put the ship among the objects in space; it leaves them once the
    // base lists it. Passing false keeps the ship known instead of destroying it, as SCMsobgone
    // does for docked ships.
    RemoveSob(ship->m_id, false);
}
