/*
 * Builds the floating panel on demand and turns a request for options into a server message and a
 * widget state.
 */
#include "logic/ship/target_options_manager.h"

#include "net/client_messages/flight_messages.h"

namespace TargetOptions
{

TargetOptionsManager::~TargetOptionsManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

bool TargetOptionsManager::GetFloatingTargetOptions()
{
    // A failed build leaves built_ false, so the next call tries again.
    if (!built_)
        built_ = host_.BuildPanel();
    return built_;
}

void TargetOptionsManager::RequestTargetOptions(bool dontAsk)
{
    if (!FloatingPanelShown())
        return;
    if (!dontAsk)
    {
        const std::optional<TargetOptionsHost::Target> target = host_.CurrentTarget();
        // No target or an unfriendly one counts as "don't ask", so the widget waits for nothing.
        if (!target || !target->friendly)
            dontAsk = true;
        else if (target->id != 0)
            CSMgettargetoptions(target->id).Send();
    }
    host_.SetReceived(dontAsk);
    host_.RebuildButtons();
}

} // namespace TargetOptions
