/*
 * Applies single updates from the server to the objects in the registry. Juice, cloak, mass and
 * animation mode keep their fields and apply them in Action; the other messages do their work
 * while being read, some because the object itself parses the rest of the payload. Where such a
 * block has no object to read it, the remaining bytes are skipped so that none stay unread. An id
 * that is absent and one registered with a null object are different cases, and several handlers
 * treat them differently.
 */
#include "messages/status/status_messages.h"

#include "messages/objects/window_refresh.h"
#include "managers/control_manager.h"
#include "managers/ship_info_manager.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "core/process_values.h"
#include "model/objects/pillbox.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/server_globals.h"

#include <glog/logging.h>

namespace
{
constexpr int32_t kNegativeMass = 2000000000;

// The registry's entry of the id: found (it may hold no object) or not.
bool FindRegistered(int32_t id, SpaceObject*& object)
{
    auto found = sobs.find(id);
    // On a miss the caller's pointer is left as it was, so callers start it at null.
    if (found == sobs.end())
        return false;
    object = found->second;
    return true;
}

// Null for an absent id, a null entry or an object of another kind alike; the pillbox messages
// then change nothing and log nothing.
Pillbox* FindPillbox(int32_t id)
{
    auto found = sobs.find(id);
    return found != sobs.end() ? dynamic_cast<Pillbox*>(found->second) : nullptr;
}

// The entries are replaced as a whole, not merged: a message without entries empties those the
// hull had.
void ApplyJuice(Husk& husk, const SCMjuice& message)
{
    husk.m_energy = message.juice;
    husk.m_energyRegen = message.rate;
    husk.m_juiceEntries = message.entries;
}
} // namespace

SCMshipdetail::SCMshipdetail(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    auto* ship = dynamic_cast<Husk*>(FindShip(id));
    if (ship == nullptr)
    {
        in.Skip(in.Remaining());
        return;
    }
    // The detail is read first, so that the windows refilled next work from the new values. The
    // ship info is refreshed only for the player's own ship.
    ship->ReadDetail(in);
    RefillInventoryWindows();
    if (managers::ShipInfoManager* shipInfo = managers::ShipInfoManager::Find(); shipInfo != nullptr && GetPlayerShip() == ship)
        shipInfo->RefreshShipData();
}

SCMshipweapons::SCMshipweapons(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    // Narrower than the detail message, which takes any Husk: a hull that is no Spaceship is
    // passed over like a missing one.
    auto* ship = dynamic_cast<Spaceship*>(FindShip(id));
    if (ship == nullptr)
    {
        in.Skip(in.Remaining());
        return;
    }
    ship->ReadWeaponRanges(in);
}

SCMsobBuffs::SCMsobBuffs(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    uint64_t values[2];
    // Going through int64_t keeps the sign: a 32-bit -1 sets all 64 bits, where a cast through
    // uint32_t would leave the upper 32 clear.
    for (uint64_t& value : values)
        value = WideBuffMasks ? in.ReadUInt64() : static_cast<uint64_t>(static_cast<int64_t>(in.ReadInt32()));
    SpaceObject* object = nullptr;
    if (!FindRegistered(id, object))
    {
        LOG(WARNING) << "SOB " << id << " not found in SCMsobBuffs.";
        return;
    }
    if (object == nullptr)
    {
        LOG(WARNING) << "SOB " << id << " not a ship in SCMsobBuffs.";
        return;
    }
    // Both masks are stored before the object is told, so its handler sees the new pair.
    object->m_buffMasks[0] = values[0];
    object->m_buffMasks[1] = values[1];
    object->OnExtendedFlags(true);
}

SCMjuice::SCMjuice(BufIn& in) : id(in.ReadInt32()), juice(in.ReadDouble()), rate(in.ReadDouble())
{
    if ((ServerFeaturesLow.load() & kEntriesFeature) == 0)
        return;
    const uint8_t count = in.ReadUInt8();
    // The largest count, 255, still ends the loop: i stops at 255 before it could wrap to 0.
    for (uint8_t i = 0; i < count; ++i)
    {
        const int32_t key = in.ReadInt32();
        // A key given twice keeps its last entry.
        JuiceEntry& entry = entries[key];
        entry = {};
        entry.receivedAt = GameClock;
        entry.value = in.ReadUInt64();
    }
}

void SCMjuice::Action()
{
    SpaceObject* object = nullptr;
    // A null entry goes on to the docked ship below, just like an absent id; an object of the
    // wrong kind ends here with a warning.
    if (FindRegistered(id, object) && object != nullptr)
    {
        auto* husk = dynamic_cast<Husk*>(object);
        if (husk == nullptr)
        {
            LOG(WARNING) << "SOB " << id << " not a ship in SCMjuice.";
            return;
        }
        ApplyJuice(*husk, *this);
        if (managers::ControlManager* control = managers::ControlManager::Find();
            control != nullptr && id == dockedBaseId)
            control->RefreshJuice();
        return;
    }
    // The player's own ship, docked, is out of the registry.
    if (SpaceBase* base = GetDockedBase())
        if (Spaceship* ship = base->FindDockedShip(playerShipId); ship != nullptr && ship->m_id == id)
        {
            // The base was asked for the player's own ship, so the id check is what keeps out
            // juice meant for another ship; that ends in the warning below.
            ApplyJuice(*ship, *this);
            return;
        }
    LOG(WARNING) << "SOB " << id << " not found in SCMjuice.";
}

