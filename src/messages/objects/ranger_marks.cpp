#include "messages/objects/ranger_marks.h"

#include "game/game_status.h"
#include "game/targeting.h"
#include "messages/objects/message_subjects.h"
#include "model/objects/husk.h"

void SCMrangerMarks::Action()
{
    Husk* husk = FindHullSubject(id, "SCMrangerMarks", "not a husk.");
    if (husk == nullptr)
        return;
    husk->m_rangerMarks = marks;
    if (const auto& updateFloaty = GetSobServices().updateFloaty)
        updateFloaty(*husk, true);
    // The target panel shows the marks when the target is chosen again.
    if (GetTargetSob() == husk)
        SelectTarget(husk, false);
}
