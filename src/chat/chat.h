// The chat model: the one object that holds the chat channels, the ignore list and the command table,
// formats every line shown in the chat and announces channels and lines to its listeners. It has no window
// of its own; the chat window listens to its signals. Main thread only (the signals carry their own locks).
#pragma once

#include "core/sigslot.h"
#include "gui/toolkit/qvgui_text_token.h"

#include <irrString.h>

#include <SColor.h>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvgui
{
class BindingRegistry;
}

namespace chat
{

class Chat;
class ChatCommand;
class ChatCommands;
struct ChatCommandLine;

// Line colours shared by the chat and its commands (ARGB).
inline constexpr uint32_t kNoColour = 0x00000000; // takes the channel's colour when the channel exists
inline constexpr uint32_t kInfoGrey = 0xFFC0C0C0;
inline constexpr uint32_t kCommandRed = 0xFFE64C4C;
inline constexpr uint32_t kPrivateColour = 0xFFF74DD5;
inline constexpr uint32_t kPlayerWhite = 0xFFFFFFFF;
inline constexpr uint32_t kWarningRed = 0xFFFF0000;
inline constexpr uint32_t kParserRed = 0xFFF00000;
inline constexpr uint32_t kHighlightColour = 0xFF00C0C0;

// Channel flags the chat hands to its listeners: bit 2 marks a channel the player may talk in.
inline constexpr int32_t kChannelWritable = 2;
inline constexpr int32_t kEventChannelFlags = 9;
inline constexpr int32_t kStandardChannelFlags = 10;
inline constexpr int32_t kPrivateChannelFlags = 22;

inline constexpr const wchar_t* kEventChannel = L"Event";

// Wide names compared after lowering each character with towlower (the C locale's mapping).
struct CaseLess
{
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const;
};
struct CaseHash
{
    using is_transparent = void;
    size_t operator()(std::wstring_view text) const;
};
struct CaseEqual
{
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const;
};
struct ExactHash
{
    using is_transparent = void;
    size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
};

// The server's channel id of a channel name, without regard to case; 3 (a private message to the player
// of that name) for any other name.
uint8_t ChannelId(std::wstring_view name);

// Wide text for the wire and stored files: characters above 0xFF become '?'.
std::string NarrowForWire(std::wstring_view text);

class ChatChannel
{
public:
    ChatChannel(Chat* owner, std::wstring name, irr::video::SColor colour, int32_t flags)
        : owner(owner), name(name), target(std::move(name)), colour(colour), flags(flags)
    {
    }
    virtual ~ChatChannel() = default;

    // Sends the text to the server in this channel (CSMtextmessage; the target as recipient when the
    // channel is a private one); false without an owner.
    bool Send(const std::wstring& text) const;

    Chat* owner;
    std::wstring name;
    // The name Send looks up and sends as the recipient; the same as the name.
    std::wstring target;
    irr::video::SColor colour;
    int32_t flags;
};

using TextTokens = std::vector<qvgui::QVGUITextToken>;

class Chat : public sigslot::has_slots<>
{
public:
    explicit Chat(ChatCommands* commands);
    ~Chat() override;
    Chat(const Chat&) = delete;
    Chat& operator=(const Chat&) = delete;

    // One display line for a channel (null: a line without channel); a listener may write the id it gave
    // the line into the int.
    sigslot::signal3<ChatChannel*, const TextTokens&, int&> line_added;
    sigslot::signal2<int, const TextTokens&> line_replaced;
    sigslot::signal1<ChatChannel*> channel_created;
    // Emitted while the channel still lives; it is deleted right after.
    sigslot::signal1<ChatChannel*> channel_removed;
    sigslot::signal1<ChatChannel*> focus_changed;
    sigslot::signal1<ChatChannel*> whisper_opened;
    sigslot::signal1<ChatChannel*> channel_raised;
    sigslot::signal1<ChatChannel*> channel_shown;
    sigslot::signal1<ChatChannel*> channel_hidden;
    sigslot::signal1<ChatChannel*> channel_alert;
    sigslot::signal0 input_activated;
    // True while the chat input line is open (written by the chat window only).
    bool inputActive = false;

    // Channels. Names compare exactly.
    ChatChannel* CreateChannel(const std::wstring& name, irr::video::SColor colour, int32_t flags);
    ChatChannel* FindChannel(std::wstring_view name) const;
    const auto& Channels() const { return channels_; }
    bool RemoveChannel(const std::wstring& name);
    ChatChannel* FocusChannel(std::wstring_view name);
    ChatChannel* FocusedChannel() const { return focused_; }
    bool ShowChannel(ChatChannel* channel);
    // The channel, or a new private conversation of that name.
    ChatChannel* FindOrCreatePrivateChannel(const std::wstring& name);
    bool AddHighlightedName(const std::wstring& name);
    bool IsHighlighted(std::wstring_view name) const;

