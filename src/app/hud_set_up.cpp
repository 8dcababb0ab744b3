/*
 * Plugs the quantity entry box and the removal of floaties into the server message hooks,
 * translating between the prompt's unsigned amounts and the box's signed ones.
 */
#include "app/hud_set_up.h"

#include "app/manager_table.h"
#include "gui/toolkit/qvgui_environment.h"
#include "hud/floaty_container.h"
#include "hud/quantity_entry.h"
#include "messages/message_hooks.h"

#include <limits>

namespace
{

void OpenCreditEntry(const QuantityPrompt& prompt, std::function<void(bool accepted, uint64_t amount)> done)
{
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    if (environment == nullptr)
        return;
    // The prompt's amounts are never below 0.
    const int64_t maximum = prompt.limit > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                ? -1
                                : static_cast<int64_t>(prompt.limit);
    // A limit too large for int64_t has become -1 by now, since a plain cast would not keep its
    // value. The answer counts as accepted only when confirmed with more than 0: a confirmed 0
    // reports (false, 0), a cancelled 5 reports (false, 5).
    qvgui::quantentry::OpenQuantityEntry(*environment, environment->getRootGUIElement(), 0, 0, maximum,
                                         prompt.unit.c_str(), prompt.prompt.c_str(), prompt.confirm.c_str(),
                                         [done = std::move(done)](bool confirmed, int64_t amount)
                                         { done(confirmed && amount > 0, amount > 0 ? static_cast<uint64_t>(amount) : 0); });
}

} // namespace

void InstallHudMessageHooks()
{
    GetServerMessageHooks().openQuantityEntry = &OpenCreditEntry;
    GetServerMessageHooks().removeAllFloaties = &qvgui::removeAllFloaties;
}
