/*
 * Holds the chat's channels and ignore list and turns text into display lines that listeners
 * receive through signals. A line passes from an Add or Print method, which picks the prefix
 * format and channel, to FormatAndDeliver, which stamps and formats it, then to DeliverLines,
 * which cuts it at line feeds and emits line_added. Server lines are checked against the ignore
 * list first and may open a private channel. Listeners run inside these calls and may add lines
 * themselves, so channel and focus changes are stored before they are announced. Changes to the
 * ignore list reach its XML file only through SaveIgnoreList.
 */
#include "chat/chat.h"
#include "chat/link_tokens.h"

#include "chat/chat_command.h"
#include "chat/chat_hooks.h"
#include "core/config.h"
#include "core/process_values.h"
#include "core/utf8.h"
#include "core/wide_format.h"
#include "gui/toolkit/binding_registry.h"
#include "net/client_messages/social_messages.h"
#include "services/game_values.h"

#include <tinyxml.h>

#include <array>
#include <ctime>
#include <cwctype>

namespace chat
{
namespace
{

Chat* theChat = nullptr;

// towlower under the C locale, with ASCII (most names) mapped inline.
wchar_t Lower(wchar_t c)
{
    if (c < 0x80)
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    // towlower follows the process's current locale. Changing that locale while the name sets hold
    // entries could alter their order and hashes, and lookups would then miss names.
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

// The marker: any character whose low byte is 0xBB.
bool IsMarker(wchar_t c)
{
    return (static_cast<uint32_t>(c) & 0xFF) == 0xBB;
}

// The "[%H:%M:%S] " stamp of the current second, made again only when the second changes.
std::wstring_view TimeStamp()
{
    // The start value of -1 makes the first call build the stamp. The returned view points into
    // this static buffer, which a later call may overwrite, so callers copy it at once.
    static time_t stampSecond = -1;
    static std::array<wchar_t, 16> stamp{};
    static size_t length = 0;
    const time_t now = std::time(nullptr);
    if (now != stampSecond)
    {
        std::tm local{};
        localtime_r(&now, &local);
        // The result counts the characters without the terminating zero: "[09:05:07] " gives 11,
        // which fits the 16 places.
        length = std::wcsftime(stamp.data(), stamp.size(), L"[%H:%M:%S] ", &local);
        stampSecond = now;
    }
    return {stamp.data(), length};
}

// Without a Config the lines simply carry no stamp.
bool TimestampsOn()
{
    const Config* config = GetConfig();
    return config != nullptr && config->Settings().timestamps;
}

// Characters reserved up front for each formatted line. It is a starting capacity: the reserve
// itself cuts nothing.
constexpr size_t kLineBuffer = 4096;
constexpr size_t kMaxNameLength = 256;

// The character's section of the ignore file: the first "character" child of the first "ignore_list"
// whose name is exactly the character's.
TiXmlElement* FindSection(TiXmlDocument& document, const std::string& character)
{
    TiXmlElement* root = document.FirstChildElement("ignore_list");
    if (root == nullptr)
        return nullptr;
    for (TiXmlElement* section = root->FirstChildElement("character"); section != nullptr;
         section = section->NextSiblingElement("character"))
    {
        const char* name = section->Attribute("name");
        // Attribute answers null for a section without a name, and a std::string must not be
        // compared with a null pointer.
        if (name != nullptr && character == name)
            return section;
    }
    return nullptr;
}

// The names of a section in document order, as written (UTF-8), cut to a line's length.
std::vector<std::wstring> SectionNames(const TiXmlElement* section)
{
    std::vector<std::wstring> names;
    if (section == nullptr)
        return names;
    for (const TiXmlElement* entry = section->FirstChildElement("ignored_player"); entry != nullptr;
         entry = entry->NextSiblingElement("ignored_player"))
    {
        const char* name = entry->Attribute("name");
        if (name == nullptr || *name == 0)
            continue;
        std::wstring wide = Utf8ToWide(name);
        // The cut is made after the conversion, on wide characters, so it cannot split a UTF-8
        // sequence.
        if (wide.size() > kMaxNameLength)
            wide.resize(kMaxNameLength);
        names.push_back(std::move(wide));
    }
    return names;
}

} // namespace

// Orders names by their lowered characters, and a name that is the start of another comes first:
// "Bob" and "bobby" agree over 3 characters, then 3 < 5 decides. Two names of which neither is
// less count as one entry in the ignore sets, so "Bob" and "BOB" cannot both be there.
bool CaseLess::operator()(std::wstring_view a, std::wstring_view b) const
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const auto x = static_cast<uint32_t>(Lower(a[i]));
        const auto y = static_cast<uint32_t>(Lower(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// Mixes in each lowered character with an XOR and a multiplication that wraps on overflow. It has
// to lower exactly as CaseEqual does, or equal names would land in different buckets.
size_t CaseHash::operator()(std::wstring_view text) const
{
    size_t hash = 1469598103934665603ull;
    for (const wchar_t c : text)
        hash = (hash ^ static_cast<uint32_t>(Lower(c))) * 1099511628211ull;
    return hash;
}

bool CaseEqual::operator()(std::wstring_view a, std::wstring_view b) const
{
    // Equal sizes let the loop index both names with one counter.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

uint8_t ChannelId(std::wstring_view name)
{
    static const std::unordered_map<std::wstring, uint8_t, CaseHash, CaseEqual> ids = {
        {L"All", 0},   {L"Galaxy", 1},    {L"Team", 2}, {L"Trade", 4},
        {L"Squad", 6}, {L"Moderator", 7}, {L"Help", 8}, {L"LFG", 10}};
    // The lookup ignores case, so "trade" gives 4 just as "Trade" does.
    const auto found = ids.find(name);
    return found != ids.end() ? found->second : CSMtextmessage::kPrivateChannel;
}

std::string NarrowForWire(std::wstring_view text)
{
    // One byte comes out for each wide character, so the length stays the same and the result is
    // not UTF-8: 0xE9 becomes the single byte 0xE9, while 0x20AC becomes '?'.
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text)
        narrow.push_back(static_cast<uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?');
    return narrow;
}

bool ChatChannel::Send(const std::wstring& text) const
{
    if (owner == nullptr)
        return false;
    const uint8_t id = ChannelId(target);
    // The recipient goes along only for a private channel. For a public one the id alone names the
    // destination and the recipient stays empty.
    CSMtextmessage(NarrowForWire(text), id,
                   id == CSMtextmessage::kPrivateChannel ? NarrowForWire(target) : "")
        .Send();
    return true;
}

Chat::Chat(ChatCommands* commands)
{
    AttachCommands(commands);
}

Chat::~Chat()
{
    // The owner is cleared only while it is still this chat, so a command table since attached to
    // another chat keeps its new owner.
    if (commands_ != nullptr && commands_->owner == this)
        commands_->owner = nullptr;
    if (registry_ != nullptr)
        registry_->RemoveHolder("Chat", this);
    focused_ = nullptr;
    // The channels are deleted here without channel_removed being emitted, so listeners must not
    // rely on that signal when the whole chat goes away.
    channels_.clear();
    disconnect_all();
}

Chat* Chat::Get()
{
    return theChat;
}

// Stores the pointer without taking ownership. The destructor does not reset it, so it has to be
// set to null before the chat it names is deleted.
void Chat::Set(Chat* chat)
{
    theChat = chat;
}

void Chat::AttachCommands(ChatCommands* commands)
{
    if (commands_ != nullptr && commands_->owner == this)
        commands_->owner = nullptr;
    commands_ = commands;
    if (commands_ != nullptr)
        commands_->Attach(this);
}

// Answers null for a name already taken. Names compare exactly here, so "Trade" and "trade" are
// two channels, although ChannelId sends both to the same server channel.
ChatChannel* Chat::CreateChannel(const std::wstring& name, irr::video::SColor colour, int32_t flags)
{
    if (channels_.count(name) != 0)
        return nullptr;
    auto channel = std::make_unique<ChatChannel>(this, name, colour, flags);
    ChatChannel* created = channel.get();
    // The channel enters the map before the signal, so a listener can already find it by name.
    channels_.emplace(name, std::move(channel));
    channel_created.emit(created);
    return created;
}

ChatChannel* Chat::FindChannel(std::wstring_view name) const
{
    const auto found = channels_.find(name);
    return found != channels_.end() ? found->second.get() : nullptr;
}

bool Chat::RemoveChannel(const std::wstring& name)
{
    const auto found = channels_.find(name);
    if (found == channels_.end())
        return false;
    // Ownership moves out of the map first. During the signals below FindChannel no longer finds
    // the channel, yet the pointer stays valid until this method returns.
    std::unique_ptr<ChatChannel> channel = std::move(found->second);
    channels_.erase(found);
    // The focus never points at a deleted channel.
    if (focused_ == channel.get())
    {
        focused_ = nullptr;
        focus_changed.emit(nullptr);
    }
    channel_removed.emit(channel.get());
    return true;
}

// An unknown name clears the focus and announces null. Naming the channel that already has the
// focus emits nothing.
ChatChannel* Chat::FocusChannel(std::wstring_view name)
{
    ChatChannel* channel = FindChannel(name);
    if (channel != focused_)
    {
        focused_ = channel;
        focus_changed.emit(channel);
    }
    return channel;
}

// Emits channel_raised only; the focus stays where it is.
bool Chat::ShowChannel(ChatChannel* channel)
{
    if (channel == nullptr)
        return false;
    channel_raised.emit(channel);
    return true;
}

ChatChannel* Chat::FindOrCreatePrivateChannel(const std::wstring& name)
{
    // Whatever channel has this name is returned, with its flags unchecked, so a public channel
    // can be the answer too.
    if (ChatChannel* channel = FindChannel(name))
        return channel;
    return CreateChannel(name, irr::video::SColor(kPrivateColour), kPrivateChannelFlags);
}

bool Chat::AddHighlightedName(const std::wstring& name)
{
    return highlighted_.insert(name).second;
}

bool Chat::IsHighlighted(std::wstring_view name) const
{
    return highlighted_.find(name) != highlighted_.end();
}

ChatChannel* ShowEventChannel()
{
    Chat* chat = Chat::Get();
    if (chat == nullptr)
        return nullptr;
    ChatChannel* channel = chat->FindChannel(kEventChannel);
    // ShowChannel accepts null, so without an "Event" channel nothing is raised and the caller
    // gets null.
    chat->ShowChannel(channel);
    return channel;
}

// ---- The named slots.

void Chat::ShowChannelSlot(irr::core::stringw name)
{
    // An unknown name is ignored here and in the hide and alert slots. Only the whisper slot
    // creates a channel.
    if (ChatChannel* channel = FindChannel(name.c_str()))
        channel_shown.emit(channel);
}

void Chat::HideChannelSlot(irr::core::stringw name)
{
    if (ChatChannel* channel = FindChannel(name.c_str()))
        channel_hidden.emit(channel);
}

void Chat::OpenWhisperSlot(irr::core::stringw name)
{
    // A new conversation is announced through channel_created; one that exists already causes no
    // signal.
    FindOrCreatePrivateChannel(name.c_str());
}

void Chat::AlertSlot(irr::core::stringw name)
{
    if (ChatChannel* channel = FindChannel(name.c_str()))
        channel_alert.emit(channel);
}

QVGUI_SLOT_CONNECTOR(ChatShowChannel, Chat, &Chat::ShowChannelSlot, irr::core::stringw)
QVGUI_SLOT_CONNECTOR(ChatHideChannel, Chat, &Chat::HideChannelSlot, irr::core::stringw)
QVGUI_SLOT_CONNECTOR(ChatOpenWhisper, Chat, &Chat::OpenWhisperSlot, irr::core::stringw)
QVGUI_SLOT_CONNECTOR(ChatAlert, Chat, &Chat::AlertSlot, irr::core::stringw)

void Chat::RegisterSlots(qvgui::BindingRegistry& registry)
{
    // Kept so that the destructor can take the holder out again, which means the registry must
    // outlive this chat.
    registry_ = &registry;
    registry.AddHolder("Chat", this);
    static const qvgui::NamedSlot slots[] = {qvgui::slotOf<ChatShowChannelC>(),
                                             qvgui::slotOf<ChatHideChannelC>(),
                                             qvgui::slotOf<ChatOpenWhisperC>(), qvgui::slotOf<ChatAlertC>()};
    registry.AddSlots(slots);
}

// ---- The ignore list.

const std::wstring* Chat::FindIgnored(std::wstring_view name) const
{
    // The pointer refers to the set's own entry and stays valid until that entry is removed or the
    // list is loaded again.
    const auto found = ignored_.find(name);
    return found != ignored_.end() ? &*found : nullptr;
}

bool Chat::IsIgnored(std::wstring_view name, bool caseInsensitive) const
{
    const std::wstring* entry = FindIgnored(name);
    // With "Bob" in the list, "bob" is ignored by default but not when caseInsensitive is false.
    return entry != nullptr && (caseInsensitive || *entry == name);
}

bool Chat::AddIgnored(const std::wstring& name)
{
    // When a name is there in another case, the first spelling stays.
    return ignored_.insert(name).second;
}

bool Chat::RemoveIgnored(std::wstring_view name)
{
    const auto found = ignored_.find(name);
    if (found == ignored_.end())
        return false;
    // The shared entry goes first because the name is read through the iterator, which the next
    // erase invalidates.
    sharedIgnored_.erase(*found);
    ignored_.erase(found);
    return true;
}

bool Chat::LoadIgnoreList()
{
    ignored_.clear();
    sharedIgnored_.clear();
    TiXmlDocument document(ignoreFile_.c_str());
    if (!document.LoadFile(TIXML_ENCODING_UTF8))
        return false;
    bool repeated = false;
    // The |= runs AddIgnored for every name; a short-circuiting || would stop adding after the
    // first repeat.
    for (std::wstring& name : SectionNames(FindSection(document, PlayerCharacterName)))
        repeated |= !AddIgnored(name);
    // The shared section comes second, so a name found in both counts as the character's own and
    // is still written on saving. The other way round, SaveIgnoreList would drop it from the
    // character's section.
    for (std::wstring& name : SectionNames(FindSection(document, "*")))
        if (AddIgnored(name))
            sharedIgnored_.insert(std::move(name));
    // Repeated names in the character's own section are written once, at most once per load.
    if (repeated)
        SaveIgnoreList();
    return true;
}

bool Chat::SaveIgnoreList()
{
    // The existing file is loaded first so that the sections of other characters and the section
    // "*" survive the rewrite.
    TiXmlDocument document(ignoreFile_.c_str());
    // A missing or unreadable file starts a new document.
    if (!document.LoadFile(TIXML_ENCODING_UTF8))
        document = TiXmlDocument(ignoreFile_.c_str());
    TiXmlElement* section = FindSection(document, PlayerCharacterName);
    if (section == nullptr)
    {
        TiXmlElement* root = document.FirstChildElement("ignore_list");
        if (root == nullptr)
            root = document.InsertEndChild(TiXmlElement("ignore_list"))->ToElement();
        TiXmlElement created("character");
        created.SetAttribute("name", PlayerCharacterName.c_str());
        // InsertEndChild stores a copy of its argument, so the section must be the returned
        // element. Names added to the local one would be lost.
        section = root->InsertEndChild(created)->ToElement();
    }
    // Clear removes the children but leaves the attributes, so the section keeps its name.
    section->Clear();
    for (const std::wstring& name : ignored_)
    {
        if (sharedIgnored_.count(name) != 0)
            continue;
        TiXmlElement entry("ignored_player");
        entry.SetAttribute("name", WideToUtf8(name).c_str());
        section->InsertEndChild(entry);
    }
    return document.SaveFile();
}

// ---- Lines.

const wchar_t* SelectSenderFormat(bool withSender, std::wstring_view& text)
{
    // The marker is tested before the "/me " prefix, so both may be present: a marker followed by
    // "/me waves" leaves "waves" and, with a sender, gives the format " <*> %s %s".
    const bool marker = !text.empty() && IsMarker(text.front());
    if (marker)
        text.remove_prefix(1);
    const bool emote = text.starts_with(L"/me ");
    if (emote)
        text.remove_prefix(4);
    if (withSender)
        return marker ? (emote ? L" <*> %s %s" : L" <%s> %s") : (emote ? L" * %s %s" : L" (%s) %s");
    return marker ? (emote ? L"<*> %s" : L"<%s>") : (emote ? L"* %s" : L"%s");
}

int Chat::AddChatLine(const wchar_t* channel, irr::video::SColor colour, const std::wstring& text)
{
    std::wstring_view rest = text;
    const wchar_t* format = SelectSenderFormat(false, rest);
    if (rest.empty())
        return 0;
    // The rest is the end of the text: it ends with the text's terminating zero.
    return Printf(channel, colour, format, rest.data());
}

bool Chat::AddPlayerLine(const wchar_t* channel, const std::wstring& sender, const std::wstring& text)
{
    std::wstring_view rest = text;
    const bool withSender = !sender.empty();
    const wchar_t* format = SelectSenderFormat(withSender, rest);
    // The format has two %s with a sender and one without, so each branch must pass exactly as
    // many strings as its format reads.
    if (withSender)
        Printf(channel, irr::video::SColor(kPlayerWhite), format, sender.c_str(), rest.data());
    else
        Printf(channel, irr::video::SColor(kPlayerWhite), format, rest.data());
    return true;
}

bool Chat::AddIncomingLine(const wchar_t* channel, const std::wstring& sender, irr::video::SColor colour,
                           const std::wstring& text)
{
    std::wstring_view rest = text;
    const bool withSender = !sender.empty();
    const wchar_t* format = SelectSenderFormat(withSender, rest);
    // An ignored sender's line leaves no trace, whatever the case it is written in.
    if (withSender && IsIgnored(sender))
        return false;
    if (withSender && IsHighlighted(sender))
        colour = irr::video::SColor(kHighlightColour);
    // A null channel becomes an empty name, which never leads to a new channel below.
    const std::wstring_view channelName = channel != nullptr ? channel : L"";
    ChatChannel* target = FindChannel(channelName);
    if (!withSender)
    {
        // A line without a sender neither shows nor creates a channel. With an unknown channel
        // name it is delivered without a channel.
        PrintTo(target, colour, format, rest.data());
        return true;
    }
    if (target != nullptr)
        channel_shown.emit(target);
    else if (!channelName.empty())
    {
        // A sender's line for an unknown channel opens a private one. The sound plays only here,
        // so later lines in the same conversation are silent.
        target = FindOrCreatePrivateChannel(std::wstring(channelName));
        if (target != nullptr)
        {
            channel_shown.emit(target);
            if (const auto play = GetChatHooks().playSound)
                play("NewPM.wav");
        }
    }
    PrintTo(target, colour, format, sender.c_str(), rest.data());
    return true;
}

int Chat::Printf(const wchar_t* channel, irr::video::SColor colour, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = AddFormattedLine(channel, colour, format, args);
    va_end(args);
    return length;
}

int Chat::PrintSystem(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // There is no channel to take a colour from, so listeners receive kNoColour unchanged.
    const int length = AddFormattedLine(nullptr, irr::video::SColor(kNoColour), format, args);
    va_end(args);
    return length;
}

int Chat::AddFormattedLine(const wchar_t* channel, irr::video::SColor colour, const wchar_t* format,
                           va_list args)
{
    // An unknown name creates no channel; the line goes out without one.
    return FormatAndDeliver(channel != nullptr ? FindChannel(channel) : nullptr, colour, format, args);
}

int Chat::PrintTo(ChatChannel* channel, irr::video::SColor colour, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatAndDeliver(channel, colour, format, args);
    va_end(args);
    return length;
}

int Chat::FormatAndDeliver(ChatChannel* channel, irr::video::SColor colour, const wchar_t* format,
                           va_list args)
{
    if (format == nullptr)
        return -1;
    // A buffer of its own for each line being formatted: a listener may add a line while one is delivered.
    std::wstring text;
    if (!spareBuffers_.empty())
    {
        // The buffer is moved out of the pool for the whole delivery, so a nested call takes
        // another one and cannot overwrite the text being announced.
        text = std::move(spareBuffers_.back());
        spareBuffers_.pop_back();
    }
    text.clear();
    text.reserve(kLineBuffer);
    if (TimestampsOn())
        text.append(TimeStamp());
    int length = -1;
    if (AppendWideFormatV(text, format, args))
    {
        // The length includes the time stamp: "hello" after an 11-character stamp gives 16. With a
        // format that fails, nothing is delivered and -1 is returned.
        length = static_cast<int>(text.size());
        if (length > 0)
            DeliverLines(channel, colour, text);
    }
    spareBuffers_.push_back(std::move(text));
    return length;
}

int Chat::DeliverLines(ChatChannel* channel, irr::video::SColor colour, std::wstring_view text)
{
    // Without a channel the colour 0 is passed on as it is.
    if (channel != nullptr && colour.color == kNoColour)
        colour = channel->colour;
    // A line without a link opener is one plain token (no handler reads its payload): one token record reused
    // from line to line, so that such a line allocates nothing once its texts fit; a line delivered by a
    // listener while another one is being delivered gets records of its own.
    LineScratch own;
    // The choice must come before the depth counter below goes up, or even the outermost call
    // would take records of its own.
    LineScratch& scratch = delivering_ > 0 ? own : scratch_;
    struct Depth
    {
        int& depth;
        explicit Depth(int& depth) : depth(++depth) {}
        // The destructor lowers the count on every way out, including an exception from a
        // listener.
        ~Depth() { --depth; }
    } depth(delivering_);
    int pieces = 0;
    for (;;)
    {
        // Each piece is checked for links separately. "a\nb" gives 2 pieces, and "a\n" also gives
        // 2, the second one empty.
        const size_t feed = text.find(L'\n');
        const std::wstring_view piece = text.substr(0, feed);
        int32_t kind = kPlainToken;
        if (FindLinkOpener(piece, 0, kind) == std::wstring_view::npos)
        {
            ExpirePendingLinkLookups(GameClock);
            if (scratch.tokens.empty())
                scratch.tokens.push_back(MakePlainToken(L"", colour));
            qvgui::QVGUITextToken& token = scratch.tokens.front();
            token.color = colour;
            // The copy supplies a terminating zero, which a piece that ends at a line feed lacks.
            scratch.piece.assign(piece);
            token.text = scratch.piece.c_str();
            token.fullText = token.text;
            // Plain lines are never replaced later, so the id a listener writes here is dropped.
            int lineId = -1;
            line_added.emit(channel, scratch.tokens, lineId);
        }
        else
        {
            // A later look-up answer gives the line new tokens under the id its listener wrote.
            const std::shared_ptr<PendingTokenizedChatMessage> message = TokenizeChatMessage(
                colour, [this](int lineId, TokenList tokens) { line_replaced.emit(lineId, tokens); }, piece);
            line_added.emit(channel, message->tokens, message->lineId);
        }
        ++pieces;
        if (feed == std::wstring_view::npos)
            break;
        text.remove_prefix(feed + 1);
    }
    return pieces;
}

} // namespace chat
