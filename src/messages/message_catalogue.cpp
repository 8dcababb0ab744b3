#include "messages/message_catalogue.h"

#include "messages/galaxies/galaxy_list_messages.h"
#include "messages/galaxies/galaxy_message.h"
#include "messages/galaxies/wormhole_messages.h"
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
    InstallServerMessageReader(24, ReadServerMessage<SCMgalaxy>);
    InstallServerMessageReader(25, ReadServerMessage<SCMnewdockedsob>);
    InstallServerMessageReader(45, ReadServerMessage<SCMgalmap>);
    InstallServerMessageReader(66, ReadServerMessage<SCMnewsobnopos>);
    InstallServerMessageReader(80, ReadServerMessage<SCMgalcontext>);
    InstallServerMessageReader(87, ReadServerMessage<SCMgalaxylistend>);
    InstallServerMessageReader(134, ReadServerMessage<SCMBulkgalmap>);
    InstallServerMessageReader(165, ReadServerMessage<SCMwormholeUpdate>);
}
