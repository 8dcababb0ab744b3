#include "messages/message_catalogue.h"

#include "messages/message_hooks.h"
#include "messages/objects/control_messages.h"
#include "messages/objects/new_sob_messages.h"
#include "net/dispatcher.h"

ServerMessageHooks& GetServerMessageHooks()
{
    static ServerMessageHooks hooks;
    return hooks;
}

void InstallServerMessages()
{
    InstallServerMessageReader(8, ReadServerMessage<SCMnewsob>);
    InstallServerMessageReader(9, ReadServerMessage<SCMnewcontrol>);
    InstallServerMessageReader(25, ReadServerMessage<SCMnewdockedsob>);
    InstallServerMessageReader(66, ReadServerMessage<SCMnewsobnopos>);
}
