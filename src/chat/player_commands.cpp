// The player's chat commands.
#include "chat/chat_commands.h"
#include "chat/chat_hooks.h"
#include "core/config.h"
#include "core/user_activity_stamp.h"
#include "core/wide_text_rules.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "model/objects/space_object.h"
#include "net/client_messages/flight_messages.h"
#include "net/client_messages/social_messages.h"
#include "services/game_values.h"
#include "services/settings_file.h"

#include <cwctype>

using chat::Chat;
using chat::ChatChannel;
using chat::ChatCommandParams;

namespace chatcmd
{
namespace
{

// Counted in wide characters, and applied by DefaultCommand both to lines for the server and to
// lines for a channel.
constexpr size_t kSayLength = 200;
// 90 days of 24 hours of 60 minutes. The error text in MuzzleCommand spells out the 90 days, so
// the two must change together.
constexpr uint64_t kMaxMuzzleMinutes = 129600;
// Used when a muzzle is given without a third parameter.
constexpr int32_t kDefaultMuzzleMinutes = 120;
// The autopilot follows the galaxy route, then docks at its final base.
constexpr int32_t kRouteThenDock = 4;

const irr::video::SColor kInfoText(chat::kInfoGrey);
const irr::video::SColor kCommandText(chat::kCommandRed);

std::wstring CharacterName()
{
    return WidenBytes(PlayerCharacterName);
}

// A null channel counts as not writable, so callers can pass FocusedChannel() straight in without
// testing it first.
bool Writable(const ChatChannel* channel)
{
    return channel != nullptr && (channel->flags & chat::kChannelWritable) != 0;
}

// Empty text is no command, and the test for that must come first because front() needs at least
// one character.
bool StartsCommand(const std::wstring& text)
{
    return !text.empty() && (text.front() == L'/' || text.front() == L'&');
}

// A red line in the focused channel, or without a channel when none is focused.
void PrintFocusedError(Chat& chat, const wchar_t* text)
{
    // The text goes through "%s" rather than as the format itself, so a percent sign in it is
    // printed as it stands.
    const ChatChannel* focused = chat.FocusedChannel();
    chat.Printf(focused != nullptr ? focused->name.c_str() : nullptr, kCommandText, L"%s", text);
}

// The ignore list belongs to a character: none chosen yet, nothing is changed or written.
bool CharacterChosen(Chat& chat)
{
    if (!PlayerCharacterName.empty())
        return true;
    chat.Printf(nullptr, kCommandText, L"Choose a character before changing your ignore list.");
    return false;
}

// The galaxy of that name, as a copy taken under the universe lock.
std::optional<GalaxyRecord> FindGalaxy(const std::wstring& name)
{
    return FindGalaxyByName(chat::NarrowForWire(name));
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char above 127 can have.
std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The toggles kept in the settings file: invert the setting, write the file, tell.
int ToggleSetting(Chat& chat, const char* key, bool ClientSettings::*setting, const wchar_t* prefix)
{
    // The key and the member pointer must name the same setting: the new value is stored under the
    // key, but the next toggle reads it through the pointer. Without a config nothing changes and
    // nothing is printed, yet the command still counts as done.
    Config* config = GetConfig();
    if (config == nullptr)
        return chat::kChatOk;
    const bool now = !(config->Settings().*setting);
    // The field and its attribute both: a second toggle finds the value the first one left.
    config->StoreInt(key, now ? 1 : 0);
    SaveSettingsFile(config);
    chat.Printf(nullptr, kInfoText, L"%s%s", prefix, now ? L"on." : L"off.");
    return chat::kChatOk;
}

} // namespace

// With a writable channel in focus the ordinary parameter rules apply. Without one, a line is
// accepted only if its first parameter starts with "/" or "&", since plain talk would have nowhere
// to go.
int DefaultCommand::CheckParameters(const ChatCommandParams& parameters) const
{
    if (owner != nullptr && Writable(owner->FocusedChannel()))
        return ChatCommand::CheckParameters(parameters);
    return parameters.Count() > 0 && StartsCommand(parameters[0]) ? chat::kChatOk : chat::kChatFailed;
}

// Handles a line in two ways: text starting with "/" goes to the server, and anything else goes to
// the focused channel. An "&" line passes the first check without a writable channel, but it still
// fails further down when no channel is focused at all.
int DefaultCommand::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Empty() || owner == nullptr)
        return chat::kChatOk;
    std::wstring text = parameters[0];
    ChatChannel* focused = owner->FocusedChannel();
    if (!Writable(focused) && !StartsCommand(text))
        return chat::kChatFailed;
    // The cut comes before the choice of route, so a long slash command is shortened just as chat
    // is: 250 characters become the first 200.
    if (text.size() > kSayLength)
        text.resize(kSayLength);
    // A slash word the client does not know is the server's command: it goes out on channel 0 as typed,
    // never as a private message to a channel's name.
    if (text.front() == L'/')
    {
        CSMtextmessage(chat::NarrowForWire(text), 0).Send();
        return chat::kChatOk;
    }
    // Sending comes before the player's own line is added, so a message that could not be sent
    // never shows up as said.
    if (focused == nullptr || !focused->Send(text))
        return chat::kChatFailed;
    owner->AddPlayerLine(focused->target.c_str(), CharacterName(), text);
    return chat::kChatOk;
}

