#include "messages/message_catalogue.h"

#include "messages/galaxies/galaxy_list_messages.h"
#include "messages/galaxies/galaxy_message.h"
#include "messages/galaxies/wormhole_messages.h"
#include "messages/items/item_messages.h"
#include "messages/items/item_state_messages.h"
#include "messages/message_hooks.h"
#include "messages/objects/control_messages.h"
#include "messages/objects/new_sob_messages.h"
#include "messages/objects/position_messages.h"
#include "messages/objects/ranger_marks.h"
#include "messages/objects/shields_and_credits.h"
#include "messages/objects/ship_orders.h"
#include "messages/station/influence_rankings.h"
#include "messages/station/station_goods.h"
#include "messages/station/trade_tab.h"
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
    InstallServerMessageReader(10, ReadServerMessage<SCMcontroldata>);
    InstallServerMessageReader(11, ReadServerMessage<SCMsobposition>);
    InstallServerMessageReader(12, ReadServerMessage<SCMsobgone>);
    InstallServerMessageReader(13, ReadServerMessage<SCMshields>);
    InstallServerMessageReader(14, ReadServerMessage<SCMcredits>);
    InstallServerMessageReader(15, ReadServerMessage<SCMkills>);
    InstallServerMessageReader(17, ReadServerMessage<SCMstngood>);
    InstallServerMessageReader(21, ReadServerMessage<SCMitem>);
    InstallServerMessageReader(22, ReadServerMessage<SCMitemquant>);
    InstallServerMessageReader(24, ReadServerMessage<SCMgalaxy>);
    InstallServerMessageReader(25, ReadServerMessage<SCMnewdockedsob>);
    InstallServerMessageReader(31, ReadServerMessage<SCMitemdesc>);
    InstallServerMessageReader(45, ReadServerMessage<SCMgalmap>);
    InstallServerMessageReader(53, ReadServerMessage<SCMsoblocation>);
    InstallServerMessageReader(66, ReadServerMessage<SCMnewsobnopos>);
    InstallServerMessageReader(69, ReadServerMessage<SCMevent>);
    InstallServerMessageReader(73, ReadServerMessage<SCMgreetrequest>);
    InstallServerMessageReader(79, ReadServerMessage<SCMcontextsob>);
    InstallServerMessageReader(80, ReadServerMessage<SCMgalcontext>);
    InstallServerMessageReader(87, ReadServerMessage<SCMgalaxylistend>);
    InstallServerMessageReader(90, ReadServerMessage<SCMstngoodlist>);
    InstallServerMessageReader(91, ReadServerMessage<SCMitemlist>);
    InstallServerMessageReader(95, ReadServerMessage<SCMvisage>);
    InstallServerMessageReader(96, ReadServerMessage<SCMmultinewsob>);
    InstallServerMessageReader(97, ReadServerMessage<SCMnudge>);
    InstallServerMessageReader(128, ReadServerMessage<SCMitemdurability>);
    InstallServerMessageReader(129, ReadServerMessage<SCMupdateCurTarget>);
    InstallServerMessageReader(130, ReadServerMessage<SCMcancelAp>);
    InstallServerMessageReader(134, ReadServerMessage<SCMBulkgalmap>);
    InstallServerMessageReader(151, ReadServerMessage<SCMBarrelRoll>);
    InstallServerMessageReader(152, ReadServerMessage<SCMQueueCount>);
    InstallServerMessageReader(154, ReadServerMessage<SCMVisageSkin>);
    InstallServerMessageReader(156, ReadServerMessage<SCMOpenTradeTab>);
    InstallServerMessageReader(158, ReadServerMessage<SCMVisageSkinList>);
    InstallServerMessageReader(165, ReadServerMessage<SCMwormholeUpdate>);
    InstallServerMessageReader(172, ReadServerMessage<SCMstngoodcomplexvendible>);
    InstallServerMessageReader(173, ReadServerMessage<SCMDummyItem>);
    InstallServerMessageReader(187, ReadServerMessage<SCMmicroposupdate>);
    InstallServerMessageReader(188, ReadServerMessage<SCMInfluenceRankings>);
    InstallServerMessageReader(190, ReadServerMessage<SCMrangerMarks>);
}
