/*
 * Resolves an object id for message handlers, looking first among the objects in space and then at
 * the player's own docked ship. The hull look-up builds on this and logs why it fails.
 */
#include "messages/objects/message_subjects.h"

#include "game/game_status.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"

#include <glog/logging.h>

SpaceObject* FindInSpaceOrOwnDockedShip(int32_t id)
{
    if (const auto found = sobs.find(id); found != sobs.end() && found->second != nullptr)
        return found->second;
    const SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return nullptr;
    Spaceship* ownShip = base->FindDockedShip(playerShipId);
    // The player's ship is looked up whatever id was asked for, so its id must match; another
    // docked ship's id gives null.
    return ownShip != nullptr && ownShip->m_id == id ? ownShip : nullptr;
}

Husk* FindHullSubject(int32_t id, const char* message, const char* notHull)
{
    SpaceObject* subject = FindInSpaceOrOwnDockedShip(id);
    if (subject == nullptr)
    {
        LOG(WARNING) << "Subject of " << message << " " << id << " not found.";
        return nullptr;
    }
    auto* husk = dynamic_cast<Husk*>(subject);
    if (husk == nullptr)
        LOG(WARNING) << "Subject of " << message << " " << id << " " << notHull;
    return husk;
}
