/*
 * Checks the messages between players and teams: chat, friends, moderation, recruitment, and bulk
 * requests for names. SocialWireCases holds the expected type and payload for them, and the test
 * passes the whole table to ExpectWire. Most rows build a message and send it in one expression.
 * The two bulk requests at the end need a further step, because their request id is set on the
 * object between construction and Send.
 */
#include "net/client_messages/social_messages.h"

#include "wire_case.h"

std::vector<WireCase> SocialWireCases()
{
    // Some layouts depend on a value. Chat writes the channel before the text, although the
    // constructor takes it second, and the rows on channel 3 add a recipient string. That string
    // is written even when empty, as a single zero byte, so the field is still present. A friends
    // message with code 0 drops its name, while code 1 sends it.
    return {
        One(
            "chat line: channel, text", [] { CSMtextmessage("/showsquaddamage", 0).Send(); }, 15,
            WireBytes().U8(0).Str("/showsquaddamage")),
        One(
            "private channel adds the recipient", [] { CSMtextmessage("hi", 3, "Rook").Send(); }, 15,
            WireBytes().U8(3).Str("hi").Str("Rook")),
        One(
            "private channel with no recipient: one zero byte", [] { CSMtextmessage("/mc SPEX", 3).Send(); },
            15, WireBytes().U8(3).Str("/mc SPEX").Str("")),
        One(
            "team control", [] { CSMteamcontrol("tithe", 0, 1250).Send(); }, 35,
            WireBytes().Str("tithe").I32(0).I64(1250)),
        One(
            "list selection", [] { CSMmadelistselection("faction", 4, "b2").Send(); }, 37,
            WireBytes().Str("faction").I32(4).Str("b2")),
        One(
            "text entry", [] { CSMmadetextentry("rename", -1, "Bastion").Send(); }, 38,
            WireBytes().Str("rename").I32(-1).Str("Bastion")),
        One("friends list request: the code alone", [] { CSMstalkermsg(0, "ignored").Send(); }, 49, {0}),
        One(
            "add a friend", [] { CSMstalkermsg(1, "Rook").Send(); }, 49, WireBytes().U8(1).Str("Rook")),
        One(
            "object XML", [] { CSMsetsobxml(8, "<sob/>").Send(); }, 53, WireBytes().I32(8).Str("<sob/>")),
        One(
            "mute", [] { CSMmoderatormute("Rook", 30, "spam").Send(); }, 71,
            WireBytes().Str("Rook").I32(30).Str("spam")),
        One(
            "set announcement", [] { CSMsetannouncementmsg(0, "Welcome").Send(); }, 74,
            WireBytes().U8(0).Str("Welcome")),
        One("get announcement", [] { CSMgetannouncementmsg().Send(); }, 75, {}),
        One("moderator player list", [] { CSMmoderatorgetplayerlist().Send(); }, 77, {}),
        One(
            "unhate", [] { CSMunhate("Rook").Send(); }, 90, WireBytes().Str("Rook")),
        One(
            "team: invite by player id", [] { CSMteam(1, 1, 55, "", 0).Send(); }, 98,
            WireBytes().I32(1).I32(1).I32(55).Str("").I64(0)),
        One(
            "squad: invite by name", [] { CSMgroup(1, 2, 0, "Rook").Send(); }, 99,
            WireBytes().I32(1).I32(2).I32(0).Str("Rook")),
        One(
            "recruitment join", [] { CSMTeamRecruitmentTeamJoin(1, 21).Send(); }, 123,
            WireBytes().U8(1).I32(21)),
        One("recruitment cancel all", [] { CSMTeamRecruitmentTeamCancelAllJoin().Send(); }, 124, {}),
        One("recruitment team refresh", [] { CSMTeamRecruitmentTeamRefresh().Send(); }, 125, {}),
        One("recruitment recruit refresh", [] { CSMTeamRecruitmentRecruitRefresh().Send(); }, 126, {}),
        One("recruitment viewer", [] { CSMTeamRecruitmentRecruitViewer(1).Send(); }, 127, {1}),
        One(
            "recruitment start: levels, count, classes",
            [] {
                // Here the count is written, as a 32-bit value between the levels and the classes.
                // The two 2s in the expected bytes are different things: the first is the number
                // of classes, the second is the first class.
                CSMTeamRecruitmentRecruitStart(5, 40, {2, 3}).Send();
            },
            128, WireBytes().I32(5).I32(40).I32(2).I32(2).I32(3)),
        One("recruitment stop", [] { CSMTeamRecruitmentRecruitStop().Send(); }, 129, {}),
        One(
            "recruitment accept", [] { CSMTeamRecruitmentRecruitAccept(66).Send(); }, 130,
            WireBytes().I32(66)),
        One(
            "recruitment reject", [] { CSMTeamRecruitmentRecruitReject(66).Send(); }, 131,
            WireBytes().I32(66)),
        One(
            "team skill", [] { CSMacquireTeamskill(14).Send(); }, 134, WireBytes().I16(14)),
        One(
            "instance difficulty", [] { CSMsetinstancedifficulty(150).Send(); }, 158, WireBytes().I32(150)),
        One(
            "item names in UTF-8 after the request id and count; a lone surrogate becomes U+FFFD",
            []
            {
                // The names cover one-, two- and four-byte UTF-8 sequences. Where wchar_t is 16
                // bits, the third name is a surrogate pair that must be joined into one character
                // before encoding. The last name is built from a number because a string literal
                // may not name a surrogate code point; having no partner, it is replaced by the
                // three bytes EF BF BD.
                CSMRequestItemRaritiesBulk rarities(
                    {L"Plasma", L"\u00e9t\u00e9", L"\U0001F680", std::wstring(1, wchar_t(0xD800))});
                // Must be set before Send, as the id is the first field of the payload. The count
                // after it is the number of names, here 4.
                rarities.requestId = 17;
                rarities.Send();
            },
            251,
            WireBytes()
                .I32(17)
                .I32(4)
                .Str("Plasma")
                .Str("\xC3\xA9t\xC3\xA9")
                .Str("\xF0\x9F\x9A\x80")
                .Str("\xEF\xBF\xBD")),
        One(
            "station names: per link its name, id count and ids",
            []
            {
                // There are two levels of counting: the number of links, then for each link the
                // number of its ids. A link without ids still writes its 0, otherwise a reader
                // would take the bytes that follow for ids.
                CSMRequestStationNameBulk stations({{"Haven", {3, 4}}, {"Nowhere", {}}});
                // As with the item names, the id has to be in place before the message is written.
                stations.requestId = 18;
                stations.Send();
            },
            252, WireBytes().I32(18).I32(2).Str("Haven").I32(2).I32(3).I32(4).Str("Nowhere").I32(0)),
    };
}

TEST(SocialMessages, WireLayout)
{
    ExpectWire(SocialWireCases());
}
