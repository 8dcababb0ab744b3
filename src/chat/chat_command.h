// The chat's command line: one parser for what the player types and for the command files, the command
// base class and the table of commands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/chat.h"

namespace chat
{

// Parser and command result codes (also the return value of the parser's operations).
enum ChatResult : int
{
    kChatOk = 0,
    kChatFailed = 1,
    kChatAmbiguous = 2,
    kChatMissingName = 3,
    kChatTooFewParameters = 4,
    kChatEmptyParameter = 5,
    kChatMissingQuote = 6,
};

// How a line was read.
enum ChatMode : int
{
    kModeNone = 0,
    kModePlainText = 1,
    kModeCommand = 2,
    kModeUnknownCommand = 3,
    kModeAmpersand = 4,
    kModeAmbiguous = 5,
};

// The parameters of one command line. Entries stay allocated between uses.
class ChatCommandParams
{
public:
    virtual ~ChatCommandParams() = default;
    void Clear();
    void Add(const wchar_t* text, size_t length);
    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // From 0; below 0 counts from the end (-1 is the last entry).
    const std::wstring& operator[](int index) const;

private:
    std::vector<std::wstring> entries_;
    int count_ = 0;
};

// The longest command name the parser reads.
inline constexpr size_t kCommandNameLength = 256;

// The parse record of one line.
struct ChatCommandLine
{
    int mode = kModeNone;
    int error = kChatFailed;
    std::wstring name;
    ChatCommand* command = nullptr;
    ChatCommandParams parameters;
};

class ChatCommand
{
public:
    ChatCommand(std::wstring name, std::wstring help) : name(std::move(name)), help(std::move(help)) {}
    virtual ~ChatCommand() = default;
    ChatCommand(const ChatCommand&) = delete;
    ChatCommand& operator=(const ChatCommand&) = delete;

    // Parses, checks and executes the text; the first non-zero code, else the execute result.
    virtual int Run(const std::wstring& text);
    virtual const std::wstring& GetName() const { return name; }
    // "/name <required> [optional]".
    virtual std::wstring GetSyntax() const;
    virtual std::wstring GetHelp() const { return help; }
    // 0, or kChatMissingQuote.
    virtual int ParseParameters(std::wstring_view text, ChatCommandParams& parameters) const;
    // 0, kChatTooFewParameters or kChatEmptyParameter.
    virtual int CheckParameters(const ChatCommandParams& parameters) const;
    // The command's action; 0 is success, 1 failure (the command prints its own lines).
    virtual int Execute(const ChatCommandParams& parameters) = 0;

    Chat* owner = nullptr;
    std::wstring name;
    std::wstring help;
    std::vector<std::wstring> parameterNames;
    // Leading parameters split at white space; the rest of the text is one more. 0: the whole text is one
    // parameter; below 0: no parameters at all.
    int splitCount = -1;
    int minCount = -1;
    bool allowQuotes = true;
    bool trimRest = true;
    bool allowEmpty = false;
    bool listed = true;
};

// The command table: names ordered without case; a name differing only in case replaces the entry.
class ChatCommands
{
public:
    using Map = std::map<std::wstring, ChatCommand*, CaseLess>;

    ~ChatCommands();
    // Takes the command (the table owns it); its owner becomes the table's chat.
    void Register(ChatCommand* command);
    ChatCommand* Find(std::wstring_view name) const;
    const Map& Commands() const { return map_; }
    // Sets the owning chat of the table and of every command in it.
    void Attach(Chat* chat);

    Chat* owner = nullptr;

    // The process-wide table, null before the chat set-up.
    static ChatCommands* Get();
    static void Set(ChatCommands* commands);

private:
    Map map_;
    std::vector<std::unique_ptr<ChatCommand>> owned_;
};

// Numbers typed by the player. The leading decimal integer (an optional sign, then digits), held to the
// range of the type; 0 when there are no digits.
int64_t ReadLeadingInteger(std::wstring_view text, int64_t lowest, int64_t highest);
// The whole text as an unsigned decimal number at most highest; none when it is not one or too large.
std::optional<uint64_t> ReadUnsigned(std::wstring_view text, uint64_t highest);

// Joins the parameters with one blank between them (the commands that take a name or a galaxy).
std::wstring JoinParameters(const ChatCommandParams& parameters, int from = 0);

} // namespace chat
