/*
 * Copies shield, juice and illumination values onto the registered hull they name. The shield
 * readout and the illumination apply themselves while they are read; the two details messages keep
 * their fields until Action, which also refreshes the control tab when the id is the docked
 * station's. Where a payload has two forms, ServerFeaturesLow picks one at the moment of reading.
 */
#include "messages/status/readout_messages.h"

#include "managers/control_manager.h"
#include "game/game_status.h"
#include "core/process_values.h"
#include "model/objects/husk.h"
#include "net/server_globals.h"

#include <glog/logging.h>

namespace
{
// The registered object of the id, or null.
SpaceObject* Registered(int32_t id)
{
    auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

// The docked station's control tab shows its values again.
void RefreshDockedStation(int32_t id, void (managers::ControlManager::*refresh)())
{
    // Id 0 is refused on its own, so it does not match even when dockedBaseId is 0 as well.
    if (id == 0 || id != dockedBaseId)
        return;
    if (managers::ControlManager* control = managers::ControlManager::Find())
        (control->*refresh)();
}
} // namespace

SCMshieldreadout::SCMshieldreadout(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    const double readout = in.ReadDouble();
    // Both fields are read by now, so leaving early for an unknown object still consumes the
    // payload.
    SpaceObject* object = Registered(id);
    if (object == nullptr)
        return;
    auto* husk = dynamic_cast<Husk*>(object);
    if (husk == nullptr)
    {
        LOG(WARNING) << "Subject of SCMshieldreadout id = " << id << " not a ship.";
        return;
    }
    husk->m_shieldFraction = readout;
    husk->m_shieldReadoutTime = GameClock;
    // The fraction turns into points only with a maximum above 1: 0.25 of 400 gives 100. Otherwise
    // m_shield keeps its value, though the fraction and its time are already updated.
    if (husk->m_maxShield > 1.0)
        husk->m_shield = husk->m_maxShield * readout;
}

SCMshieldsdetails::SCMshieldsdetails(BufIn& in) : id(in.ReadInt32())
{
    // The pair takes 16 bytes in one form and 8 in the other; the wrong branch would misplace the
    // rate that follows.
    if ((ServerFeaturesLow.load() & kRealShieldsFeature) != 0)
    {
        maxShields = in.ReadDouble();
        shields = in.ReadDouble();
    }
    else
    {
        maxShields = in.ReadInt32();
        shields = in.ReadInt32();
    }
    rate = in.ReadDouble();
}

void SCMshieldsdetails::Action()
{
    // An unknown id and an object that is no hull both give null here and are skipped without a
    // warning; the refresh below goes by the id alone.
    if (auto* husk = dynamic_cast<Husk*>(Registered(id)))
    {
        husk->m_maxShield = maxShields;
        husk->m_shield = shields;
        husk->m_shieldRegen = rate;
    }
    RefreshDockedStation(id, &managers::ControlManager::RefreshShields);
}

void SCMjuicedetails::Action()
{
    if (auto* husk = dynamic_cast<Husk*>(Registered(id)))
    {
        husk->m_maxEnergy = maxJuice;
        husk->m_energy = juice;
        husk->m_energyRegen = rate;
    }
    RefreshDockedStation(id, &managers::ControlManager::RefreshJuice);
}

SCMfireilluminate::SCMfireilluminate(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    double amount = 0.0;
    int64_t duration = 0;
    // Stays 0 in the long form, which does not carry it, and so overwrites an earlier id on the
    // hull.
    int32_t illuminatedFor = 0;
    if ((ServerFeaturesLow.load() & kCompactFeature) != 0)
    {
        amount = in.ReadFloat();
        duration = in.ReadInt32();
        illuminatedFor = in.ReadInt32();
    }
    else
    {
        amount = in.ReadDouble();
        duration = in.ReadInt64();
    }
    SpaceObject* object = Registered(id);
    if (object == nullptr)
    {
        LOG(WARNING) << "Subject of SCMfireilluminate id = " << id << " not found.";
        return;
    }
    auto* husk = dynamic_cast<Husk*>(object);
    if (husk == nullptr)
    {
        LOG(WARNING) << "Subject of SCMfireilluminate id = " << id << " not a ship.";
        return;
    }
    husk->m_illuminatedFor = illuminatedFor;
    husk->m_illuminationStart = GameClock;
    husk->m_illuminationDuration = duration;
    husk->m_illuminationAmount = amount;
}
