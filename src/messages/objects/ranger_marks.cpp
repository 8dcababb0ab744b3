#include "messages/objects/ranger_marks.h"

#include "game/game_status.h"
#include "game/targeting.h"
#include "messages/objects/message_subjects.h"
#include "model/objects/husk.h"

#include <glog/logging.h>

void SCMrangerMarks::Action()
{
    SpaceObject* subject = FindInSpaceOrOwnDockedShip(id);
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
