/*
 * Builds the process-wide chat and takes it down again, feeds event lines into its Event channel
 * and runs command files. ChatSetUp keeps what it makes in one parts record, whose presence marks
 * the chat as set up, and registers the commands only after the table and the channels exist.
 * Event lines arrive through EventLines, and those from other threads are queued as main-thread
 * tasks. ChatTearDown undoes the links before it destroys the objects.
 */
#include "chat/chat_set_up.h"

#include "chat/chat.h"
#include "chat/chat_command.h"
#include "chat/chat_hooks.h"
#include "core/task_pool.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "services/event_lines.h"

#include <glog/logging.h>

#include <fstream>
#include <memory>
#include <thread>

namespace chat
{
namespace
{

struct StandardChannel
{
    const wchar_t* name;
    uint32_t colour;
    int32_t flags;
};

constexpr StandardChannel kStandardChannels[] = {
    {L"Event", 0xFFFF78D7, kEventChannelFlags},    {L"All", 0xFFCBFF70, kStandardChannelFlags},
    {L"Trade", 0xFF758EEF, kStandardChannelFlags}, {L"Galaxy", 0xFFFCA252, kStandardChannelFlags},
    {L"Help", 0xFFF070A3, kStandardChannelFlags},  {L"Team", 0xFF46ED89, kStandardChannelFlags},
    {L"Squad", 0xFFFFC0FF, kStandardChannelFlags}, {L"Moderator", 0xFFA458EA, kStandardChannelFlags},
    {L"LFG", 0xFFCC66FF, kStandardChannelFlags}};

// Staff and service accounts whose lines stand out.
constexpr const wchar_t* kHighlightedNames[] = {L"Moderator",  L"Admin",   L"Administrator", L"Support",
                                                L"GameMaster", L"System",  L"Server",        L"Helpdesk",
                                                L"Announcer",  L"Quorvane"};

// Below this character level a warning also raises the Event channel.
constexpr int kRaiseEventsBelowLevel = 20;

// The line for the chat set up at the time (none: dropped).
void AddToCurrentChat(EventLineKind kind, const std::wstring& line);

// The Event channel's lines: grey, or red with the tab alerted (and raised for a beginner).
class EventLines final : public EventLineSink
{
public:
    void AddEventLine(EventLineKind kind, const std::wstring& line) override
    {
        // The chat lives on the main thread: a line from another thread waits for its next turn.
        if (std::this_thread::get_id() != mainThread)
        {
            // The text is captured by value because the caller's string may be gone when the task
            // runs. The task goes through AddToCurrentChat and not through this object, as the
            // chat may have been torn down by then. Without a task manager the line is dropped.
            if (GenericTaskManager* tasks = GetGenericTaskManager())
                tasks->AddMainThreadTask([kind, line] { AddToCurrentChat(kind, line); });
            return;
        }
        Chat* chat = Chat::Get();
        if (chat == nullptr)
            return;
        const bool warning = kind == EventLineKind::Warning;
        // The line is passed as an argument, not as the format, so percent signs in it are printed
        // as they are.
        chat->Printf(kEventChannel, irr::video::SColor(warning ? kWarningRed : kInfoGrey), L"%s",
                     line.c_str());
        if (!warning)
            return;
        if (static_cast<int>(PlayerCharacterLevel) < kRaiseEventsBelowLevel)
            ShowEventChannel();
        if (ChatChannel* channel = chat->FindChannel(kEventChannel))
            chat->channel_alert.emit(channel);
    }

    // Taken when the object is made, so ChatSetUp has to run on the main thread.
    std::thread::id mainThread = std::this_thread::get_id();
};

struct ChatParts
{
    std::unique_ptr<ChatCommands> commands;
    std::unique_ptr<Chat> chat;
    EventLines events;
    EventLineSink* previousSink = nullptr;
};
std::unique_ptr<ChatParts> parts;

void AddToCurrentChat(EventLineKind kind, const std::wstring& line)
{
    if (parts != nullptr)
        parts->events.AddEventLine(kind, line);
}

} // namespace

void ChatSetUp(qvgui::BindingRegistry* registry)
{
    if (parts != nullptr)
        return;
    parts = std::make_unique<ChatParts>();
    parts->chat = std::make_unique<Chat>(ChatCommands::Get());
    Chat& chat = *parts->chat;
    Chat::Set(&chat);
    if (registry != nullptr)
        chat.RegisterSlots(*registry);
    parts->commands = std::make_unique<ChatCommands>();
    ChatCommands::Set(parts->commands.get());
    // Replaces the table pointer given to the constructor, which was read before this table
    // existed.
    chat.AttachCommands(parts->commands.get());
    for (const wchar_t* name : kHighlightedNames)
        chat.AddHighlightedName(name);
    for (const StandardChannel& channel : kStandardChannels)
        chat.CreateChannel(channel.name, irr::video::SColor(channel.colour), channel.flags);
    RegisterChatCommands();
    parts->previousSink = SetEventLineSink(&parts->events);
}

void ChatTearDown()
{
    if (parts == nullptr)
        return;
    // The sink goes first so that no new line reaches events while it is being destroyed, and the
    // global pointers are cleared before their objects go.
    SetEventLineSink(parts->previousSink);
    Chat::Set(nullptr);
    ChatCommands::Set(nullptr);
    parts.reset();
}

int RunCommandFile(const std::string& path)
{
    Chat* chat = Chat::Get();
    std::ifstream file(path, std::ios::binary);
    if (chat == nullptr || !file)
        return 0;
    int count = 0;
    std::string line;
    while (std::getline(file, line))
    {
        // Binary mode leaves the carriage return of a CRLF line ending in place, so it is cut
        // here. Blank lines are run and counted too, and a failing command does not stop the file.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const int result = chat->RunCommandLine(WidenBytes(line));
        LOG(INFO) << "Command file " << path << ": \"" << line << "\" gave " << result;
        ++count;
    }
    return count;
}

} // namespace chat