void SCMcloak::Action()
{
    SpaceObject* object = nullptr;
    if (!FindRegistered(id, object))
    {
        LOG(WARNING) << "SOB " << id << " not found in SCMcloak.";
        return;
    }
    auto* husk = dynamic_cast<Husk*>(object);
    if (husk == nullptr)
    {
        LOG(WARNING) << "SOB " << id << " not a ship in SCMcloak.";
        return;
    }
    // The old level has to be compared before it is overwritten: 0 to 0.5 plays the on sound, 0.5
    // to 0 the off sound, 0.5 to 0.8 none.
    if (husk->m_cloak != 0.0 && level == 0.0)
        husk->PlaySoundAt("CloakOff.wav");
    else if (husk->m_cloak == 0.0 && level != 0.0)
        husk->PlaySoundAt("CloakOn.wav");
    husk->m_cloak = level;
    husk->m_cloakValue2 = value2;
}

void SCMupdatemass::Action()
{
    // Leaves before the lookup, so id 0 logs no warning.
    if (id == 0)
        return;
    SpaceObject* object = nullptr;
    if (!FindRegistered(id, object))
    {
        LOG(WARNING) << "SOB " << id << " not found in SCMupdatemass.";
        return;
    }
    if (object != nullptr)
        object->m_mass = mass < 0 ? kNegativeMass : mass;
}

void SCManimmode::Action()
{
    SpaceObject* object = nullptr;
    if (!FindRegistered(id, object))
    {
        LOG(WARNING) << "SOB " << id << " not found in SCManimmode.";
        return;
    }
    // A null entry or an object that is no hull is passed over silently; only an absent id is
    // logged.
    if (auto* husk = dynamic_cast<Husk*>(object))
        husk->m_animMode = mode;
}

SCMtargetdata::SCMtargetdata(BufIn& in)
{
    const int32_t subjectId = in.ReadInt32();
    const int32_t shown = TargetData.subjectId;
    // Without the feature bit, a different subject gets through only once the shown one is gone
    // from the registry or has a null entry. The old target is then cleared and reading goes on
    // with the new subject.
    if ((ServerFeaturesLow.load() & kAnySubjectFeature) == 0 && shown != 0 && shown != subjectId)
    {
        SpaceObject* old = nullptr;
        if (FindRegistered(shown, old) && old != nullptr)
        {
            LOG(WARNING) << "SCMtargetdata subject is not client target.";
            in.Skip(in.Remaining());
            return;
        }
        // The shown subject has left: the target goes.
        SpaceObject* target = GetTargetSob();
        if (target != nullptr)
            target->m_wantedOnScreen = true;
        // The target was fetched before this reset, so its hidden state can still be set once
        // TargetData is empty.
        TargetData = {};
        if (target != nullptr)
            target->SetHiddenState(0);
        TargetId = 0;
        TargetKindOfTarget = 0;
    }
    SpaceObject* subject = nullptr;
    if (!FindRegistered(subjectId, subject) || subject == nullptr)
    {
        LOG(WARNING) << "SOB " << subjectId << " not found in SCMtargetdata.";
        in.Skip(in.Remaining());
        return;
    }
    // A ship reads its own block, which brings the reader to the optional flag; for other objects
    // the flag follows the id directly.
    if (auto* ship = dynamic_cast<Spaceship*>(subject))
        ship->UpdateRelation(in);
    const bool select = in.Remaining() > 0 && in.ReadUInt8() != 0;
    // With no subject shown, this one is selected whatever the flag says. With 7 shown and the
    // feature bit set, data for 9 selects 9 only if the flag is nonzero.
    if (TargetData.subjectId == 0 || (select && subjectId != TargetData.subjectId))
        SelectTarget(subject, true);
}

SCMPillboxOwner::SCMPillboxOwner(BufIn& in)
{
    // The owner comes first in the payload, so it is read before the lookup takes the pillbox id.
    const int32_t owner = in.ReadInt32();
    if (Pillbox* pillbox = FindPillbox(in.ReadInt32()))
        pillbox->m_masterId = owner;
}

SCMPillboxMobileFormationUpdate::SCMPillboxMobileFormationUpdate(BufIn& in)
{
    const int32_t size = in.ReadInt32();
    const int32_t slot = in.ReadInt32();
    if (Pillbox* pillbox = FindPillbox(in.ReadInt32()))
    {
        // Only the low byte is kept: 258 is stored as 2, and -1 as 255.
        pillbox->m_formationSize = static_cast<uint8_t>(size & 0xFF);
        pillbox->m_formationIndex = static_cast<uint8_t>(slot & 0xFF);
    }
}

SCMPillboxFormation::SCMPillboxFormation(BufIn& in)
{
    const uint8_t type = in.ReadUInt8();
    const uint8_t size = in.ReadUInt8();
    const uint8_t slot = in.ReadUInt8();
    if (Pillbox* pillbox = FindPillbox(in.ReadInt32()))
    {
        pillbox->m_formation = DroneFormation::Create(type);
        pillbox->m_formationSize = size;
        pillbox->m_formationIndex = slot;
        // Only this message sets the formation and sends the pillbox to its place; the mobile
        // update changes size and slot alone.
        pillbox->m_formationState = Pillbox::kMovingToPlace;
    }
}
