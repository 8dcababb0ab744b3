/*
 * Splits a chat line into plain text and clickable item, place and squad links, and runs what a
 * click on them does. TokenizeChatMessage finds the links, builds the tokens and returns them at
 * once with provisional colours and names. It then asks the server for item rarities and station
 * names in bulk; the answers change the tokens in place and call the message's completion. Until
 * then a shared table of look-ups keeps the message alive; it takes no lock, so its users have to
 * run on one thread. Clicks go to a chat command, to the general channel or to an optional hook.
 */
#include "chat/link_tokens.h"

#include "chat/chat.h"
#include "chat/chat_command.h"
#include "chat/chat_commands.h"
#include "chat/chat_hooks.h"
#include "core/process_values.h"
#include "core/utf8.h"
#include "model/items/item.h"
#include "net/client_messages/social_messages.h"
#include "net/request_manager.h"

#include <glog/logging.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <map>

namespace chat
{
namespace
{

using qvgui::QVGUITextToken;

// The text up to its first zero character, as a C string of it reads.
irr::core::stringw ToStringW(std::wstring_view text)
{
    // Without a zero character find() returns npos, which is larger than any length, so min()
    // picks the full size.
    const size_t end = std::min(text.find(L'\0'), text.size());
    return irr::core::stringw(text.data(), static_cast<irr::u32>(end));
}

// Drops one character at each end: "[Foo]" gives "Foo" and "S12]" gives "12". Text shorter than
// two characters gives an empty view, as the subtraction would otherwise wrap around.
std::wstring_view Inner(std::wstring_view tokenText)
{
    return tokenText.size() >= 2 ? tokenText.substr(1, tokenText.size() - 2) : std::wstring_view();
}

// Keeps the low eight bits of each character, for text that carries one byte per character: U+00E9
// becomes the byte E9. A character above U+00FF loses its upper part, so U+0141 becomes 41, the
// letter A.
std::string NarrowLowBytes(std::wstring_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text)
        narrow.push_back(static_cast<char>(static_cast<uint32_t>(c) & 0xFF));
    return narrow;
}

// The payload starts as the whole token text; the makers below replace it with the part that a
// click or a look-up needs.
QVGUITextToken MakeToken(int32_t kind, std::wstring_view tokenText, irr::video::SColor colour)
{
    QVGUITextToken token(0, ToStringW(tokenText), colour);
    token.kind = kind;
    token.payload = token.text;
    return token;
}

// The station id of a ":<number>" parameter: the standard string-to-int reading of the rest (leading blanks,
// a sign, digits; anything after them ignored); none when no number starts there or it does not fit 32 bits.
std::optional<int32_t> StationIdParameter(const std::wstring& parameter)
{
    // At least two characters must follow the colon: ":12" can give 12, but ":5" gives none.
    // MakePlaceToken uses the same length test to tell a station id from a part of the name.
    if (parameter.size() <= 2 || parameter.front() != L':')
        return std::nullopt;
    const wchar_t* start = parameter.c_str() + 1;
    wchar_t* end = nullptr;
    // wcstoll sets errno only on an error and leaves it alone otherwise, so an old ERANGE would
    // make a good number look out of range.
    errno = 0;
    const long long value = std::wcstoll(start, &end, 10);
    // The 64-bit reading can hold numbers too large for the result, so the range is tested here:
    // ":99999999999" is read without an error and still gives none.
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// A look-up waiting for its answer: the message it holds and when it was sent.
struct PendingLookup
{
    std::shared_ptr<PendingTokenizedChatMessage> message;
    int64_t sentAt = 0;
};

// In the order they were sent (the game clock only grows), so that expiring looks at the oldest only.
std::map<uint64_t, PendingLookup>& Lookups()
{
    static std::map<uint64_t, PendingLookup> lookups;
    return lookups;
}

// Sends the request; the answer reaches the handler while the look-up is still held.
template <typename Request, typename Handler>
void SendLookup(const std::shared_ptr<PendingTokenizedChatMessage>& message, Request& request, Handler handler)
{
    static uint64_t nextKey = 0;
    const uint64_t key = ++nextKey;
    // Stored before the request goes out, so that even an immediate reply finds its entry.
    Lookups()[key] = {message, GameClock};
    NetworkRequestManager::Instance().SendWithReply(
        request,
        [key, handler = std::move(handler)](SCMResponseMessage& reply)
        {
            auto found = Lookups().find(key);
            if (found == Lookups().end())
                return; // released on disconnect or after the timeout
            // The message is moved out and its entry erased before the handler runs, so the
            // handler may change the table freely. This local pointer keeps the message alive
            // until the handler returns.
            const std::shared_ptr<PendingTokenizedChatMessage> held = std::move(found->second.message);
            Lookups().erase(found);
            handler(*held, reply);
        });
}

// Called after an answer has changed the tokens. A message may wait for both rarities and station
// names, so its completion must be ready to run more than once.
void Complete(PendingTokenizedChatMessage& message)
{
    if (message.completion)
        message.completion(message.lineId, message.tokens);
}

// Sends the item names in token order, repeats included. The reply holds bare rarities matched by
// position, so the same list is copied into the handler for OnItemRaritiesBulk to pair them again.
void RequestItemRaritiesBulk(const std::shared_ptr<PendingTokenizedChatMessage>& message)
{
    std::vector<std::wstring> names;
    for (const QVGUITextToken& token : message->tokens)
        if (token.kind == kItemLink)
            names.emplace_back(token.payload.c_str());
    if (names.empty())
        return;
    CSMRequestItemRaritiesBulk request(names);
    SendLookup(message, request,
               [names](PendingTokenizedChatMessage& held, const SCMResponseMessage& reply)
               { OnItemRaritiesBulk(held, names, reply); });
}

// Groups the station ids by link name, so two links to stations 12 and 34 under "Sol" make one
// entry with both ids. The reply is looked up by station id, so the handler needs no copy of the
// list.
void RequestStationNamesBulk(const std::shared_ptr<PendingTokenizedChatMessage>& message)
{
    std::vector<StationLinkRequest> entries;
    for (const QVGUITextToken& token : message->tokens)
    {
        // Places without a station id are complete as they are, and a name already present needs
        // no second request. OnStationNamesBulk tests the same three conditions.
        if (token.kind != kPlaceLink || token.stationId < 0 || !token.stationName.empty())
            continue;
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const StationLinkRequest& e) { return e.linkName == token.linkName; });
        // insert() returns the new element, so the id below goes into the right entry whether it
        // was found or just added.
        if (entry == entries.end())
            entry = entries.insert(entries.end(), {token.linkName, {}});
        entry->stationIds.push_back(token.stationId);
    }
    if (entries.empty())
        return;
    CSMRequestStationNameBulk request(std::move(entries));
    SendLookup(message, request, [](PendingTokenizedChatMessage& held, const SCMResponseMessage& reply)
               { OnStationNamesBulk(held, reply); });
}