    // The command table and the command that takes text naming no command.
    void AttachCommands(ChatCommands* commands);
    ChatCommands* Commands() const { return commands_; }
    void SetDefaultCommand(ChatCommand* command) { defaultCommand_ = command; }
    ChatCommand* DefaultCommand() const { return defaultCommand_; }

    // The command line (chat/chat_command.h): reads a line into the record and answers its result code;
    // runs the record's command or prints the parser's error in red and answers the final code; both.
    int ParseCommandLine(std::wstring_view line, ChatCommandLine& record);
    int ExecuteCommandLine(ChatCommandLine& record);
    int RunCommandLine(std::wstring_view line);

    // The ignore list: at most one name per spelling without case; kept per character in the ignore file.
    // With caseInsensitive false only the exact spelling counts.
    bool IsIgnored(std::wstring_view name, bool caseInsensitive = true) const;
    // False when a name equal without case is there already.
    bool AddIgnored(const std::wstring& name);
    bool RemoveIgnored(std::wstring_view name);
    // The entry equal to the name without case, or null.
    const std::wstring* FindIgnored(std::wstring_view name) const;
    const std::set<std::wstring, CaseLess>& Ignored() const { return ignored_; }
    // Reads the current character's section and the section "*" for every character; false when the file
    // could not be read (the list is empty then and the file is left alone).
    bool LoadIgnoreList();
    // Writes the current character's section (without the names of "*"); false when it cannot be written.
    bool SaveIgnoreList();
    void SetIgnoreFile(std::string path) { ignoreFile_ = std::move(path); }

    // Lines (null or empty channel: a line without channel). All return after the listeners have run.
    // Plain text in its marker and emote forms; 0 when nothing is left to show.
    int AddChatLine(const wchar_t* channel, irr::video::SColor colour, const std::wstring& text);
    // The player's own words with a sender column, in white.
    bool AddPlayerLine(const wchar_t* channel, const std::wstring& sender, const std::wstring& text);
    // A line from the server; false when it was dropped (its sender is ignored).
    bool AddIncomingLine(const wchar_t* channel, const std::wstring& sender, irr::video::SColor colour,
                         const std::wstring& text);
    // printf-style lines in the wide format convention of core/wide_format.h.
    int Printf(const wchar_t* channel, irr::video::SColor colour, const wchar_t* format, ...);
    int PrintSystem(const wchar_t* format, ...);
    // The formatted length, or -1 for a null or malformed format.
    int AddFormattedLine(const wchar_t* channel, irr::video::SColor colour, const wchar_t* format,
                         va_list args);
    // Cuts the text at its line feeds and announces each piece; the number of pieces.
    int DeliverLines(ChatChannel* channel, irr::video::SColor colour, std::wstring_view text);

    // The process-wide chat, null before the chat set-up.
    static Chat* Get();
    static void Set(Chat* chat);

    // The named slots "ChatShowChannel", "ChatHideChannel", "ChatOpenWhisper" and "ChatAlert" (each a
    // channel name) and the holder "Chat", registered in the binding registry.
    void ShowChannelSlot(irr::core::stringw name);
    void HideChannelSlot(irr::core::stringw name);
    void OpenWhisperSlot(irr::core::stringw name);
    void AlertSlot(irr::core::stringw name);
    void RegisterSlots(qvgui::BindingRegistry& registry);
    // The registry the slots went to, or null.
    qvgui::BindingRegistry* Registry() const { return registry_; }

private:
    // The line for a channel found already (null: none); the formatted length or -1.
    int PrintTo(ChatChannel* channel, irr::video::SColor colour, const wchar_t* format, ...);
    int FormatAndDeliver(ChatChannel* channel, irr::video::SColor colour, const wchar_t* format,
                         va_list args);

    std::unordered_map<std::wstring, std::unique_ptr<ChatChannel>, ExactHash, std::equal_to<>> channels_;
    std::unordered_set<std::wstring, CaseHash, CaseEqual> highlighted_;
    std::set<std::wstring, CaseLess> ignored_;
    // The names of the section "*": in the list, never written into the character's section.
    std::set<std::wstring, CaseLess> sharedIgnored_;
    std::string ignoreFile_ = "ignore_list.xml";
    ChatCommands* commands_ = nullptr;
    ChatCommand* defaultCommand_ = nullptr;
    ChatChannel* focused_ = nullptr;
    qvgui::BindingRegistry* registry_ = nullptr;
    // Text buffers reused from line to line (a listener may add lines while one is delivered).
    std::vector<std::wstring> spareBuffers_;
    // The piece of text and the token record a line without links is made of, reused likewise.
    struct LineScratch
    {
        std::wstring piece;
        TextTokens tokens;
    };
    LineScratch scratch_;
    int delivering_ = 0;
};

// Whether the text is empty after its marker and "/me " prefix; the format for a line with or without a
// sender, the text advanced past the marker and the prefix.
const wchar_t* SelectSenderFormat(bool withSender, std::wstring_view& text);

// The "Event" channel of the process-wide chat, raised; null without it.
ChatChannel* ShowEventChannel();

} // namespace chat
