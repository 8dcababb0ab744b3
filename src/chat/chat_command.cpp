/*
 * Turns one line of text into a command call and reports what went wrong in red. ParseCommandLine
 * finds a command by the start of its name, lets that command split and check the parameters, and
 * leaves mode, error, command and parameters in a ChatCommandLine; ExecuteCommandLine then acts on
 * that record alone. Because the two steps are apart, a line can be parsed repeatedly while it is
 * typed without running anything. ChatCommands owns the registered commands and finds them without
 * regard to case, while each command's counts and flags steer the shared parsing.
 */
#include "chat/chat_command.h"

#include <algorithm>
#include <cwctype>

namespace chat
{
namespace
{

ChatCommands* theCommands = nullptr;

bool IsWideSpace(wchar_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// The six ASCII white-space characters separate parameters; nothing above U+007F does.
bool IsSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

std::wstring_view TrimWide(std::wstring_view text)
{
    while (!text.empty() && IsWideSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWideSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool StartsWithoutCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && CaseEqual{}(text.substr(0, prefix.size()), prefix);
}

} // namespace

// ---- Parameters.

void ChatCommandParams::Clear()
{
    for (int i = 0; i < count_; ++i)
        entries_[static_cast<size_t>(i)].clear();
    count_ = 0;
}

void ChatCommandParams::Add(const wchar_t* text, size_t length)
{
    // Reuses a slot left by Clear before growing, so count_, not entries_.size(), is the number of
    // valid parameters.
    if (static_cast<size_t>(count_) == entries_.size())
        entries_.emplace_back();
    entries_[static_cast<size_t>(count_++)].assign(text, length);
}

// With three parameters, -1 becomes 2 and reads the last one, while 3 or -4 yields a shared empty
// string. Callers can therefore read an optional parameter without checking Count first.
const std::wstring& ChatCommandParams::operator[](int index) const
{
    static const std::wstring none;
    if (index < 0)
        index += count_;
    return index >= 0 && index < count_ ? entries_[static_cast<size_t>(index)] : none;
}

std::wstring JoinParameters(const ChatCommandParams& parameters, int from)
{
    std::wstring joined;
    for (int i = from; i < parameters.Count(); ++i)
    {
        if (!joined.empty())
            joined += L' ';
        joined += parameters[i];
    }
    return joined;
}

int64_t ReadLeadingInteger(std::wstring_view text, int64_t lowest, int64_t highest)
{
    while (!text.empty() && IsWideSpace(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+'))
    {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (const wchar_t c : text)
    {
        if (c < L'0' || c > L'9')
            break;
        const int digit = c - L'0';
        // The bound is tested before multiplying, which keeps the arithmetic from overflowing.
        // With a lowest of -128, -12 takes an 8 to reach -128 since (-128 + 8) / 10 is -12, while
        // a 9 gives -11 and the value sticks at -128.
        if (negative)
            value = value < (lowest + digit) / 10 ? lowest : value * 10 - digit;
        else
            value = value > (highest - digit) / 10 ? highest : value * 10 + digit;
    }
    // Division truncates toward zero, so a limit below one full digit slips past the loop: with a
    // highest of 5, "9" arrives here as 9 and becomes 5. The clamp also pulls the 0 of a text
    // without digits into the range.
    return std::clamp(value, lowest, highest);
}

std::optional<uint64_t> ReadUnsigned(std::wstring_view text, uint64_t highest)
{
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const wchar_t c : text)
    {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - L'0');
        // With a highest of 255, 25 followed by 5 passes as 250 / 10 is 25, but 25 followed by 6
        // fails as 249 / 10 is 24. Unlike in ReadLeadingInteger, too large a number is refused,
        // not cut down to the limit.
        if (value > (highest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// ---- The command base.

int ChatCommand::Run(const std::wstring& text)
{
    ChatCommandParams parameters;
    int result = ParseParameters(text, parameters);
    if (result == kChatOk)
        result = CheckParameters(parameters);
    if (result == kChatOk)
        result = Execute(parameters);
    return result;
}

std::wstring ChatCommand::GetSyntax() const
{
    std::wstring syntax = L"/" + name;
    for (size_t i = 0; i < parameterNames.size(); ++i)
    {
        // Compared as int because minCount may be -1; each name is then shown in square brackets.
        const bool required = static_cast<int>(i) < minCount;
        syntax += required ? L" <" : L" [";
        syntax += parameterNames[i];
        syntax += required ? L">" : L"]";
    }
    return syntax;
}

// Cuts pieces by position in one pass, with quotes protecting white space. With splitCount 1, the
// text "Red Star" hi there gives the parameters Red Star and hi there: the scan stops at the blank
// after the closing quote and the rest is taken as one piece.
int ChatCommand::ParseParameters(std::wstring_view text, ChatCommandParams& parameters) const
{
    parameters.Clear();
    std::wstring_view rest = text;
    if (splitCount > 0)
    {
        bool quoted = false;
        size_t start = 0;
        // One parameter from start to end, less a closing quote.
        const auto addPiece = [&](size_t end)
        {
            // The opening quote was skipped by moving start, the closing one is cut here; "" thus
            // adds an empty parameter, which CheckParameters refuses unless allowEmpty is set.
            if (allowQuotes && end > start && text[end - 1] == L'"')
                --end;
            parameters.Add(text.data() + start, end - start);
        };
        // Cleared so that a text used up by the split pieces adds no further parameter.
        rest = {};
        bool done = false;
        for (size_t at = 0; at < text.size() && !done; ++at)
        {
            const wchar_t c = text[at];
            if (allowQuotes && c == L'"')
            {
                quoted = !quoted;
                if (quoted && at == start)
                    start = at + 1;
                continue;
            }
            if (quoted || !IsSeparator(c))
                continue;
            if (at > start)
            {
                addPiece(at);
                if (parameters.Count() == splitCount)
                {
                    rest = text.substr(at);
                    done = true;
                }
            }
            start = at + 1;
        }
        if (!done)
        {
            // Reached only when the scan ran to the end of the text; after an early stop, an
            // unmatched quote in the rest is ordinary text.
            if (quoted)
                return kChatMissingQuote;
            if (start < text.size())
                addPiece(text.size());
        }
    }
    if (splitCount >= 0 && parameters.Count() == splitCount && !rest.empty())
    {
        if (trimRest)
        {
            const std::wstring_view trimmed = TrimWide(rest);
            if (!trimmed.empty())
                parameters.Add(trimmed.data(), trimmed.size());
        }
        else
            parameters.Add(rest.data(), rest.size());
    }
    return kChatOk;
}

int ChatCommand::CheckParameters(const ChatCommandParams& parameters) const
{
    if (minCount > 0 && parameters.Count() < minCount)
        return kChatTooFewParameters;
    if (allowEmpty)
        return kChatOk;
    for (int i = 0; i < parameters.Count(); ++i)
        if (parameters[i].empty())
            return kChatEmptyParameter;
    return kChatOk;
}

// ---- The table.

ChatCommands::~ChatCommands()
{
    if (owner != nullptr && owner->Commands() == this)
        owner->AttachCommands(nullptr);
}

// The command must come from new and be registered once, as owned_ deletes it. A replaced command
// leaves the map but stays in owned_ until the table dies, so pointers to it remain valid.
void ChatCommands::Register(ChatCommand* command)
{
    if (command == nullptr)
        return;
    command->owner = owner;
    map_[command->GetName()] = command;
    owned_.emplace_back(command);
}

ChatCommand* ChatCommands::Find(std::wstring_view name) const
{
    const auto found = map_.find(name);
    return found != map_.end() ? found->second : nullptr;
}

void ChatCommands::Attach(Chat* chat)
{
    owner = chat;
    for (auto& [name, command] : map_)
        command->owner = chat;
}

ChatCommands* ChatCommands::Get()
{
    return theCommands;
}

void ChatCommands::Set(ChatCommands* commands)
{
    theCommands = commands;
}

// ---- The parser.

int Chat::ParseCommandLine(std::wstring_view line, ChatCommandLine& record)
{
    while (!line.empty() && IsWideSpace(line.front()))
        line.remove_prefix(1);
    // Records are reused, so the fields of the previous line are reset; name is not, and has
    // meaning only when this line starts with a slash.
    record.error = kChatOk;
    record.command = nullptr;
    record.parameters.Clear();
    ChatCommand* command = nullptr;
    std::wstring_view text;
    if (!line.empty() && line.front() == L'&')
    {
        record.mode = kModeAmpersand;
        command = defaultCommand_;
        text = line;
    }
    else if (line.empty() || line.front() != L'/')
    {
        record.mode = kModePlainText;
        command = defaultCommand_;
        text = line;
    }
    else
    {
        size_t length = 1;
        // A name ends at white space or after kCommandNameLength characters; whatever follows,
        // even without a blank, becomes the parameter text.
        while (length < line.size() && !IsWideSpace(line[length]) && length - 1 < kCommandNameLength)
            ++length;
        record.name.assign(line.substr(1, length - 1));
        if (record.name.empty())
        {
            record.mode = kModeCommand;
            record.error = kChatMissingName;
            return record.error;
        }
        int count = 0;
        ChatCommand* first = nullptr;
        if (commands_ != nullptr)
        {
            const ChatCommands::Map& map = commands_->Commands();
            // A unique beginning of a name is enough. Names with the same beginning stand together
            // from lower_bound on, an exact match first, and the loop stops at it: with help and
            // helper in the table, /help finds one command and /hel is ambiguous.
            for (auto at = map.lower_bound(record.name); at != map.end(); ++at)
            {
                if (!StartsWithoutCase(at->first, record.name))
                    break;
                if (++count == 1)
                    first = at->second;
                if (at->first.size() == record.name.size())
                    break;
            }
        }
        if (count == 0)
        {
            record.mode = kModeUnknownCommand;
            command = defaultCommand_;
            text = line;
        }
        else if (count == 1)
        {
            record.mode = kModeCommand;
            command = first;
            text = line.substr(length);
        }
        else
        {
            record.mode = kModeAmbiguous;
            record.error = kChatAmbiguous;
            return record.error;
        }
    }
    record.command = command;
    // Without a default command the error stays kChatOk beside a null command, and
    // ExecuteCommandLine returns kChatFailed for it.
    if (command == nullptr)
        return record.error;
    record.error = command->ParseParameters(text, record.parameters);
    if (record.error != kChatOk)
        return record.error;
    record.error = command->CheckParameters(record.parameters);
    return record.error;
}

int Chat::ExecuteCommandLine(ChatCommandLine& record)
{
    const irr::video::SColor red(kParserRed);
    switch (record.error)
    {
    case kChatOk:
        return record.command != nullptr ? record.command->Execute(record.parameters) : kChatFailed;
    case kChatAmbiguous:
        Printf(nullptr, red, L"\"/%s\" matches more than one command. Please use more letters.",
               record.name.c_str());
        break;
    case kChatMissingName:
        Printf(nullptr, red, L"Error: missing command name.");
        break;
    case kChatTooFewParameters:
        if (record.command != nullptr)
            Printf(nullptr, red, L"Error: %s requires at least %d parameter(s).\nSyntax: %s",
                   record.command->GetName().c_str(), record.command->minCount,
                   record.command->GetSyntax().c_str());
        break;
    case kChatEmptyParameter:
        Printf(nullptr, red, L"Error: empty parameter.");
        break;
    case kChatMissingQuote:
        Printf(nullptr, red, L"Error: missing closing quote.");
        break;
    default:
        break;
    }
    return record.error;
}

int Chat::RunCommandLine(std::wstring_view line)
{
    ChatCommandLine record;
    ParseCommandLine(line, record);
    return ExecuteCommandLine(record);
}

} // namespace chat