// A chat command run on a link's text: split by the command's own rules and executed without the parameter
// check (the commands handle an empty list themselves). True when it ran and succeeded.
bool RunLinkCommand(const wchar_t* name, const qvgui::QVGUITextToken& token, const wchar_t* splitError)
{
    // Used only for the error lines; the command itself runs even if there is no chat to print to.
    Chat* chat = Chat::Get();
    const ChatCommands* commands = ChatCommands::Get();
    ChatCommand* command = nullptr;
    if (commands != nullptr)
        for (const auto& [commandName, entry] : commands->Commands())
            if (commandName == name)
                command = entry;
    if (command == nullptr)
    {
        if (chat != nullptr)
            chat->Printf(kEventChannel, irr::video::SColor(kWarningRed),
                         L"Error: Could not find command \"%ls\"", name);
        return false;
    }
    ChatCommandParams parameters;
    if (command->ParseParameters(std::wstring_view(token.payload.c_str(), token.payload.size()), parameters) !=
        kChatOk)
    {
        if (chat != nullptr)
            chat->Printf(kEventChannel, irr::video::SColor(kWarningRed), L"%ls", splitError);
        return false;
    }
    return command->Execute(parameters) == kChatOk;
}

void SendOnGeneral(const std::string& text)
{
    CSMtextmessage(text, 0).Send();
}

} // namespace

