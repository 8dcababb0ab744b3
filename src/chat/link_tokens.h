// Chat text cut into plain runs and clickable links: items "[[name]]", places "@[galaxy]" or
// "@[galaxy :station]" and squads "[S12]". Item links are coloured by rarity and station links named once the
// server answers the bulk look-ups; the line is then handed back through the message's completion.
// Main thread only.
#pragma once

#include "gui/toolkit/qvgui_text_token.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SCMResponseMessage;

namespace chat
{

inline constexpr int32_t kPlainToken = 0;
inline constexpr int32_t kItemLink = 1;
inline constexpr int32_t kPlaceLink = 2;
inline constexpr int32_t kSquadLink = 4;

inline constexpr uint32_t kPlaceLinkGreen = 0xFF00FF00;
inline constexpr uint32_t kSquadLinkCyan = 0xFF00F0FF;
inline constexpr uint32_t kUnknownItemColour = 0x99FFFFFF;
// A look-up the server never answers releases its line after this long (milliseconds of game time).
inline constexpr int64_t kLinkLookupTimeoutMs = 60000;
// The longest item name a market request sends.
inline constexpr size_t kMarketNameLimit = 100;

using TokenList = std::vector<qvgui::QVGUITextToken>;

// The tokens of one kind, built from the token text as the tokeniser hands it over (the link less its outer
// opener and closer character: "[Ion Cannon]", "[Alpha :12]", "S12]").
qvgui::QVGUITextToken MakePlainToken(std::wstring_view text, irr::video::SColor colour);
qvgui::QVGUITextToken MakeItemToken(std::wstring_view tokenText, irr::video::SColor colour);
qvgui::QVGUITextToken MakePlaceToken(std::wstring_view tokenText);
qvgui::QVGUITextToken MakeSquadToken(std::wstring_view tokenText);
// A place token's station name arrived: it shows "[station (link name)]".
void SetStationName(qvgui::QVGUITextToken& token, const std::string& stationName);
// UTF-8 text as shown; a text that is not valid UTF-8 is shown byte for byte (Latin-1), never dropped.
std::wstring DecodeLinkText(std::string_view text);

// A line's tokens waiting for the server's look-ups.
struct PendingTokenizedChatMessage
{
    using Completion = std::function<void(int lineId, TokenList tokens)>;

    TokenList tokens;
    // Written by the listener that shows the line, so that a later answer can name it.
    int lineId = -1;
    Completion completion;
};

// Where the next link opener ("[[", "@[" or "[S" and a digit) starts at or after from, and its kind; npos when
// none does (the line is then one run of plain text).
size_t FindLinkOpener(std::wstring_view line, size_t from, int32_t& kind);

// Cuts the line into tokens and sends the bulk look-ups its links need. The caller keeps the message as long
// as it wants; the look-ups hold it until answered, until the connection ends or for at most a minute.
std::shared_ptr<PendingTokenizedChatMessage> TokenizeChatMessage(irr::video::SColor colour,
                                                                 PendingTokenizedChatMessage::Completion completion,
                                                                 std::wstring_view line);

// The look-ups waiting for answers; releasing drops their messages (their lines keep what they show).
size_t PendingLinkLookups();
void ReleasePendingLinkLookups();
// Drops the look-ups sent more than the timeout before now (game time in milliseconds).
void ExpirePendingLinkLookups(int64_t nowMs);

// The answers, also reached by tests: a reply that is not of the expected type releases the message only.
void OnItemRaritiesBulk(PendingTokenizedChatMessage& message, const std::vector<std::wstring>& names,
                        const SCMResponseMessage& reply);
void OnStationNamesBulk(PendingTokenizedChatMessage& message, const SCMResponseMessage& reply);

// The link handlers, each given the clicked token.
void ShowItemLinkTooltip(const qvgui::QVGUITextToken& token);
void ItemMarketLink(const qvgui::QVGUITextToken& token);
void GalaxySearchLink(const qvgui::QVGUITextToken& token);
void AutopilotLink(const qvgui::QVGUITextToken& token);
void SquadJoinLink(const qvgui::QVGUITextToken& token);
void SquadLinkToChat(const qvgui::QVGUITextToken& token);

} // namespace chat
