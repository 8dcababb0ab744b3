/*
 * Checks how chat lines are cut into plain text and clickable links, and how links are completed
 * later by the server. Adding a line with item or station links sends one request and leaves a
 * pending lookup. A reply with the same request id is then dispatched as a packet, the chat raises
 * line_replaced with the new tokens, and the lookup is gone. The tests build replies by hand, so
 * they must read the id from the captured request first.
 */
#include "chat/link_tokens.h"

#include "chat_fixture.h"

#include "core/process_values.h"
#include "model/items/item.h"
#include "net/bufio.h"
#include "net/client_messages/social_messages.h"
#include "net/dispatcher.h"
#include "net/request_manager.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{

using chat::kItemLink;
using chat::kPlaceLink;
using chat::kPlainToken;
using chat::kSquadLink;

// Differs from the fixed place and squad colours, so a token that takes the line's colour can be
// told from one that has its own.
constexpr uint32_t kLine = 0xFF123456;

struct ExpectedToken
{
    int32_t kind;
    std::wstring text;
    std::wstring payload;
    uint32_t colour;
};

// Copies only the fields that can be compared, leaving out the click handlers and the station id
// of each token.
std::vector<ExpectedToken> Describe(const chat::TokenList& tokens)
{
    std::vector<ExpectedToken> described;
    for (const qvgui::QVGUITextToken& token : tokens)
        described.push_back({token.kind, token.text.c_str(), token.payload.c_str(), token.color.color});
    return described;
}

// Lets the test library compare whole vectors of these, and the stream operator below lets it
// print them when they differ.
bool operator==(const ExpectedToken& a, const ExpectedToken& b)
{
    return a.kind == b.kind && a.text == b.text && a.payload == b.payload && a.colour == b.colour;
}

std::ostream& operator<<(std::ostream& out, const ExpectedToken& token)
{
    return out << token.kind << " '" << std::string(token.text.begin(), token.text.end()) << "' '"
               << std::string(token.payload.begin(), token.payload.end()) << "' " << std::hex << token.colour;
}

chat::TokenList Tokens(std::wstring_view line)
{
    return chat::TokenizeChatMessage(irr::video::SColor(kLine), {}, line)->tokens;
}

// Builds the expected bytes with the client's own message class, so the tests need not repeat the
// layout of a text message.
std::vector<uint8_t> TextMessage(const std::string& text)
{
    BufOut out;
    CSMtextmessage(text, 0).WritePayload(out);
    return {out.Bytes().begin(), out.Bytes().end()};
}

// Every line_replaced: the line id and its new tokens.
class ReplacedLines : public sigslot::has_slots<>
{
public:
    // The tokens are stored by value, so they stay readable after the signal has returned.
    void OnReplaced(int id, const chat::TextTokens& tokens) { lines.emplace_back(id, tokens); }
    std::vector<std::pair<int, chat::TokenList>> lines;
};

class LinkTokensTest : public ChatTest
{
protected:
    LinkTokensTest() { chat_->line_replaced.connect(&replaced_, &ReplacedLines::OnReplaced); }
    // Pending lookups are shared by the whole process. Without this, one left unanswered by a test
    // would be counted in the next.
    ~LinkTokensTest() override { chat::ReleasePendingLinkLookups(); }

    ReplacedLines replaced_;

    // The request id of the last packet sent.
    int32_t LastRequestId() const
    {
        // The request id is the first 32-bit value of both kinds of lookup request. The result is
        // -1 when nothing has been sent.
        const std::vector<SentPacket> sent = Sent();
        return sent.empty() ? -1 : BufIn(sent.back().payload).ReadInt32();
    }
};

} // namespace

