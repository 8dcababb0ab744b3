#include "messages/objects/ranger_marks.h"

#include "game/game_status.h"
#include "game/targeting.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

#include <glog/logging.h>

namespace
{
// The object in space, else the player's ship while it is docked (docked ships are not in space).
SpaceObject* FindSubject(int32_t id)
{
    if (const auto found = sobs.find(id); found != sobs.end() && found->second != nullptr)
        return found->second;
    const SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return nullptr;
    Spaceship* ownShip = base->FindDockedShip(playerShipId);
    return ownShip != nullptr && ownShip->m_id == id ? ownShip : nullptr;
}
} // namespace

void SCMrangerMarks::Action()
{
    SpaceObject* subject = FindSubject(id);
    if (subject == nullptr)
    {
        LOG(WARNING) << "Subject of SCMrangerMarks " << id << " not found.";
        return;
    }
    auto* husk = dynamic_cast<Husk*>(subject);
    if (husk == nullptr)
    {
        LOG(WARNING) << "Subject of SCMrangerMarks " << id << " not a husk.";
        return;
    }
    husk->m_rangerMarks = marks;
    if (const auto& updateFloaty = GetSobServices().updateFloaty)
        updateFloaty(*husk, true);
    // The target panel shows the marks when the target is chosen again.
    if (GetTargetSob() == husk)
        SelectTarget(husk, false);
}
