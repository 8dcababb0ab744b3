/*
 * Passes the player's space points and full-service state to the general tab's manager, and does
 * nothing when that manager is not found.
 */
#include "messages/station/full_service.h"

#include "managers/general_prop_manager.h"

void SCMSpacePointsStatus::Action()
{
    managers::GeneralPropManager* general = managers::GeneralPropManager::Find();
    if (general == nullptr)
        return;
    general->SetSpacePoints(spacePoints);
    if (general->FullServiceCharges() == 0)
        general->ShowBuyService();
}

void SCMFullServiceStatus::Action()
{
    // Without the clamp, a count of -3 would become 4294967293 in the unsigned cast.
    if (managers::GeneralPropManager* general = managers::GeneralPropManager::Find())
        general->SetFullServiceStatus(available != 0, charges > 0 ? static_cast<uint32_t>(charges) : 0u);
}
