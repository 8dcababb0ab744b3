/*
 * Turns the type byte of a server packet into readable text by a direct look-up in a constant
 * table. The byte itself is the index, so the position of an entry is its meaning and the order of
 * the table must follow the type numbers. Entries without a name are null, and MessageTypeName
 * replaces them with a text that carries the number. There is no changing state, so calls need no
 * order and no lock.
 */
#include "net/sc_message.h"

#include <iterator>

namespace
{
// Types without a name are null. Indexed by type; the trailing comments name the message classes.
constexpr const char* kServerTypeNames[] = {
    "SC_debug",                           // 0
    "SC_ping",                            // 1 SCMping
    "SC_hello",                           // 2 SCMhello
    "SC_goodbye",                         // 3
    "SC_string",                          // 4
    "SC_newversion",                      // 5
    "SC_wrongpassword",                   // 6
    "SC_alert",                           // 7 SCMalert
    "SC_newsob",                          // 8 SCMnewsob
    "SC_newcontrol",                      // 9 SCMnewcontrol
    "SC_controldata",                     // 10 SCMcontroldata
    "SC_sobposition",                     // 11 SCMsobposition
    "SC_sobgone",                         // 12 SCMsobgone
    "SC_shields",                         // 13 SCMshields
    "SC_credits",                         // 14 SCMcredits
    "SC_kills",                           // 15 SCMkills
    "SC_textmessage",                     // 16 SCMtextmessage
    "SC_stngood",                         // 17 SCMstngood
    "SC_dock",                            // 18 SCMdock
    "SC_undock",                          // 19 SCMundock
    "SC_death",                           // 20 SCMdeath
    "SC_item",                            // 21 SCMitem
    "SC_itemquant",                       // 22 SCMitemquant
    "SC_shipdetail",                      // 23 SCMshipdetail
    "SC_galaxy",                          // 24 SCMgalaxy
    "SC_newdockedsob",                    // 25 SCMnewdockedsob
    "SC_dockedshipgone",                  // 26 SCMdockedshipgone
    "SC_targetdata",                      // 27 SCMtargetdata
    "SC_vendlist",                        // 28 SCMvendlist
    "SC_basestatus",                      // 29 SCMbasestatus
    "SC_bboard",                          // 30 SCMbboard
    "SC_itemdesc",                        // 31 SCMitemdesc
    "SC_playsound",                       // 32 SCMplaysound
    "SC_juice",                           // 33 SCMjuice
    "SC_cloak",                           // 34 SCMcloak
    "SC_construction",                    // 35 SCMconstruction
    "SC_constructionstatus",              // 36 SCMconstructionstatus
    "SC_blueprint",                       // 37 SCMblueprint
    "SC_team",                            // 38 SCMteam
    "SC_teamdata",                        // 39 SCMteamdata
    "SC_teammember",                      // 40 SCMteammember
    "SC_listselection",                   // 41 SCMlistselection
    "SC_textentry",                       // 42 SCMtextentry
    "SC_stationstory",                    // 43 SCMstationstory
    "SC_topplayers",                      // 44 SCMtopplayers
    "SC_galmap",                          // 45 SCMgalmap
    "SC_sendgoodsrecord",                 // 46 SCMsendgoodsrecord
    "SC_updatemass",                      // 47 SCMupdatemass
    "SC_soulfood",                        // 48 SCMsoulfood
    "SC_quickkey",                        // 49 SCMquickkey
    "SC_topteams",                        // 50 SCMtopteams
    "SC_addchatuser",                     // 51 SCMaddchatuser
    "SC_orders",                          // 52 SCMorders
    "SC_soblocation",                     // 53 SCMsoblocation
    "SC_propertyreport",                  // 54 SCMpropertyreport
    "SC_propertyreportfini",              // 55 SCMpropertyreportfini
    "SC_stngoodeof",                      // 56 SCMstngoodeof
    "SC_sobxml",                          // 57 SCMsobxml
    "SC_loginfail",                       // 58 SCMloginfail
    "SC_colonystatus",                    // 59 SCMcolonystatus
    "SC_skill",                           // 60 SCMskill
    "SC_stationskill",                    // 61 SCMstationskill
    "SC_skillpoints",                     // 62 SCMskillpoints
    "SC_openurl",                         // 63 SCMopenurl
    "SC_characterlist",                   // 64 SCMcharacterlist
    "SC_connecttxtmsg",                   // 65 SCMconnecttxtmsg
    "SC_newsobnopos",                     // 66 SCMnewsobnopos
    "SC_disconnect",                      // 67 SCMdisconnect
    "SC_updateclient",                    // 68 SCMupdateclient
    "SC_event",                           // 69 SCMevent
    "SC_jumpresult",                      // 70 SCMjumpresult
    "SC_domstate",                        // 71 SCMdomstate
    "SC_shieldreadout",                   // 72 SCMshieldreadout
    "SC_greetrequest",                    // 73 SCMgreetrequest
    "SC_openbrowser",                     // 74 SCMopenbrowser
    "SC_fireilluminate",                  // 75 SCMfireilluminate
    "SC_missionlist",                     // 76 SCMmissionlist
    "SC_missiondetails",                  // 77 SCMmissiondetails
    "SC_missionaction",                   // 78 SCMmissionaction
    "SC_contextsob",                      // 79 SCMcontextsob
    "SC_galcontext",                      // 80 SCMgalcontext
    "SC_pillboxowner",                    // 81 SCMPillboxOwner
    "SC_group",                           // 82 SCMgroup
    "SC_groupmember",                     // 83 SCMgroupmember
    "SC_sobBuffs",                        // 84 SCMsobBuffs
    "SC_blueprintdesc",                   // 85 SCMblueprintdesc
    "SC_announcementmsg",                 // 86 SCMannouncementmsg
    "SC_galaxylistend",                   // 87 SCMgalaxylistend
    "SC_towableships",                    // 88 SCMtowableships
    "SC_moderatorplayerlist",             // 89 SCMmoderatorplayerlist
    "SC_stngoodlist",                     // 90 SCMstngoodlist
    "SC_itemlist",                        // 91 SCMitemlist
    "SC_venditem",                        // 92 SCMvenditem
    "SC_undostatus",                      // 93 SCMundostatus
    "SC_clearblueprints",                 // 94 SCMclearblueprints
    "SC_visage",                          // 95 SCMvisage
    "SC_multinewsob",                     // 96 SCMmultinewsob
    "SC_nudge",                           // 97 SCMnudge
    "SC_guestcreated",                    // 98 SCMguestcreated
    "SC_guestconverted",                  // 99
    "SC_accountcreated",                  // 100 SCMaccountcreated
    "SC_actionfailed",                    // 101 SCMactionfailed
    "SC_refer",                           // 102 SCMrefer
    nullptr,                              // 103 SCMtoolargemessage
    "SC_selectitems",                     // 104 SCMselectitems
    "SC_friends",                         // 105 SCMfriends
    "SC_wars",                            // 106 SCMwars
    "SC_animmode",                        // 107 SCManimmode
    "SC_itemlist_independent",            // 108 SCMitemlist_independent
    "SC_sendashipsecondaryinfos",         // 109 SCMsendashipsecondaryinfo
    "SC_rtsfeedback",                     // 110 SCMrtsfeedback
    "SC_floatingmsg",                     // 111 SCMfloatingmsg
    "SC_shieldsdetails",                  // 112 SCMshieldsdetails
    "SC_targetoptions",                   // 113 SCMtargetoptions
    "SC_capacitancedata",                 // 114 SCMcapacitancedata
    nullptr,                              // 115
    "SC_openinventory",                   // 116 SCMopeninventory
    "SC_juicedetails",                    // 117 SCMjuicedetails
    "SC_trade",                           // 118 SCMtrade
    "SC_closetrade",                      // 119 SCMclosetrade
    "SC_confirmtrade",                    // 120 SCMconfirmtrade
    "SC_xpupdate",                        // 121 SCMxpupdate
    "SC_sendnews",                        // 122 SCMsendnews
    "SC_visualindicatorattached",         // 123 SCMvisualindicatorAttached
    "SC_visualindicatorposition",         // 124 SCMvisualindicatorPosition
    "SC_serveroptions",                   // 125 SCMoptions
    "SC_missionindicators",               // 126 SCMupdatemissionindicators
    "SC_serverglobals",                   // 127 SCMserverglobals
    "SC_itemdurability",                  // 128 SCMitemdurability
    "SC_updatetarget",                    // 129 SCMupdateCurTarget
    "SC_cancelap",                        // 130 SCMcancelAp
    "SC_rpong",                           // 131 SCMrpong
    "SC_exportvendibles",                 // 132 SCMexportVendibles
    "SC_shipweapons",                     // 133 SCMshipweapons
    "SC_bulkgalmap",                      // 134 SCMBulkgalmap
    nullptr,                              // 135 SCMnotification
    nullptr,                              // 136 SCMconstructiondesc
    "SC_tslstatus",                       // 137 SCMTSLstatus
    "SC_tslcredits",                      // 138 SCMTSLcredits
    "SC_tslstorage",                      // 139 SCMTSLstorage
    "SC_team_recruitment_team_list",      // 140 SCMTeamRecruitmentTeamList
    "SC_team_recruitment_team_update",    // 141 SCMTeamRecruitmentTeamUpdate
    "SC_team_recruitment_team_remove",    // 142 SCMTeamRecruitmentTeamRemove
    "SC_team_recruitment_recruit_state",  // 143 SCMTeamRecruitmentRecruitState
    "SC_team_recruitment_members_list",   // 144 SCMTeamRecruitmentMembersList
    "SC_team_recruitment_members_update", // 145 SCMTeamRecruitmentMembersUpdate
    "SC_team_recruitment_members_remove", // 146 SCMTeamRecruitmentMembersRemove
    "SC_space_points_status",             // 147 SCMSpacePointsStatus
    "SC_full_service_status",             // 148 SCMFullServiceStatus
    nullptr,                              // 149 SCMTranswarp
    nullptr,                              // 150 SCMteamskill
    nullptr,                              // 151 SCMBarrelRoll
    nullptr,                              // 152 SCMQueueCount
    nullptr,                              // 153 SCMStoryBox
    "SC_visageskin",                      // 154 SCMVisageSkin
    nullptr,                              // 155 SCMspecialmissionindicator
    nullptr,                              // 156 SCMOpenTradeTab
    nullptr,                              // 157
    nullptr,                              // 158 SCMVisageSkinList
    "SC_sendShipStats",                   // 159 SCMSendShipStats
    "SC_sendBuffs",                       // 160 SCMSendBuffs
    "SC_sendBuffedStats",                 // 161 SCMSendBuffedStats
    "SC_bonusConstructionSpeed",          // 162 SCMbonusConstructionSpeed
    "SC_skillPointDebt",                  // 163 SCMSkillPointDebt
    "SC_ownershipslots",                  // 164 SCMownershipslots
    "SC_wormholeupdate",                  // 165 SCMwormholeUpdate
    nullptr,                              // 166 SCMadvskillpoints
    nullptr,                              // 167 SCMlockoutlist
    "SC_pillboxMobilePositionUpdate",     // 168 SCMPillboxMobileFormationUpdate
    nullptr,                              // 169 SCMPillboxFormation
    "SC_sendAccountList",                 // 170 SCMSteamAccountList
    nullptr,                              // 171 SCMTranswarpUpdate
    nullptr,                              // 172 SCMstngoodcomplexvendible
    nullptr,                              // 173 SCMDummyItem
    nullptr,                              // 174
    nullptr,                              // 175 SCMResponseItemRaritiesBulk
    nullptr,                              // 176 SCMResponseStationNamesBulk
    nullptr,                              // 177 SCMtopdgsquads
    nullptr,                              // 178 SCMmtxResult
    nullptr,                              // 179
    nullptr,                              // 180
    nullptr,                              // 181 SCMSendSkills
    nullptr,                              // 182 SCMguideList
    nullptr,                              // 183 SCMavailableOffers
    nullptr,                              // 184 SCMSteamAuthResponse
    nullptr,                              // 185 SCMIngameStoreInfo
    "SC_accountInfo",                     // 186 SCMAccountInfo
    "SC_microPosUp",                      // 187 SCMmicroposupdate
    "SC_influence",                       // 188 SCMInfluenceRankings
    nullptr,                              // 189 SCMModalMsg
    "SC_rangerMarks",                     // 190 SCMrangerMarks
    nullptr,                              // 191 SCMSendModSystemState
    nullptr,                              // 192 SCMSendModificationRollChoices
    nullptr,                              // 193
    nullptr,                              // 194
    nullptr,                              // 195
    nullptr,                              // 196
    nullptr,                              // 197
    nullptr,                              // 198
    nullptr,                              // 199
    nullptr,                              // 200
    nullptr,                              // 201
    nullptr,                              // 202
    nullptr,                              // 203
    nullptr,                              // 204
    nullptr,                              // 205
    nullptr,                              // 206
    nullptr,                              // 207
    nullptr,                              // 208
    nullptr,                              // 209
    nullptr,                              // 210
    nullptr,                              // 211
    nullptr,                              // 212
    nullptr,                              // 213
    nullptr,                              // 214
    nullptr,                              // 215
    nullptr,                              // 216
    nullptr,                              // 217
    nullptr,                              // 218
    nullptr,                              // 219
    nullptr,                              // 220
    nullptr,                              // 221
    nullptr,                              // 222
    nullptr,                              // 223
    nullptr,                              // 224
    nullptr,                              // 225
    nullptr,                              // 226
    nullptr,                              // 227
    nullptr,                              // 228
    nullptr,                              // 229
    nullptr,                              // 230
    nullptr,                              // 231
    nullptr,                              // 232
    nullptr,                              // 233
    nullptr,                              // 234
    nullptr,                              // 235
    nullptr,                              // 236
    nullptr,                              // 237
    nullptr,                              // 238
    nullptr,                              // 239
    nullptr,                              // 240
    nullptr,                              // 241
    nullptr,                              // 242
    nullptr,                              // 243
    nullptr,                              // 244
    nullptr,                              // 245
    nullptr,                              // 246
    nullptr,                              // 247
    nullptr,                              // 248
    nullptr,                              // 249
    nullptr,                              // 250
    nullptr,                              // 251
    nullptr,                              // 252
    nullptr,                              // 253
    nullptr,                              // 254
    "SC_ERROR",                           // 255
};
// The look-up has no range check and relies on this: a uint8_t runs from 0 to 255, so 256 entries
// cover each possible index. The array takes its size from the initializer, and a line added or
// lost there stops the build. It checks the count alone: two swapped lines, or one inserted and
// another removed, still pass and put names on the wrong types. To name a type, replace the null
// at its number instead of inserting a line; naming 115, for instance, must leave
// "SC_openinventory" at 116.
static_assert(std::size(kServerTypeNames) == 256, "one entry per type byte");
} // namespace

// Gives a text for each of the 256 values, so callers need not handle a missing name. Type 1 gives
// "SC_ping", 255 gives "SC_ERROR", and 103 gives "Unknown:103". The class names beside the table
// are comments and do not reach the result, even where a type has a class but no name. The text is
// returned as a string of its own, which the caller may keep or change without touching the table.
std::string MessageTypeName(uint8_t type)
{
    // The null test has to come before the conversion to std::string in the return, since building
    // a string from a null pointer is undefined behaviour.
    if (const char* name = kServerTypeNames[type])
        return name;
    // The byte is promoted to int here, so the number appears in decimal and not as a character:
    // type 65 would add "65" rather than "A" if it had no name. "Unknown" says just that the table
    // has no name: types 175 and 176 end up here although the client has classes that parse them,
    // so the text is no sign of an unsupported packet.
    return "Unknown:" + std::to_string(type);
}