// Builds the client's part of the help first and asks the server for its part last, so the text is
// complete before the request goes out. The first assignment replaces any earlier text, so asking
// twice does not double the list. Commands not marked as listed are left out.
int HelpCommand::Execute(const ChatCommandParams&)
{
    PendingHelpText = "Chat Command List:\n";
    if (chat::ChatCommands* table = chat::ChatCommands::Get())
        for (const auto& [name, command] : table->Commands())
            if (command->listed)
                PendingHelpText += "    " + chat::NarrowForWire(command->GetSyntax()) + " - " +
                                   chat::NarrowForWire(command->GetHelp()) + "\n";
    CSMhelpmsg(0).Send();
    return chat::kChatOk;
}

// Reads parameters 0 and 1 without counting them, so the parameter check has to run before this.
int WhisperCommand::Execute(const ChatCommandParams& parameters)
{
    if (owner == nullptr)
        return chat::kChatFailed;
    ChatChannel* channel = owner->FindOrCreatePrivateChannel(parameters[0]);
    if (channel == nullptr)
        return chat::kChatFailed;
    // Emitted before the send, so listeners learn of the channel even when the message then fails.
    owner->whisper_opened.emit(channel);
    if (!channel->Send(parameters[1]))
        return chat::kChatFailed;
    owner->AddPlayerLine(channel->target.c_str(), CharacterName(), parameters[1]);
    return chat::kChatOk;
}

// Joins the words up to the first one that starts with ":", so the parameters of a place link work
// here too: "Alpha", "Beta", ":12" search for "Alpha Beta" and the station is ignored.
int SearchCommand::Execute(const ChatCommandParams& parameters)
{
    std::wstring name;
    for (int i = 0; i < parameters.Count() && !parameters[i].starts_with(L':'); ++i)
        name += (name.empty() ? L"" : L" ") + parameters[i];
    if (!FindGalaxy(name))
    {
        owner->Printf(nullptr, kCommandText, L"Galaxy is not known.");
        return chat::kChatFailed;
    }
    // The map hook may be unset. The command then still succeeds for a known galaxy, only without
    // moving the map.
    if (const auto centre = chat::GetChatHooks().centreGalaxyMap)
        centre(chat::NarrowForWire(name));
    return chat::kChatOk;
}

// A name already on the list is reported and counts as success, with no second entry and no write
// to disk.
int IgnoreCommand::Execute(const ChatCommandParams& parameters)
{
    if (!CharacterChosen(*owner))
        return chat::kChatFailed;
    const std::wstring& name = parameters[0];
    if (owner->IsIgnored(name))
    {
        owner->Printf(nullptr, kInfoText, L"%s is already in your ignore list.", name.c_str());
        return chat::kChatOk;
    }
    owner->AddIgnored(name);
    // A failed save is reported but does not undo the change: the name was added to the list in
    // memory just before.
    if (!owner->SaveIgnoreList())
        owner->Printf(nullptr, kCommandText, L"The ignore list could not be saved.");
    owner->Printf(nullptr, kInfoText, L"%s added to your ignore list.", name.c_str());
    return chat::kChatOk;
}

int UnignoreCommand::Execute(const ChatCommandParams& parameters)
{
    if (!CharacterChosen(*owner))
        return chat::kChatFailed;
    const std::wstring& name = parameters[0];
    // The result of the removal itself tells whether the name was there, so no separate look-up is
    // needed and the file is written only after a real change.
    if (!owner->RemoveIgnored(name))
    {
        owner->Printf(nullptr, kInfoText, L"%s is not in your ignore list.", name.c_str());
        return chat::kChatOk;
    }
    if (!owner->SaveIgnoreList())
        owner->Printf(nullptr, kCommandText, L"The ignore list could not be saved.");
    owner->Printf(nullptr, kInfoText, L"%s removed from your ignore list.", name.c_str());
    return chat::kChatOk;
}