TEST_F(LinkTokensTest, LinesCutIntoPlainRunsAndLinks)
{
    const uint32_t green = chat::kPlaceLinkGreen;
    const uint32_t cyan = chat::kSquadLinkCyan;
    // A plain run's payload is its text without the first and last character, so "Buy " gives "uy"
    // and "!" gives an empty one. The same cut turns the shown "[Ion Cannon]" into "Ion Cannon".
    // Place and squad links keep what was typed as payload, even where the shown text differs.
    const struct
    {
        std::wstring line;
        std::vector<ExpectedToken> tokens;
    } cases[] = {
        {L"Buy [[Ion Cannon]] now",
         {{kPlainToken, L"Buy ", L"uy", kLine},
          {kItemLink, L"[Ion Cannon]", L"Ion Cannon", kLine},
          {kPlainToken, L" now", L"no", kLine}}},
        {L"[[Ion Cannon]]", {{kItemLink, L"[Ion Cannon]", L"Ion Cannon", kLine}}},
        {L"go @[Alpha]", {{kPlainToken, L"go ", L"o", kLine}, {kPlaceLink, L"[Alpha]", L"Alpha", green}}},
        {L"@[Alpha :123]", {{kPlaceLink, L"[Unknown Station (Alpha)]", L"Alpha :123", green}}},
        {L"join [S12]!", {{kPlainToken, L"join ", L"oin", kLine}, {kSquadLink, L"[SQUAD#12]", L"12", cyan},
                          {kPlainToken, L"!", L"", kLine}}},
        // A digit must follow the S, and only digits make a squad link.
        {L"[S] [Sx1] [S1 x]", {{kPlainToken, L"[S] [Sx1] [S1 x]", L"S] [Sx1] [S1 x", kLine}}},
        // An unclosed opener leaves the rest of the line plain, later links included.
        {L"a [[open @[Alpha]", {{kPlainToken, L"a [[open @[Alpha]", L" [[open @[Alpha", kLine}}},
        // Links do not nest: the first closer after the opener ends the link.
        {L"[[x @[Beta] y]]", {{kItemLink, L"[x @[Beta] y]", L"x @[Beta] y", kLine}}},
        // The earliest opener wins, a place opener over the item opener inside it.
        {L"@[[Ion]]", {{kPlaceLink, L"[[Ion]", L"[Ion", green}, {kPlainToken, L"]", L"", kLine}}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Describe(Tokens(test.line)), test.tokens) << std::string(test.line.begin(), test.line.end());
}

TEST_F(LinkTokensTest, PlaceLinksReadTheirStationIdOrKeepTheTextAsName)
{
    // The link is passed with its brackets but without the "@". A station id of -1 means the link
    // has none, and a link with an id shows "Unknown Station" until a name arrives.
    const struct
    {
        std::wstring link;
        std::wstring shown;
        int32_t stationId;
    } cases[] = {
        {L"[Alpha :1234]", L"[Unknown Station (Alpha)]", 1234},
        {L"[Alpha :1]", L"[Alpha :1]", -1},           // ":" and one character is part of the name
        {L"[Alpha :ab]", L"[Alpha]", -1},             // no number: dropped
        {L"[Alpha :99999999999]", L"[Alpha]", -1},    // beyond 32 bits: dropped
        {L"[Alpha :12 :34]", L"[Unknown Station (Alpha)]", 12}, // the rest is one parameter
        {L"[\"Deep Space\" :77]", L"[Unknown Station (Deep Space)]", 77},
        {L"[Caf\u00e9]", L"[Caf\u00e9]", -1},         // not UTF-8 once narrowed: shown byte for byte
    };
    for (const auto& test : cases)
    {
        const qvgui::QVGUITextToken token = chat::MakePlaceToken(test.link);
        EXPECT_EQ(std::wstring(token.text.c_str()), test.shown) << std::string(test.link.begin(), test.link.end());
        EXPECT_EQ(token.stationId, test.stationId);
    }
    qvgui::QVGUITextToken station = chat::MakePlaceToken(L"[Alpha :55]");
    // The name comes as UTF-8, so the three bytes E2 82 AC become the single character U+20AC. The
    // typed place name stays in parentheses after it.
    chat::SetStationName(station, "Port \xE2\x82\xAC");
    EXPECT_EQ(std::wstring(station.text.c_str()), L"[Port \u20ac (Alpha)]");
}

TEST_F(LinkTokensTest, RarityAnswerRecoloursItemLinksAndReplacesTheLine)
{
    const auto& replaced = replaced_.lines;
    chat_->AddChatLine(L"General", irr::video::SColor(kLine), L"[[Ion Cannon]] or [[Nothing]] or [[Ion Cannon]]");
    const std::vector<SentPacket> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 251);
    BufIn request(sent[0].payload);
    const int32_t id = request.ReadInt32();
    // Three names for three links: a name that occurs twice in the line is also sent twice, and
    // the answer is matched by position.
    ASSERT_EQ(request.ReadInt32(), 3);
    EXPECT_EQ(request.ReadString(), "Ion Cannon");
    EXPECT_EQ(request.ReadString(), "Nothing");
    EXPECT_EQ(chat::PendingLinkLookups(), 1u);

    BufOut reply;
    // The answer repeats the id and the count, then gives one byte for each name in the order
    // asked. Ion Cannon thus gets 2 and later 3, and the later value colours both of its links.
    reply.WriteInt32(id);
    reply.WriteInt32(3);
    reply.WriteUInt8(2);
    reply.WriteUInt8(9); // no such rarity: the table's fallback
    reply.WriteUInt8(3);
    DispatchPacket(175, {reply.Bytes().begin(), reply.Bytes().end()});
    // One answer replaces the line once, however many links it recolours.
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].first, static_cast<int>(Lines().size()));
    const chat::TokenList& tokens = replaced[0].second;
    // Three links with the two " or " runs between them, so the links have the even indexes.
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].color.color, 0xFF0080FFu); // the later rarity of a name sent twice
    EXPECT_EQ(tokens[2].color.color, QualityTierColor(9));
    EXPECT_EQ(chat::PendingLinkLookups(), 0u);
}