// Tries UTF-8 first and relies on Utf8ToWide marking bad bytes with U+FFFD. The single byte E9 is
// not valid UTF-8, so it is shown as U+00E9.
std::wstring DecodeLinkText(std::string_view text)
{
    std::wstring decoded = Utf8ToWide(text);
    // A replacement character the text did not carry itself: not UTF-8, so each byte is shown as itself.
    if (decoded.find(L'\xFFFD') != std::wstring::npos && text.find("\xEF\xBF\xBD") == std::string_view::npos)
    {
        // The whole text is decoded again byte by byte, not just the bad part. The step through
        // unsigned char keeps a byte above 7F from being sign-extended into another character.
        decoded.clear();
        for (const char c : text)
            decoded.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return decoded;
}

QVGUITextToken MakePlainToken(std::wstring_view text, irr::video::SColor colour)
{
    QVGUITextToken token = MakeToken(kPlainToken, text, colour);
    token.payload = ToStringW(Inner(text));
    return token;
}

// The line's colour stays until the rarity arrives. The payload, "Foo" for the token text "[Foo]",
// is also the name by which OnItemRaritiesBulk finds the token's rarity.
QVGUITextToken MakeItemToken(std::wstring_view tokenText, irr::video::SColor colour)
{
    QVGUITextToken token = MakeToken(kItemLink, tokenText, colour);
    token.payload = ToStringW(Inner(tokenText));
    token.onLeftClick = &ShowItemLinkTooltip;
    token.onRightClick = &ItemMarketLink;
    return token;
}

// Keeps two forms of the place: the payload is the full inner text, which the click commands
// parse, while the shown text leaves the station id out. For "[Sol :12]" the payload is "Sol :12",
// the link name "Sol" and the station id 12.
QVGUITextToken MakePlaceToken(std::wstring_view tokenText)
{
    QVGUITextToken token = MakeToken(kPlaceLink, tokenText, irr::video::SColor(kPlaceLinkGreen));
    token.payload = ToStringW(Inner(tokenText));
    token.onLeftClick = &AutopilotLink;
    token.onRightClick = &GalaxySearchLink;
    // Split as the autopilot command does: the first word, then the trimmed rest.
    ChatCommandParams parameters;
    // This local command is only used for its parsing and is never executed, so building a token
    // does not start the autopilot.
    chatcmd::AutopilotCommand splitter(L"ap", L"");
    splitter.splitCount = 1;
    splitter.allowQuotes = true;
    splitter.trimRest = true;
    splitter.ParseParameters(Inner(tokenText), parameters);
    std::string name = parameters.Count() > 0 ? NarrowLowBytes(parameters[0]) : std::string();
    for (int i = 1; i < parameters.Count(); ++i)
    {
        const std::wstring& parameter = parameters[i];
        if (parameter.size() > 2 && parameter.front() == L':')
        {
            // A colon parameter is kept out of the name even when no number can be read from it;
            // the station id then stays unset.
            if (const std::optional<int32_t> id = StationIdParameter(parameter))
                token.stationId = *id;
            continue;
        }
        name += " " + NarrowLowBytes(parameter);
    }
    token.linkName = name;
    // A negative id means that the link names no station. Otherwise this placeholder, "[Unknown
    // Station (Sol)]" for example, is shown until SetStationName replaces it.
    const std::string shown = token.stationId < 0 ? "[" + name + "]" : "[Unknown Station (" + name + ")]";
    // The name was narrowed to bytes above, so decoding here joins UTF-8 sequences that had
    // arrived as one character per byte.
    token.text = ToStringW(DecodeLinkText(shown));
    token.fullText = token.text;
    return token;
}

// The token text comes as "S12]", so the payload is the bare number 12 and the shown text
// "[SQUAD#12]".
QVGUITextToken MakeSquadToken(std::wstring_view tokenText)
{
    QVGUITextToken token = MakeToken(kSquadLink, tokenText, irr::video::SColor(kSquadLinkCyan));
    token.payload = ToStringW(Inner(tokenText));
    token.text = ToStringW(L"[SQUAD#" + std::wstring(Inner(tokenText)) + L"]");
    token.fullText = token.text;
    token.onLeftClick = &SquadJoinLink;
    token.onRightClick = &SquadLinkToChat;
    return token;
}

// Turns the placeholder into "[Dock (Sol)]" for a station Dock. A filled stationName also marks
// the token as done for the station look-up.
void SetStationName(QVGUITextToken& token, const std::string& stationName)
{
    token.stationName = stationName;
    token.text = ToStringW(DecodeLinkText("[" + stationName + " (" + token.linkName + ")]"));
    token.fullText = token.text;
}

// Returns the position of the next opener and sets its kind; when there is none it returns npos
// and leaves kind alone. The "@" is tested first, so "@[[" opens a place and not an item.
size_t FindLinkOpener(std::wstring_view line, size_t from, int32_t& kind)
{
    // Every opener holds a '[' as its first or second character: only the brackets are looked at.
    for (size_t at = line.find(L'[', from); at != std::wstring_view::npos; at = line.find(L'[', at + 1))
    {
        // The character before the bracket counts only if it lies at or after the start of the
        // search, so the returned position never falls before it.
        if (at > from && line[at - 1] == L'@')
        {
            kind = kPlaceLink;
            return at - 1;
        }
        if (at + 1 >= line.size())
            break;
        if (line[at + 1] == L'[')
        {
            kind = kItemLink;
            return at;
        }
        // A digit must follow the S, so ordinary text such as "[Sol]" is not taken for a squad
        // link.
        if (line[at + 1] == L'S' && at + 2 < line.size() && line[at + 2] >= L'0' && line[at + 2] <= L'9')
        {
            kind = kSquadLink;
            return at;
        }
    }
    return std::wstring_view::npos;
}

std::shared_ptr<PendingTokenizedChatMessage> TokenizeChatMessage(irr::video::SColor colour,
                                                                 PendingTokenizedChatMessage::Completion completion,
                                                                 std::wstring_view line)
{
    // Old look-ups are cleared out whenever a new line comes in, before it can add its own.
    ExpirePendingLinkLookups(GameClock);
    auto message = std::make_shared<PendingTokenizedChatMessage>();
    message->completion = std::move(completion);
    // The runs first, then the tokens in a list of their exact size: a token copies its texts when the list
    // grows.
    struct Run
    {
        int32_t kind;
        std::wstring_view text;
    };
    // The runs are views into the caller's line and are not kept after this call; the tokens copy
    // their texts.
    std::vector<Run> runs;
    size_t plainStart = 0;
    size_t at = 0;
    int32_t kind = kPlainToken;
    while ((at = FindLinkOpener(line, at, kind)) != std::wstring_view::npos)
    {
        const std::wstring_view rest = line.substr(at);
        const std::wstring_view closer = kind == kItemLink ? L"]]" : L"]";
        // The search starts behind the opener, one character in for "[S" and two for "[[" and
        // "@[", so that the opener's own brackets are not matched.
        const size_t close = rest.find(closer, kind == kSquadLink ? 1 : 2);
        if (close == std::wstring_view::npos)
            break; // an unclosed opener: the rest of the line is plain text
        // In "hi [[Foo]]" the opener is at 3 and the closer 5 further on, so end is 10 and the
        // token text becomes "[Foo]". In the same way "@[Sol]" gives "[Sol]" and "[S12]" gives
        // "S12]".
        const size_t end = at + close + closer.size();
        // The token text runs from the link's second character up to its end less the extra closer character.
        const std::wstring_view tokenText = line.substr(at + 1, end - closer.size() + 1 - (at + 1));
        if (kind == kSquadLink)
        {
            // Only "[S" digits "]" is a squad link: other text inside would become part of a command.
            const std::wstring_view digits = tokenText.substr(1, tokenText.size() - 2);
            if (digits.find_first_not_of(L"0123456789") != std::wstring_view::npos)
            {
                // Moves past this bracket only. plainStart stays where it is, so the refused text
                // ends up in a plain run, and a link further on is still found.
                ++at;
                continue;
            }
        }
        if (at > plainStart)
            runs.push_back({kPlainToken, line.substr(plainStart, at - plainStart)});
        runs.push_back({kind, tokenText});
        at = plainStart = end;
    }
    // Takes in what follows the last link, including an opener that was never closed; a line
    // without links becomes one plain run.
    if (plainStart < line.size())
        runs.push_back({kPlainToken, line.substr(plainStart)});
    TokenList& tokens = message->tokens;
    tokens.reserve(runs.size());
    bool hasItem = false;
    bool hasPlace = false;
    for (const Run& run : runs)
    {
        if (run.kind == kPlainToken)
            tokens.push_back(MakePlainToken(run.text, colour));
        else if (run.kind == kItemLink)
            tokens.push_back(MakeItemToken(run.text, colour)), hasItem = true;
        else if (run.kind == kPlaceLink)
            tokens.push_back(MakePlaceToken(run.text)), hasPlace = true;
        else
            tokens.push_back(MakeSquadToken(run.text));
    }
    // The requests read the finished token list, so they come after the loop. The completion is
    // not called here: the caller shows the returned tokens first and gets the call when an answer
    // arrives.
    if (hasItem)
        RequestItemRaritiesBulk(message);
    if (hasPlace)
        RequestStationNamesBulk(message);
    return message;
}

size_t PendingLinkLookups()
{
    return Lookups().size();
}

void ReleasePendingLinkLookups()
{
    Lookups().clear();
}

// A look-up exactly as old as the timeout is dropped too. The completion is not called, so its
// tokens keep the provisional look.
void ExpirePendingLinkLookups(int64_t nowMs)
{
    auto& lookups = Lookups();
    while (!lookups.empty() && nowMs - lookups.begin()->second.sentAt >= kLinkLookupTimeoutMs)
        lookups.erase(lookups.begin());
}

void OnItemRaritiesBulk(PendingTokenizedChatMessage& message, const std::vector<std::wstring>& names,
                        const SCMResponseMessage& reply)
{
    const auto* rarities = dynamic_cast<const SCMResponseItemRaritiesBulk*>(&reply);
    if (rarities == nullptr || reply.MessageType() != 175)
        return;
    // The pairing goes by position only, so lists of different length cannot be matched. The
    // message then stays unchanged and its completion is not called.
    if (rarities->Rarities().size() != names.size())
    {
        LOG(ERROR) << "Mismatch between expected item rarities size and actual item rarities size. ("
                   << names.size() << "/" << rarities->Rarities().size() << ").";
        return;
    }
    // Repeated names share one entry, so every link to the same item gets the same colour.
    std::map<std::wstring, uint8_t> byName;
    for (size_t i = 0; i < names.size(); ++i)
        byName[names[i]] = rarities->Rarities()[i];
    for (QVGUITextToken& token : message.tokens)
    {
        if (token.kind != kItemLink)
            continue;
        const auto found = byName.find(token.payload.c_str());
        if (found == byName.end())
        {
            token.color = irr::video::SColor(kUnknownItemColour);
            continue;
        }
        token.color = irr::video::SColor(QualityTierColor(found->second));
        token.onLeftClick = &ShowItemLinkTooltip;
        token.onRightClick = &ItemMarketLink;
    }
    Complete(message);
}

void OnStationNamesBulk(PendingTokenizedChatMessage& message, const SCMResponseMessage& reply)
{
    const auto* stations = dynamic_cast<const SCMResponseStationNamesBulk*>(&reply);
    if (stations == nullptr || reply.MessageType() != 176)
        return;
    for (QVGUITextToken& token : message.tokens)
    {
        if (token.kind != kPlaceLink || token.stationId < 0 || !token.stationName.empty())
            continue;
        const auto found = stations->Names().find(token.stationId);
        // A station that the reply does not name, or names with an empty text, keeps its "Unknown
        // Station" placeholder.
        if (found != stations->Names().end() && !found->second.empty())
            SetStationName(token, found->second);
    }
    Complete(message);
}

void ShowItemLinkTooltip(const QVGUITextToken& token)
{
    if (const auto show = GetChatHooks().showItemTooltip)
        show(std::wstring(token.payload.c_str()));
}

void ItemMarketLink(const QVGUITextToken& token)
{
    // One line on the general channel: control characters out, the name cut to its limit.
    std::string name;
    // The comparison needs the unsigned cast, since a plain char above 7F may be negative and
    // would be dropped as a control character. The limit counts only the bytes kept: "A", a line
    // feed and "B" give "AB", two towards the limit.
    for (const char c : NarrowLowBytes(token.payload.c_str()))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && name.size() < kMarketNameLimit)
            name.push_back(c);
    SendOnGeneral("/mc " + name);
}

