#include "messages/message_catalogue.h"

#include "messages/feedback/feedback_messages.h"
#include "messages/galaxies/galaxy_list_messages.h"
#include "messages/galaxies/galaxy_message.h"
#include "messages/galaxies/wormhole_messages.h"
#include "messages/login/character_list.h"
#include "messages/login/connection_screen_messages.h"
#include "messages/login/login_messages.h"
#include "messages/login/steam_account_messages.h"
#include "messages/message_hooks.h"
#include "messages/objects/control_messages.h"
#include "messages/objects/new_sob_messages.h"
#include "messages/objects/position_messages.h"
#include "messages/objects/ranger_marks.h"
#include "messages/player/player_messages.h"
#include "messages/station/influence_rankings.h"
#include "messages/text/text_message.h"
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
    InstallServerMessageReader(2, ReadServerMessage<SCMhello>);
    InstallServerMessageReader(7, ReadServerMessage<SCMalert>);
    InstallServerMessageReader(8, ReadServerMessage<SCMnewsob>);
    InstallServerMessageReader(9, ReadServerMessage<SCMnewcontrol>);
    InstallServerMessageReader(10, ReadServerMessage<SCMcontroldata>);
    InstallServerMessageReader(11, ReadServerMessage<SCMsobposition>);
    InstallServerMessageReader(12, ReadServerMessage<SCMsobgone>);
    InstallServerMessageReader(16, ReadServerMessage<SCMtextmessage>);
    InstallServerMessageReader(20, ReadServerMessage<SCMdeath>);
    InstallServerMessageReader(24, ReadServerMessage<SCMgalaxy>);
    InstallServerMessageReader(25, ReadServerMessage<SCMnewdockedsob>);
    InstallServerMessageReader(32, ReadServerMessage<SCMplaysound>);
    InstallServerMessageReader(45, ReadServerMessage<SCMgalmap>);
    InstallServerMessageReader(48, ReadServerMessage<SCMsoulfood>);
    InstallServerMessageReader(49, ReadServerMessage<SCMquickkey>);
    InstallServerMessageReader(53, ReadServerMessage<SCMsoblocation>);
    InstallServerMessageReader(58, ReadServerMessage<SCMloginfail>);
    InstallServerMessageReader(63, ReadServerMessage<SCMopenurl>);
    InstallServerMessageReader(64, ReadServerMessage<SCMcharacterlist>);
    InstallServerMessageReader(65, ReadServerMessage<SCMconnecttxtmsg>);
    InstallServerMessageReader(66, ReadServerMessage<SCMnewsobnopos>);
    InstallServerMessageReader(67, ReadServerMessage<SCMdisconnect>);
    InstallServerMessageReader(69, ReadServerMessage<SCMevent>);
    InstallServerMessageReader(73, ReadServerMessage<SCMgreetrequest>);
    InstallServerMessageReader(74, ReadServerMessage<SCMopenbrowser>);
    InstallServerMessageReader(79, ReadServerMessage<SCMcontextsob>);
    InstallServerMessageReader(80, ReadServerMessage<SCMgalcontext>);
    InstallServerMessageReader(87, ReadServerMessage<SCMgalaxylistend>);
    InstallServerMessageReader(95, ReadServerMessage<SCMvisage>);
    InstallServerMessageReader(96, ReadServerMessage<SCMmultinewsob>);
    InstallServerMessageReader(97, ReadServerMessage<SCMnudge>);
    InstallServerMessageReader(98, ReadServerMessage<SCMguestcreated>);
    InstallServerMessageReader(100, ReadServerMessage<SCMaccountcreated>);
    InstallServerMessageReader(101, ReadServerMessage<SCMactionfailed>);
    InstallServerMessageReader(102, ReadServerMessage<SCMrefer>);
    InstallServerMessageReader(110, ReadServerMessage<SCMrtsfeedback>);
    InstallServerMessageReader(111, ReadServerMessage<SCMfloatingmsg>);
    InstallServerMessageReader(113, ReadServerMessage<SCMtargetoptions>);
    InstallServerMessageReader(122, ReadServerMessage<SCMsendnews>);
    InstallServerMessageReader(123, ReadServerMessage<SCMvisualindicatorAttached>);
    InstallServerMessageReader(124, ReadServerMessage<SCMvisualindicatorPosition>);
    InstallServerMessageReader(134, ReadServerMessage<SCMBulkgalmap>);
    InstallServerMessageReader(154, ReadServerMessage<SCMVisageSkin>);
    InstallServerMessageReader(158, ReadServerMessage<SCMVisageSkinList>);
    InstallServerMessageReader(165, ReadServerMessage<SCMwormholeUpdate>);
    InstallServerMessageReader(170, ReadServerMessage<SCMSteamAccountList>);
    InstallServerMessageReader(184, ReadServerMessage<SCMSteamAuthResponse>);
    InstallServerMessageReader(186, ReadServerMessage<SCMAccountInfo>);
    InstallServerMessageReader(187, ReadServerMessage<SCMmicroposupdate>);
    InstallServerMessageReader(188, ReadServerMessage<SCMInfluenceRankings>);
    InstallServerMessageReader(190, ReadServerMessage<SCMrangerMarks>);
}
