// The server message catalogue: one entry per server type, in type order, with the type's "SC_" name and
// the reader of its class. A type without a reader takes the "no such message" path; a type without a
// name is logged as "Unknown:" and its number. The classes of src/messages install their readers at set-up
// (InstallServerMessages in messages/message_catalogue.cpp lists them).
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/listener_messages.h"
#include "net/ping.h"
#include "net/request_manager.h"
#include "net/server_globals.h"

#include <glog/logging.h>

#include <array>
#include <iterator>

namespace
{
// The reader is null when a row leaves out its last initialiser. Null in either pointer is a valid
// state: the lookups below then fall back to the installed readers or to the number.
struct ServerMessageEntry
{
    // Being eight bits wide, the type indexes the 256-slot tables below without a range check.
    uint8_t type;
    const char* name;
    ServerMessageReader read = nullptr;
};

// Numbers may be skipped, as 115, 157 and 174 are, but may not repeat or go backwards. Skipping a
// number differs from giving it a row with a null name: 135 has a row and so can be given a reader
// at set-up, while 115 cannot.
constexpr ServerMessageEntry kServerMessages[] = {
    {0, "SC_debug"},
    {1, "SC_ping", ReadServerMessage<SCMping>},
    {2, "SC_hello"},
    {3, "SC_goodbye"},
    {4, "SC_string"},
    {5, "SC_newversion"},
    {6, "SC_wrongpassword"},
    {7, "SC_alert"},
    {8, "SC_newsob"},
    {9, "SC_newcontrol"},
    {10, "SC_controldata"},
    {11, "SC_sobposition"},
    {12, "SC_sobgone"},
    {13, "SC_shields"},
    {14, "SC_credits"},
    {15, "SC_kills"},
    {16, "SC_textmessage"},
    {17, "SC_stngood"},
    {18, "SC_dock"},
    {19, "SC_undock"},
    {20, "SC_death"},
    {21, "SC_item"},
    {22, "SC_itemquant"},
    {23, "SC_shipdetail"},
    {24, "SC_galaxy"},
    {25, "SC_newdockedsob"},
    {26, "SC_dockedshipgone"},
    {27, "SC_targetdata"},
    {28, "SC_vendlist", ReadServerMessage<SCMvendlist>},
    {29, "SC_basestatus"},
    {30, "SC_bboard"},
    {31, "SC_itemdesc"},
    {32, "SC_playsound"},
    {33, "SC_juice"},
    {34, "SC_cloak"},
    {35, "SC_construction"},
    {36, "SC_constructionstatus"},
    {37, "SC_blueprint"},
    {38, "SC_team"},
    {39, "SC_teamdata"},
    {40, "SC_teammember"},
    {41, "SC_listselection"},
    {42, "SC_textentry"},
    {43, "SC_stationstory"},
    {44, "SC_topplayers", ReadServerMessage<SCMtopplayers>},
    {45, "SC_galmap"},
    {46, "SC_sendgoodsrecord"},
    {47, "SC_updatemass"},
    {48, "SC_soulfood"},
    {49, "SC_quickkey"},
    {50, "SC_topteams", ReadServerMessage<SCMtopteams>},
    {51, "SC_addchatuser"},
    {52, "SC_orders"},
    {53, "SC_soblocation"},
    {54, "SC_propertyreport"},
    {55, "SC_propertyreportfini"},
    {56, "SC_stngoodeof"},
    {57, "SC_sobxml"},
    {58, "SC_loginfail"},
    {59, "SC_colonystatus"},
    {60, "SC_skill"},
    {61, "SC_stationskill"},
    {62, "SC_skillpoints"},
    {63, "SC_openurl"},
    {64, "SC_characterlist"},
    {65, "SC_connecttxtmsg"},
    {66, "SC_newsobnopos"},
    {67, "SC_disconnect"},
    {68, "SC_updateclient"},
    {69, "SC_event"},
    {70, "SC_jumpresult"},
    {71, "SC_domstate"},
    {72, "SC_shieldreadout"},
    {73, "SC_greetrequest"},
    {74, "SC_openbrowser"},
    {75, "SC_fireilluminate"},
    {76, "SC_missionlist"},
    {77, "SC_missiondetails"},
    {78, "SC_missionaction"},
    {79, "SC_contextsob"},
    {80, "SC_galcontext"},
    {81, "SC_pillboxowner"},
    {82, "SC_group"},
    {83, "SC_groupmember"},
    {84, "SC_sobBuffs"},
    {85, "SC_blueprintdesc"},
    {86, "SC_announcementmsg"},
    {87, "SC_galaxylistend"},
    {88, "SC_towableships"},
    {89, "SC_moderatorplayerlist"},
    {90, "SC_stngoodlist"},
    {91, "SC_itemlist"},
    {92, "SC_venditem"},
    {93, "SC_undostatus"},
    {94, "SC_clearblueprints"},
    {95, "SC_visage"},
    {96, "SC_multinewsob"},
    {97, "SC_nudge"},
    {98, "SC_guestcreated"},
    {99, "SC_guestconverted"},
    {100, "SC_accountcreated"},
    {101, "SC_actionfailed"},
    {102, "SC_refer"},
    {103, nullptr, ReadServerMessage<SCMtoolargemessage>},
    {104, "SC_selectitems"},
    {105, "SC_friends"},
    {106, "SC_wars"},
    {107, "SC_animmode"},
    {108, "SC_itemlist_independent"},
    {109, "SC_sendashipsecondaryinfos"},
    {110, "SC_rtsfeedback"},
    {111, "SC_floatingmsg"},
    {112, "SC_shieldsdetails"},
    {113, "SC_targetoptions"},
    {114, "SC_capacitancedata"},
    {116, "SC_openinventory"},
    {117, "SC_juicedetails"},
    {118, "SC_trade"},
    {119, "SC_closetrade"},
    {120, "SC_confirmtrade"},
    {121, "SC_xpupdate"},
    {122, "SC_sendnews"},
    {123, "SC_visualindicatorattached"},
    {124, "SC_visualindicatorposition"},
    {125, "SC_serveroptions", ReadServerMessage<SCMoptions>},
    {126, "SC_missionindicators"},
    {127, "SC_serverglobals", ReadServerMessage<SCMserverglobals>},
    {128, "SC_itemdurability"},
    {129, "SC_updatetarget"},
    {130, "SC_cancelap"},
    {131, "SC_rpong", ReadServerMessage<SCMrpong>},
    {132, "SC_exportvendibles"},
    {133, "SC_shipweapons"},
    {134, "SC_bulkgalmap"},
    {135, nullptr},
    {136, nullptr},
    {137, "SC_tslstatus"},
    {138, "SC_tslcredits"},
    {139, "SC_tslstorage"},
    {140, "SC_team_recruitment_team_list"},
    {141, "SC_team_recruitment_team_update"},
    {142, "SC_team_recruitment_team_remove"},
    {143, "SC_team_recruitment_recruit_state"},
    {144, "SC_team_recruitment_members_list"},
    {145, "SC_team_recruitment_members_update"},
    {146, "SC_team_recruitment_members_remove"},
    {147, "SC_space_points_status"},
    {148, "SC_full_service_status"},
    {149, nullptr},
    {150, nullptr},
    {151, nullptr},
    {152, nullptr},
    {153, nullptr},
    {154, "SC_visageskin"},
    {155, nullptr},
    {156, nullptr},
    {158, nullptr},
    {159, "SC_sendShipStats"},
    {160, "SC_sendBuffs"},
    {161, "SC_sendBuffedStats"},
    {162, "SC_bonusConstructionSpeed"},
    {163, "SC_skillPointDebt"},
    {164, "SC_ownershipslots"},
    {165, "SC_wormholeupdate"},
    {166, nullptr},
    {167, nullptr},
    {168, "SC_pillboxMobilePositionUpdate"},
    {169, nullptr},
    {170, "SC_sendAccountList"},
    {171, nullptr},
    {172, nullptr},
    {173, nullptr},
    {175, nullptr, ReadServerMessage<SCMResponseItemRaritiesBulk>},
    {176, nullptr, ReadServerMessage<SCMResponseStationNamesBulk>},
    {177, nullptr},
    {178, nullptr},
    {181, nullptr},
    {182, nullptr},
    {183, nullptr},
    {184, nullptr},
    {185, nullptr},
    {186, "SC_accountInfo"},
    {187, "SC_microPosUp"},
    {188, "SC_influence"},
    {189, nullptr},
    {190, "SC_rangerMarks"},
    {191, nullptr},
    {192, nullptr},
    {255, "SC_ERROR"},
};

// Compares each row with the one before it; equal numbers fail as well as falling ones. 114
// followed by 116 passes, 114 followed by 114 would return false.
constexpr bool TypesAscend()
{
    for (size_t i = 1; i < std::size(kServerMessages); ++i)
        if (kServerMessages[i - 1].type >= kServerMessages[i].type)
            return false;
    return true;
}
// Stops the build on a bad table. Without it a repeated type would compile, and the later row
// would silently replace the earlier one in kByType.
static_assert(TypesAscend(), "one entry per server type, in type order");

// The rows spread out by type at compile time, so a lookup is one index instead of a search. A
// slot without a row stays zero: kByType[115] has a null name and reader, and its type reads 0, so
// that field does not tell whether a type is listed.
constexpr std::array<ServerMessageEntry, 256> kByType = []
{
    std::array<ServerMessageEntry, 256> byType{};
    for (const ServerMessageEntry& entry : kServerMessages)
        byType[entry.type] = entry;
    return byType;
}();

// The types the catalogue lists, named or not.
constexpr std::array<bool, 256> kListed = []
{
    // Needed beside kByType because the name and reader cannot show whether a row exists: both are
    // null for 135 and for 115, yet this table holds true for 135 and false for 115.
    std::array<bool, 256> listed{};
    for (const ServerMessageEntry& entry : kServerMessages)
        listed[entry.type] = true;
    return listed;
}();
} // namespace

