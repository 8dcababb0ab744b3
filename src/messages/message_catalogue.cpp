#include "messages/message_catalogue.h"

#include "messages/docking/dock_messages.h"
#include "messages/galaxies/galaxy_list_messages.h"
#include "messages/galaxies/galaxy_message.h"
#include "messages/galaxies/wormhole_messages.h"
#include "messages/message_hooks.h"
#include "messages/objects/control_messages.h"
#include "messages/objects/new_sob_messages.h"
#include "messages/objects/position_messages.h"
#include "messages/objects/ranger_marks.h"
#include "messages/station/influence_rankings.h"
#include "messages/station/station_messages.h"
#include "messages/status/readout_messages.h"
#include "messages/status/status_messages.h"
#include "messages/visages/visage_messages.h"
#include "messages/visages/visage_skin_messages.h"
#include "messages/world/jump_messages.h"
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
    InstallServerMessageReader(18, ReadServerMessage<SCMdock>);
    InstallServerMessageReader(19, ReadServerMessage<SCMundock>);
    InstallServerMessageReader(23, ReadServerMessage<SCMshipdetail>);
    InstallServerMessageReader(24, ReadServerMessage<SCMgalaxy>);
    InstallServerMessageReader(25, ReadServerMessage<SCMnewdockedsob>);
    InstallServerMessageReader(26, ReadServerMessage<SCMdockedshipgone>);
    InstallServerMessageReader(27, ReadServerMessage<SCMtargetdata>);
    InstallServerMessageReader(29, ReadServerMessage<SCMbasestatus>);
    InstallServerMessageReader(30, ReadServerMessage<SCMbboard>);
    InstallServerMessageReader(33, ReadServerMessage<SCMjuice>);
    InstallServerMessageReader(34, ReadServerMessage<SCMcloak>);
    InstallServerMessageReader(35, ReadServerMessage<SCMconstruction>);
    InstallServerMessageReader(36, ReadServerMessage<SCMconstructionstatus>);
    InstallServerMessageReader(37, ReadServerMessage<SCMblueprint>);
    InstallServerMessageReader(43, ReadServerMessage<SCMstationstory>);
    InstallServerMessageReader(45, ReadServerMessage<SCMgalmap>);
    InstallServerMessageReader(46, ReadServerMessage<SCMsendgoodsrecord>);
    InstallServerMessageReader(47, ReadServerMessage<SCMupdatemass>);
    InstallServerMessageReader(53, ReadServerMessage<SCMsoblocation>);
    InstallServerMessageReader(56, ReadServerMessage<SCMstngoodeof>);
    InstallServerMessageReader(59, ReadServerMessage<SCMcolonystatus>);
    InstallServerMessageReader(66, ReadServerMessage<SCMnewsobnopos>);
    InstallServerMessageReader(69, ReadServerMessage<SCMevent>);
    InstallServerMessageReader(70, ReadServerMessage<SCMjumpresult>);
    InstallServerMessageReader(71, ReadServerMessage<SCMdomstate>);
    InstallServerMessageReader(72, ReadServerMessage<SCMshieldreadout>);
    InstallServerMessageReader(73, ReadServerMessage<SCMgreetrequest>);
    InstallServerMessageReader(75, ReadServerMessage<SCMfireilluminate>);
    InstallServerMessageReader(79, ReadServerMessage<SCMcontextsob>);
    InstallServerMessageReader(80, ReadServerMessage<SCMgalcontext>);
    InstallServerMessageReader(81, ReadServerMessage<SCMPillboxOwner>);
    InstallServerMessageReader(84, ReadServerMessage<SCMsobBuffs>);
    InstallServerMessageReader(87, ReadServerMessage<SCMgalaxylistend>);
    InstallServerMessageReader(95, ReadServerMessage<SCMvisage>);
    InstallServerMessageReader(96, ReadServerMessage<SCMmultinewsob>);
    InstallServerMessageReader(97, ReadServerMessage<SCMnudge>);
    InstallServerMessageReader(107, ReadServerMessage<SCManimmode>);
    InstallServerMessageReader(112, ReadServerMessage<SCMshieldsdetails>);
    InstallServerMessageReader(117, ReadServerMessage<SCMjuicedetails>);
    InstallServerMessageReader(133, ReadServerMessage<SCMshipweapons>);
    InstallServerMessageReader(134, ReadServerMessage<SCMBulkgalmap>);
    InstallServerMessageReader(154, ReadServerMessage<SCMVisageSkin>);
    InstallServerMessageReader(158, ReadServerMessage<SCMVisageSkinList>);
    InstallServerMessageReader(162, ReadServerMessage<SCMbonusConstructionSpeed>);
    InstallServerMessageReader(165, ReadServerMessage<SCMwormholeUpdate>);
    InstallServerMessageReader(168, ReadServerMessage<SCMPillboxMobileFormationUpdate>);
    InstallServerMessageReader(169, ReadServerMessage<SCMPillboxFormation>);
    InstallServerMessageReader(187, ReadServerMessage<SCMmicroposupdate>);
    InstallServerMessageReader(188, ReadServerMessage<SCMInfluenceRankings>);
    InstallServerMessageReader(190, ReadServerMessage<SCMrangerMarks>);
}