int ListIgnoredCommand::Execute(const ChatCommandParams&)
{
    const auto& ignored = owner->Ignored();
    if (ignored.empty())
    {
        owner->Printf(nullptr, kInfoText, L"You are not currently ignoring any players.");
        return chat::kChatOk;
    }
    // The cast matches "%u": size_t is wider than unsigned on 64-bit targets and must not be
    // passed to a variable argument list as it is.
    owner->Printf(nullptr, kInfoText, L"You are ignoring %u player(s):", static_cast<unsigned>(ignored.size()));
    for (const std::wstring& name : ignored)
        owner->Printf(nullptr, kInfoText, L"    - %s", name.c_str());
    return chat::kChatOk;
}

// All parameters are joined into one name, so a name of several words needs no quoting.
int LikeCommand::Execute(const ChatCommandParams& parameters)
{
    CSMunhate(chat::NarrowForWire(chat::JoinParameters(parameters))).Send();
    return chat::kChatOk;
}

int SetLoginMessageCommand::Execute(const ChatCommandParams& parameters)
{
    CSMsetannouncementmsg(1, chat::NarrowForWire(parameters[0])).Send();
    return chat::kChatOk;
}

// Takes the minutes from the third parameter if there is one. A value that cannot be read or lies
// above the limit, such as 129601, ends the command before anything is sent, rather than falling
// back to the default.
int MuzzleCommand::Execute(const ChatCommandParams& parameters)
{
    int32_t minutes = kDefaultMuzzleMinutes;
    if (parameters.Count() >= 3)
    {
        const std::optional<uint64_t> read = chat::ReadUnsigned(parameters[2], kMaxMuzzleMinutes);
        if (!read)
        {
            owner->Printf(nullptr, kCommandText,
                          L"The time parameter must be a value in minutes of at most %u (90 days).",
                          static_cast<unsigned>(kMaxMuzzleMinutes));
            return chat::kChatFailed;
        }
        // The limit passed to ReadUnsigned keeps the value far below the int32_t maximum, so the
        // cast loses nothing.
        minutes = static_cast<int32_t>(*read);
    }
    CSMmoderatormute(chat::NarrowForWire(parameters[0]), minutes, chat::NarrowForWire(parameters[1])).Send();
    return chat::kChatOk;
}

namespace
{
// Shared by the personal and the team command. While the galaxy list is still incomplete, a
// personal request is also noted by name before the look-up, so it is kept even when the galaxy is
// not found yet and the error is printed. Team requests are never noted this way.
int Avoid(Chat& chat, const ChatCommandParams& parameters, bool byTeam)
{
    const std::wstring name = chat::JoinParameters(parameters);
    if (!byTeam && !galaxyListComplete)
        pendingAvoidNames.insert(chat::NarrowForWire(name));
    const std::optional<GalaxyRecord> galaxy = FindGalaxy(name);
    if (!galaxy)
    {
        chat.Printf(nullptr, kCommandText, L"Unable to find the galaxy.");
        return chat::kChatFailed;
    }
    AutopilotAvoidGalaxy(galaxy->id, byTeam);
    return chat::kChatOk;
}
} // namespace

int AvoidCommand::Execute(const ChatCommandParams& parameters)
{
    return Avoid(*owner, parameters, false);
}

int AvoidTeamCommand::Execute(const ChatCommandParams& parameters)
{
    return Avoid(*owner, parameters, true);
}

// Sorts the parameters into a name and an optional station id, then tries the name as a galaxy and
// only after that as a space object. For example "Alpha", "Beta", ":12" give the name "Alpha Beta"
// and a dock at base 12. The first parameter is always part of the name, even if it starts with
// ":".
int AutopilotCommand::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Empty())
    {
        PrintFocusedError(*owner, L"Missing Galaxy name parameter.");
        return chat::kChatFailed;
    }
    TheUserActivityStamp().WriteNow();
    std::string name = chat::NarrowForWire(parameters[0]);
    bool dock = name.starts_with("DG ");
    int32_t dockTarget = 0;
    for (int i = 1; i < parameters.Count(); ++i)
    {
        const std::wstring& parameter = parameters[i];
        // ":" and at least one digit: the id of a station to dock at (a number too large is left out).
        if (parameter.size() >= 2 && parameter.front() == L':')
        {
            const std::wstring_view number = std::wstring_view(parameter).substr(1);
            // Reading stops at the first character that is not a digit, so ":12x" gives 12. The
            // INT32_MAX limit makes the result fit dockTarget.
            const std::optional<uint64_t> id =
                chat::ReadUnsigned(number.substr(0, number.find_first_not_of(L"0123456789")), INT32_MAX);
            if (id)
            {
                dockTarget = static_cast<int32_t>(*id);
                dock = true;
            }
            // A parameter of this form never joins the name, even when no number could be read
            // from it.
            continue;
        }
        name += " " + chat::NarrowForWire(parameter);
    }
    if (const std::optional<GalaxyRecord> galaxy = FindGalaxyByName(name))
    {
        if (const auto select = chat::GetChatHooks().selectGalaxyOnMap)
            select(name);
        AutopilotToGalaxy(galaxy->id);
        if (dock)
        {
            // Written after AutopilotToGalaxy, so that these values stand whatever that call sets.
            // The base id is 0 when docking was asked for by the "DG " prefix alone.
            AutopilotState = kRouteThenDock;
            Autopilot().finalBaseId = dockTarget;
        }
        return chat::kChatOk;
    }
    // Object names are compared without regard to case, with the wanted name converted once before
    // the loop. The first friendly match in the order of the container wins, and objects of the
    // same name that are not friendly are passed over.
    const std::string wanted = UpperCase(name);
    for (const auto& [id, object] : sobs)
    {
        if (object == nullptr || UpperCase(object->GetName()) != wanted || !IsFriendlyToPlayer(*object))
            continue;
        // Bases are docked at by id, while any other object is flown to by its coordinates.
        if (object->IsSpaceBase() || object->IsUserBase())
            AutopilotDock(object->m_id, true);
        else
            AutopilotStart(object->m_x, object->m_y);
        return chat::kChatOk;
    }
    PrintFocusedError(*owner, L"Unable to find the galaxy or space object.");
    return chat::kChatFailed;
}