void GalaxySearchLink(const QVGUITextToken& token)
{
    // The result is not needed, because RunLinkCommand itself reports a missing command or a link
    // it cannot split.
    RunLinkCommand(L"search", token, L"There was a problem with this gal search link.");
}

void AutopilotLink(const QVGUITextToken& token)
{
    // Another player's text starts the autopilot only on the player's own click; the player is told where to.
    if (RunLinkCommand(L"ap", token, L"There was a problem with this autopilot link."))
        if (Chat* chat = Chat::Get())
            chat->Printf(nullptr, irr::video::SColor(kInfoGrey), L"Autopilot engaged: %ls", token.payload.c_str());
}

// TokenizeChatMessage accepts only digits in a squad link, so the text appended to the command is
// a plain number.
void SquadJoinLink(const QVGUITextToken& token)
{
    SendOnGeneral("/squadjoin " + NarrowLowBytes(token.payload.c_str()));
}

void SquadLinkToChat(const QVGUITextToken& token)
{
    // Rebuilds the written form that the tokenizer reads, "[S12]" for payload 12, so the shared
    // text becomes a squad link again when it is sent.
    if (const auto share = GetChatHooks().shareToChatInput)
        share(L"[S" + std::wstring(token.payload.c_str()) + L"]");
}

} // namespace chat
