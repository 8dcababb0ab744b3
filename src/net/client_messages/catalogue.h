// The client message catalogue: every client message class, in type-number order. Each class's fields are
// listed in wire order at its definition in the family headers below; docs/protocol.md tables them.
#pragma once

#include "net/client_messages/character_messages.h"
#include "net/client_messages/connection_messages.h"
#include "net/client_messages/flight_messages.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/social_messages.h"
#include "net/client_messages/station_messages.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Carries the message classes purely as types, so no message object is needed to walk them. The
// same pack feeds both members, which keeps the numbers in kTypes and the visits of ForEach in one
// order. ForEach folds over the comma operator, so visits run strictly left to right; the visitor
// needs a call operator templated on the message class.
template <typename... Messages> struct ClientMessageList
{
    // A list of CSMacquireskill and CSMopenmission gives {55, 62}. The braces reject at compile
    // time a constant that does not fit in a byte.
    static constexpr std::array<uint8_t, sizeof...(Messages)> kTypes{Messages::kType...};

    // Calls visit.template operator()<Message>() for every message, in list order.
    template <typename Visitor> static void ForEach(Visitor&& visit)
    {
        (visit.template operator()<Messages>(), ...);
    }
};

using ClientMessageCatalogue = ClientMessageList<
    CSMpong, CSMgetstngoods, CSMundock, CSMbuy, CSMsell, CSMsellreg, CSMgetitemdesc, CSMtextmessage, CSMequip,
    CSMgetstnships, CSMselectship, CSMsuicide, CSMdropitem, CSMuseitem, CSMtarget, CSMtransferitem,
    CSMchangebase, CSMgetvendlist, CSMsetvend, CSMxferfunds, CSMgetstnbboard, CSMnewbulletin,
    CSMgetconstruction, CSMconstructionorder, CSMteamcontrol, CSMgettargetoptions, CSMmadelistselection,
    CSMmadetextentry, CSMgettopplayers, CSMgetgalmap, CSMupdategoodsrecord, CSMsetquickkey, CSMgettopteams,
    CSMsafety, CSMorders, CSMgetpropertylist, CSMstalkermsg, CSMhelpmsg, CSMcreatesob, CSMsetsobxml,
    CSMgetstnskillz, CSMacquireskill, CSMselectcharacter, CSMcharactercreate, CSMsendcolonyinfo,
    CSMreleaseslave, CSMsellship, CSMopenmission, CSMacceptmission, CSMabortmission, CSMfinishmission,
    CSMmymissions, CSMresetsecondaryskills, CSMtowships, CSMmoderatormute, CSMgetblueprintdesc,
    CSMsetannouncementmsg, CSMgetannouncementmsg, CSMgettowableships, CSMmoderatorgetplayerlist,
    CSMgetvenditems, CSMundotransaction, CSMrequestvisage, CSMtransfertype, CSMtransferall, CSMsetshipalias,
    CSMcreateaccount, CSMrefer, CSMunhate, CSMgetashipinventory, CSMgetashipsecondaryinfos,
    CSMrtsNormalwithpos, CSMrtsQueuedwithpos, CSMteam, CSMgroup, CSMretargetoption, CSMcanceltrade,
    CSMtradeitem, CSMtradecredits, CSMconfirmtrade, CSMoptions, CSMrepairitems, CSMRequestVendibleExport,
    CSMImportVendibles, CSMdestroyItem, CSMactivatemission, CSMdeactivatemission, CSMgetconstructiondesc,
    CSMTSLgetstatus, CSMTSLtransferstorage, CSMTSLcredits, CSMTSLupgradestorage, CSMTeamRecruitmentTeamJoin,
    CSMTeamRecruitmentTeamCancelAllJoin, CSMTeamRecruitmentTeamRefresh, CSMTeamRecruitmentRecruitRefresh,
    CSMTeamRecruitmentRecruitViewer, CSMTeamRecruitmentRecruitStart, CSMTeamRecruitmentRecruitStop,
    CSMTeamRecruitmentRecruitAccept, CSMTeamRecruitmentRecruitReject, CSMFullServiceUse, CSMFullServiceBuy,
    CSMacquireTeamskill, CSMneurobind, CSMTranswarp, CSMremoteorder, CSMRequestSkins, CSMSelectSkins,
    CSMRequestShipStats, CSMShipStatWindow, CSMSkillPointDebt, CSMClosedInventory, CSMgetownershipslots,
    CSMgetLockoutList, CSMSetItemPinned, CSMSteamAuth, CSMTranswarpUpdate, CSMRequestDummyItem,
    CSMgettopdgsquads, CSMsetinstancedifficulty, CSMInitiateMTX, CSMBuySubscription, CSMdoINeedSkillInfos,
    CSMrequestGuides, CSMRedeemSteamOffer, CSMpersonaWeaponSelect, CSMGetModSystemParameters, CSMNeuroRoll,
    CSMNeuroRollPick, CSMDisassemble, CSMGameStorePurchase, CSMTweakWindow, CSMmodstrip, CSMdissolveItem,
    CSMGetServerGlobals, CSMlogon, CSMSecureLogon, CSMlogout, CSMrping, CSMsobposition, CSMdock,
    CSMstarttrade, CSMjump, CSMrtsNormalwithsob, CSMrtsQueuedwithsob, CSMRequestItemRaritiesBulk,
    CSMRequestStationNameBulk>;

// Compares neighbours only, which is enough to prove the order of the whole array. It is constexpr
// so that the assertion below can run it during compilation; an empty array passes.
constexpr bool TypesAscend(const auto& types)
{
    for (size_t i = 0; i < types.size(); ++i)
    {
        // Needed as a separate test, since a final entry of 255 would still be in ascending order.
        if (types[i] == CSmessage::kBaseType)
            return false;
        // Equality fails too, so this also rules out two classes sharing a number: 55, 62, 62
        // stops at the third entry. The test on i comes first because the first entry has no
        // predecessor to read.
        if (i > 0 && types[i - 1] >= types[i])
            return false;
    }
    return true;
}

// A new message must be inserted at the place its number demands, not appended. Putting
// CSMgetLockoutList (149) ahead of CSMgetownershipslots (148), for example, stops the build here.
static_assert(TypesAscend(ClientMessageCatalogue::kTypes),
              "client messages stand in type-number order, one per type, none with the base's 255");
