/*
 * Checks the type number and payload bytes of messages about skills, missions, purchases and
 * similar character requests. CharacterWireCases builds a table of rows that pair a lambda sending
 * a message with the type and payload expected for it, and the test hands that table to
 * ExpectWire. A payload of {} means that the message goes out with no body.
 */
#include "net/client_messages/character_messages.h"

#include "wire_case.h"

std::vector<WireCase> CharacterWireCases()
{
    // Field width matters as much as value here. Skill and mission ids take 16 bits: 300 needs
    // both bytes, and -4 covers a negative id. The subscription and store purchase values take 32
    // bits, so a field written in the wrong width changes the payload length and fails its row.
    return {
        One(
            "acquire skill", [] { CSMacquireskill(-4).Send(); }, 55, WireBytes().I16(-4)),
        One(
            "open mission", [] { CSMopenmission(300, 15).Send(); }, 62, WireBytes().I16(300).I16(15)),
        One(
            "accept mission", [] { CSMacceptmission(300).Send(); }, 63, WireBytes().I16(300)),
        One(
            "abort mission", [] { CSMabortmission(300).Send(); }, 64, WireBytes().I16(300)),
        One(
            "finish mission", [] { CSMfinishmission(300).Send(); }, 65, WireBytes().I16(300)),
        One("my missions", [] { CSMmymissions().Send(); }, 66, {}),
        One("reset secondary skills", [] { CSMresetsecondaryskills(2).Send(); }, 67, {2}),
        One(
            "activate mission", [] { CSMactivatemission(300).Send(); }, 116, WireBytes().I16(300)),
        One(
            "deactivate mission", [] { CSMdeactivatemission(300).Send(); }, 117, WireBytes().I16(300)),
        One("skill point debt: the header alone", [] { CSMSkillPointDebt().Send(); }, 145, {}),
        One("ownership slots", [] { CSMgetownershipslots().Send(); }, 148, {}),
        One("lockout list", [] { CSMgetLockoutList().Send(); }, 149, {}),
        One(
            "initiate purchase", [] { CSMInitiateMTX(1, 2, 1).Send(); }, 159, WireBytes().U8(1).U8(2).I32(1)),
        One(
            "buy subscription", [] { CSMBuySubscription(40).Send(); }, 161, WireBytes().I32(40)),
        One("guides", [] { CSMrequestGuides().Send(); }, 164, {}),
        One(
            "redeem Steam offer", [] { CSMRedeemSteamOffer(1).Send(); }, 165, WireBytes().U16(1)),
        One(
            "store purchase", [] { CSMGameStorePurchase(7001).Send(); }, 171, WireBytes().I32(7001)),
    };
}

TEST(CharacterMessages, WireLayout)
{
    ExpectWire(CharacterWireCases());
}
