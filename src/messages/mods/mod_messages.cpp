/*
 * The mod table takes effect in Action, while roll choices reach their listeners already during
 * reading.
 */
#include "messages/mods/mod_messages.h"

void SCMSendModSystemState::Action()
{
    ModContainer::Instance().Replace(std::move(mods));
}

SCMSendModificationRollChoices::SCMSendModificationRollChoices(BufIn& in) : value(in.ReadInt32())
{
    choices.Unserialize(in);
    NotifyListeners(in);
}