namespace
{
// Readers added at run time, one slot per type, null at first. The slots are plain pointers
// without a lock, so installing has to be finished before another thread looks readers up.
std::array<ServerMessageReader, 256>& InstalledReaders()
{
    static std::array<ServerMessageReader, 256> readers{};
    return readers;
}
} // namespace

// The table's own reader wins, then the installed one. Type 1 is answered from its row; type 2 has
// no reader there, so the answer is what was installed for it, or null if nothing was.
ServerMessageReader FindServerMessageReader(uint8_t type)
{
    if (kByType[type].read != nullptr)
        return kByType[type].read;
    return InstalledReaders()[type];
}

// Takes a type that has a row but no reader in it: 2 is accepted, 1 fails because its row names a
// reader, 115 fails because it has no row. A second install for one type passes the check and
// replaces the first.
void InstallServerMessageReader(uint8_t type, ServerMessageReader read)
{
    // A failed CHECK logs the text and ends the process. The type is widened to int because a
    // uint8_t would be streamed as a character.
    CHECK(kListed[type] && kByType[type].read == nullptr)
        << "server type " << int{type} << " is not in the catalogue or has a reader there already";
    InstalledReaders()[type] = read;
}

// The name does not depend on a reader: 1 gives "SC_ping", while 103 has a reader but a null name
// and gives "Unknown:103". Unlisted types such as 115 take the same fallback.
std::string MessageTypeName(uint8_t type)
{
    if (const char* name = kByType[type].name)
        return name;
    return "Unknown:" + std::to_string(type);
}
