#include "messages/message_catalogue.h"

#include "messages/message_hooks.h"
#include "messages/objects/control_messages.h"
#include "messages/objects/new_sob_messages.h"
#include "messages/visages/visage_messages.h"
#include "messages/visages/visage_skin_messages.h"
#include "messages/world/world_context_messages.h"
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
    InstallServerMessageReader(69, ReadServerMessage<SCMevent>);
    InstallServerMessageReader(73, ReadServerMessage<SCMgreetrequest>);
    InstallServerMessageReader(79, ReadServerMessage<SCMcontextsob>);
    InstallServerMessageReader(95, ReadServerMessage<SCMvisage>);
    InstallServerMessageReader(96, ReadServerMessage<SCMmultinewsob>);
    InstallServerMessageReader(154, ReadServerMessage<SCMVisageSkin>);
    InstallServerMessageReader(158, ReadServerMessage<SCMVisageSkinList>);
}