// Accepts exactly three numbers for one colour or six for two, and any other count prints the
// syntax.
int ChatColorCommand::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Count() != 3 && parameters.Count() != 6)
    {
        owner->Printf(nullptr, irr::video::SColor(chat::kWarningRed), L"%s", GetSyntax().c_str());
        return chat::kChatFailed;
    }
    // Packs three parameters, red first, into an opaque ARGB value with shifts of 16, 8 and 0: 255
    // 128 0 gives 0xFFFF8000. Only the low byte of each number is kept, so 300 becomes 44, and a
    // parameter that cannot be read counts as 0.
    const auto colour = [&](int from)
    {
        uint32_t value = 0xFF000000u;
        for (int i = 0; i < 3; ++i)
            value |=
                (static_cast<uint32_t>(chat::ReadUnsigned(parameters[from + i], UINT32_MAX).value_or(0)) &
                 0xFF)
                << (16 - 8 * i);
        return value;
    };
    const uint32_t first = colour(0);
    // With three numbers both colours are the same.
    const uint32_t second = parameters.Count() == 6 ? colour(3) : first;
    const auto set = chat::GetChatHooks().setChatFrameColours;
    return set != nullptr && set(first, second) ? chat::kChatOk : chat::kChatFailed;
}

int MissionAutoCompleteToggle::Execute(const ChatCommandParams&)
{
    return ToggleSetting(*owner, "autoFinishCompleteMissions", &ClientSettings::autoFinishCompleteMissions,
                         L"Mission autocomplete turned ");
}

int ItemSetDisplayToggle::Execute(const ChatCommandParams&)
{
    return ToggleSetting(*owner, "showItemSetTooltipInfo", &ClientSettings::showItemSetTooltipInfo,
                         L"Item Set Tooltip display set ");
}

// The message is chosen before the flag is inverted, so a flag that is still set means the bar is
// being disabled. Moving the inversion up would swap the two texts.
int AlternativeTitle::Execute(const ChatCommandParams&)
{
    owner->Printf(nullptr, kInfoText,
                  AlternativeTitleBar ? L"Disabled alternative title bar"
                                      : L"Enabled alternative title bar.");
    AlternativeTitleBar = !AlternativeTitleBar;
    return chat::kChatOk;
}

int ToggleUIHideBehavior::Execute(const ChatCommandParams&)
{
    // The old value is kept because the flag is already inverted when the message is chosen.
    const bool before = HideInterfaceToggles;
    HideInterfaceToggles = !HideInterfaceToggles;
    owner->Printf(nullptr, kInfoText, before ? L"Ui hide is back to normal." : L"Ui hide will now be a toggle.");
    return chat::kChatOk;
}

// The signal is emitted only when CreateChannel returns a channel. The line itself is addressed by
// channel name, so it is printed either way.
int SelfMessage::Execute(const ChatCommandParams& parameters)
{
    constexpr const wchar_t* kSelf = L"Self";
    if (ChatChannel* created =
            owner->CreateChannel(kSelf, irr::video::SColor(0xFFFF78D7), chat::kEventChannelFlags))
        owner->channel_shown.emit(created);
    owner->Printf(kSelf, kInfoText, L"%s", parameters[0].c_str());
    return chat::kChatOk;
}

} // namespace chatcmd