TEST_F(LinkTokensTest, WrongSizedRarityAnswerKeepsTheLine)
{
    // Two names are asked for and one rarity comes back. Since position is the only match between
    // them, the whole answer is dropped rather than used in part, but the lookup still ends.
    chat_->AddChatLine(L"General", irr::video::SColor(kLine), L"[[A]] [[B]]");
    BufOut reply;
    reply.WriteInt32(LastRequestId());
    reply.WriteInt32(1);
    reply.WriteUInt8(2);
    // Must exist before the packet is dispatched, or the error would not be captured.
    LogCapture log;
    DispatchPacket(175, {reply.Bytes().begin(), reply.Bytes().end()});
    EXPECT_TRUE(replaced_.lines.empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0],
              "Mismatch between expected item rarities size and actual item rarities size. (2/1).");
    EXPECT_EQ(chat::PendingLinkLookups(), 0u);
}

TEST_F(LinkTokensTest, StationAnswerNamesStationLinks)
{
    chat_->AddChatLine(L"General", irr::video::SColor(kLine), L"@[Alpha :70] @[Alpha :80] @[Beta :70] @[Gamma]");
    const std::vector<SentPacket> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, 252);
    BufIn request(sent[0].payload);
    const int32_t id = request.ReadInt32();
    // Ids are grouped by place name: Alpha with 70 and 80, Beta with 70. Gamma has no id, so there
    // is nothing to ask for it.
    ASSERT_EQ(request.ReadInt32(), 2);
    EXPECT_EQ(request.ReadString(), "Alpha");
    ASSERT_EQ(request.ReadInt32(), 2);
    EXPECT_EQ(request.ReadInt32(), 70);
    EXPECT_EQ(request.ReadInt32(), 80);
    EXPECT_EQ(request.ReadString(), "Beta");
    ASSERT_EQ(request.ReadInt32(), 1);
    EXPECT_EQ(request.ReadInt32(), 70);

    BufOut reply;
    reply.WriteInt32(id);
    // The answer goes by station id alone, so the two entries cover three links: "Dock" for 70
    // names both Alpha's and Beta's link.
    reply.WriteInt32(2);
    reply.WriteInt32(70);
    reply.WriteString("Dock");
    reply.WriteInt32(80);
    reply.WriteString("");
    DispatchPacket(176, {reply.Bytes().begin(), reply.Bytes().end()});
    ASSERT_EQ(replaced_.lines.size(), 1u);
    const chat::TokenList& last = replaced_.lines[0].second;
    // Four links and the three blanks between them, so the links are again at the even indexes.
    ASSERT_EQ(last.size(), 7u);
    EXPECT_EQ(std::wstring(last[0].text.c_str()), L"[Dock (Alpha)]");
    EXPECT_EQ(std::wstring(last[2].text.c_str()), L"[Unknown Station (Alpha)]"); // an empty name changes nothing
    EXPECT_EQ(std::wstring(last[4].text.c_str()), L"[Dock (Beta)]");
}

