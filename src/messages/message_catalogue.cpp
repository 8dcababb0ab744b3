/*
 * Ties the type numbers of server messages to the classes that parse their payloads, and owns the
 * table of hooks through which those messages reach subsystems such as chat, markers and the
 * tutorial. The two functions do not depend on each other: installing a reader touches no hook,
 * and the mission messages look a hook up at the moment they need it. The readers have to be
 * installed before messages of these types arrive, while a hook may be filled in later, its step
 * being skipped until then.
 */
#include "messages/message_catalogue.h"

#include "messages/galaxies/galaxy_list_messages.h"
#include "messages/galaxies/galaxy_message.h"
#include "messages/galaxies/wormhole_messages.h"
#include "messages/login/client_update.h"
#include "messages/message_hooks.h"
#include "messages/missions/guide_and_lockout_messages.h"
#include "messages/missions/mission_indicator_messages.h"
#include "messages/missions/mission_messages.h"
#include "messages/objects/control_messages.h"
#include "messages/objects/new_sob_messages.h"
#include "messages/objects/position_messages.h"
#include "messages/objects/ranger_marks.h"
#include "messages/skills/skill_messages.h"
#include "messages/skills/skill_set_messages.h"
#include "messages/station/influence_rankings.h"
#include "messages/visages/visage_messages.h"
#include "messages/visages/visage_skin_messages.h"
#include "messages/world/world_context_messages.h"
#include "net/dispatcher.h"

// The table is built on the first call with every entry null and is returned by reference, so an
// entry assigned through one call is seen by the next caller. Callers must test an entry before
// using it, as AnswerMissionHint does.
ServerMessageHooks& GetServerMessageHooks()
{
    // A function-local static exists as soon as somebody asks for it, so code that runs during
    // start-up does not depend on the order in which globals are built.
    static ServerMessageHooks hooks;
    return hooks;
}

// The number is the only link between a payload and its class: a class paired with another's
// number still compiles, but then reads foreign bytes as its own fields. Each number appears once,
// in ascending order, which makes a clash easy to spot when a type is added.
void InstallServerMessages()
{
    InstallServerMessageReader(8, ReadServerMessage<SCMnewsob>);
    InstallServerMessageReader(9, ReadServerMessage<SCMnewcontrol>);
    InstallServerMessageReader(10, ReadServerMessage<SCMcontroldata>);
    InstallServerMessageReader(11, ReadServerMessage<SCMsobposition>);
    InstallServerMessageReader(12, ReadServerMessage<SCMsobgone>);
    InstallServerMessageReader(24, ReadServerMessage<SCMgalaxy>);
    InstallServerMessageReader(25, ReadServerMessage<SCMnewdockedsob>);
    InstallServerMessageReader(45, ReadServerMessage<SCMgalmap>);
    InstallServerMessageReader(53, ReadServerMessage<SCMsoblocation>);
    InstallServerMessageReader(60, ReadServerMessage<SCMskill>);
    InstallServerMessageReader(61, ReadServerMessage<SCMstationskill>);
    InstallServerMessageReader(62, ReadServerMessage<SCMskillpoints>);
    InstallServerMessageReader(66, ReadServerMessage<SCMnewsobnopos>);
    InstallServerMessageReader(68, ReadServerMessage<SCMupdateclient>);
    InstallServerMessageReader(69, ReadServerMessage<SCMevent>);
    InstallServerMessageReader(73, ReadServerMessage<SCMgreetrequest>);
    // Types 76 to 78 act while they are being constructed: reading one can already fill a window,
    // play a sound or send a request.
    InstallServerMessageReader(76, ReadServerMessage<SCMmissionlist>);
    InstallServerMessageReader(77, ReadServerMessage<SCMmissiondetails>);
    InstallServerMessageReader(78, ReadServerMessage<SCMmissionaction>);
    InstallServerMessageReader(79, ReadServerMessage<SCMcontextsob>);
    InstallServerMessageReader(80, ReadServerMessage<SCMgalcontext>);
    InstallServerMessageReader(87, ReadServerMessage<SCMgalaxylistend>);
    InstallServerMessageReader(95, ReadServerMessage<SCMvisage>);
    InstallServerMessageReader(96, ReadServerMessage<SCMmultinewsob>);
    InstallServerMessageReader(97, ReadServerMessage<SCMnudge>);
    InstallServerMessageReader(121, ReadServerMessage<SCMxpupdate>);
    // Type 126, like 155 below, merely stores its payload when read; the change to the game waits
    // for Action.
    InstallServerMessageReader(126, ReadServerMessage<SCMupdatemissionindicators>);
    InstallServerMessageReader(134, ReadServerMessage<SCMBulkgalmap>);
    InstallServerMessageReader(150, ReadServerMessage<SCMteamskill>);
    InstallServerMessageReader(154, ReadServerMessage<SCMVisageSkin>);
    InstallServerMessageReader(155, ReadServerMessage<SCMspecialmissionindicator>);
    InstallServerMessageReader(158, ReadServerMessage<SCMVisageSkinList>);
    InstallServerMessageReader(163, ReadServerMessage<SCMSkillPointDebt>);
    InstallServerMessageReader(164, ReadServerMessage<SCMownershipslots>);
    InstallServerMessageReader(165, ReadServerMessage<SCMwormholeUpdate>);
    InstallServerMessageReader(166, ReadServerMessage<SCMadvskillpoints>);
    InstallServerMessageReader(167, ReadServerMessage<SCMlockoutlist>);
    InstallServerMessageReader(181, ReadServerMessage<SCMSendSkills>);
    InstallServerMessageReader(182, ReadServerMessage<SCMguideList>);
    InstallServerMessageReader(187, ReadServerMessage<SCMmicroposupdate>);
    InstallServerMessageReader(188, ReadServerMessage<SCMInfluenceRankings>);
    InstallServerMessageReader(190, ReadServerMessage<SCMrangerMarks>);
}