TEST_F(LinkTokensTest, UnansweredLookupsAreReleasedOnDisconnectAndAfterAMinute)
{
    // The lookup takes its start time from this clock. It is still pending one millisecond before
    // the timeout and is released exactly on it.
    GameClock = 1000;
    chat_->AddChatLine(L"General", irr::video::SColor(kLine), L"[[A]]");
    // Kept for the late answer below, since the second line sends a request with an id of its own.
    const int32_t first = LastRequestId();
    chat::ExpirePendingLinkLookups(1000 + chat::kLinkLookupTimeoutMs - 1);
    EXPECT_EQ(chat::PendingLinkLookups(), 1u);
    chat::ExpirePendingLinkLookups(1000 + chat::kLinkLookupTimeoutMs);
    EXPECT_EQ(chat::PendingLinkLookups(), 0u);

    chat_->AddChatLine(L"General", irr::video::SColor(kLine), L"@[Alpha :30]");
    EXPECT_EQ(chat::PendingLinkLookups(), 1u);
    chat::ReleasePendingLinkLookups();
    EXPECT_EQ(chat::PendingLinkLookups(), 0u);

    // A late answer finds nothing to change.
    BufOut reply;
    reply.WriteInt32(first);
    reply.WriteInt32(1);
    reply.WriteUInt8(3);
    DispatchPacket(175, {reply.Bytes().begin(), reply.Bytes().end()});
    EXPECT_TRUE(replaced_.lines.empty());
    // The station link was never answered, so its line keeps the provisional text.
    EXPECT_EQ(Lines().back().text, L"[Unknown Station (Alpha)]");
    // The clock is a global, so it is put back for the tests that follow.
    GameClock = 0;
}

TEST_F(LinkTokensTest, HandlersSendTheirTextsAndReachTheirHooks)
{
    // The squad link is passed without its opening bracket, while an item link comes in a single
    // pair of brackets.
    const qvgui::QVGUITextToken squad = chat::MakeSquadToken(L"S12]");
    squad.onLeftClick(squad);
    // The line break at index 3 leaves 119 letters, and the command carries 100 of them. So the
    // break is removed before the cut; the other way round only 99 letters would remain.
    std::wstring longName(120, L'n');
    longName[3] = L'\n';
    const qvgui::QVGUITextToken item = chat::MakeItemToken(L"[" + longName + L"]", irr::video::SColor(kLine));
    item.onRightClick(item);
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].payload, TextMessage("/squadjoin 12"));
    EXPECT_EQ(Sent()[1].payload, TextMessage("/mc " + std::string(100, 'n')));

    // Static, so that the lambdas below can write to them without capturing anything.
    static std::wstring shown;
    static std::wstring shared;
    chat::ChatHooks& hooks = chat::GetChatHooks();
    // The hooks are shared by the whole process. The copy is put back before the checks, so a
    // failing check cannot leave the test's hooks installed.
    const chat::ChatHooks saved = hooks;
    hooks.showItemTooltip = [](const std::wstring& name) { shown = name; };
    hooks.shareToChatInput = [](const std::wstring& text) { shared = text; };
    chat::MakeItemToken(L"[Ion Cannon]", irr::video::SColor(kLine)).onLeftClick(
        chat::MakeItemToken(L"[Ion Cannon]", irr::video::SColor(kLine)));
    // Sharing gives the form a player would type, "[S12]", not the shown "[SQUAD#12]", so the
    // shared text can be cut into a link again.
    squad.onRightClick(squad);
    hooks = saved;
    EXPECT_EQ(shown, L"Ion Cannon");
    EXPECT_EQ(shared, L"[S12]");

    // A place link runs the autopilot command on its text (no such galaxy here: the command says so).
    const qvgui::QVGUITextToken place = chat::MakePlaceToken(L"[Nowhere]");
    // Counted first, so the check proves that the click itself printed the message and not an
    // earlier step.
    const size_t before = Lines().size();
    place.onLeftClick(place);
    ASSERT_GT(Lines().size(), before);
    EXPECT_EQ(Lines().back().text, L"Unable to find the galaxy or space object.");
}
