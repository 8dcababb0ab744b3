/*
 * Routes one server text to the places its kind calls for. Black box texts and login notices leave
 * Action early; the other kinds pass the profanity filter step and then become a channel line, an
 * "Event" line or a system notice. Showing a notice can also change game state, because
 * PostSystemNotice updates the DockReplyState and JumpAnswered values shared with the autopilot.
 * Hooks are tested for null before each use, so an unset hook drops just its own output.
 */
#include "messages/text/text_message.h"

#include "core/config.h"
#include "core/game_terms.h"
#include "core/wide_text_rules.h"
#include "game/autopilot.h"
#include "managers/black_box_manager.h"
#include "messages/feedback/feedback_messages.h"
#include "messages/message_hooks.h"
#include "services/event_lines.h"
#include "services/game_values.h"

namespace
{
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr uint32_t kLoginNoticeColour = 0xFFCBFF70;
const wchar_t* const kEventChannel = L"Event";

// A notice of kind 18 rises over the player as a floating text in the skin's colour 7.
constexpr int8_t kScoopNoticeColour = 7;
constexpr int32_t kScoopNoticeMs = 2000;

// A system notice without a channel: red in "Event", and the few notices the client acts on.
void PostSystemNotice(const std::string& text)
{
    // A refused dock ends the autopilot's wait for it.
    if (DockReplyState == DOCK_SENT)
        DockReplyState = DOCK_REFUSED;
    // These texts are compared whole, so other wording has no special effect. A matching notice
    // still reaches the event line below.
    if (text == "Offline.")
    {
        if (const auto add = GetServerMessageHooks().addFocusedChannelLine)
            add(kRed, WidenBytes(text));
    }
    else if (text == "You are too far from the wormhole")
        JumpAnswered = true;
    // The server's text is an argument, never the format.
    PostEventLine(EventLineKind::Warning, "%s", text.c_str());
}
} // namespace

// Members are initialised in the order the class declares them, which must stay the payload order;
// reordering the fields would make these reads take the wrong bytes.
SCMtextmessage::SCMtextmessage(BufIn& in)
    : kind_(in.ReadUInt8()), text_(in.ReadString()), channel_(in.ReadString())
{
    if (in.Remaining() > 0)
        speaker_ = in.ReadString();
}

const char* SCMtextmessage::DefaultChannel(uint8_t kind)
{
    // Kinds 7 and 19 have no case, so without a channel name their text ends as a grey "Event"
    // line.
    switch (kind)
    {
    case 3:
        return "All";
    case 4:
        return "Galaxy";
    case 5:
        return "Team";
    case 10:
        return "Trade";
    case 11:
        return "Squad";
    case 12:
        return "Moderator";
    case 14:
        return "Help";
    case 17:
        return "LFG";
    default:
        return "";
    }
}

void SCMtextmessage::Action()
{
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (kind_ == kBlackBox || kind_ == kHelpAnswer)
    {
        managers::BlackBoxManager* blackBox = managers::BlackBoxManager::Find();
        if (blackBox == nullptr)
            return;
        // Pending text of two or more characters is put before one answer and then cleared, so the
        // next answer does not repeat it. Without a black box the return above keeps it pending.
        if (kind_ == kHelpAnswer && PendingHelpText.size() > 1)
        {
            text_ = PendingHelpText + text_;
            PendingHelpText.clear();
        }
        blackBox->ShowText(text_);
        return;
    }
    // This kind does not return: the black box gets the text before the filter step, and the
    // channel line follows below.
    if (kind_ == kBlackBoxAndChannel)
        if (managers::BlackBoxManager* blackBox = managers::BlackBoxManager::Find())
            blackBox->ShowText(text_);
    if (kind_ == kFlashWindow && hooks.flashGameWindow != nullptr)
        hooks.flashGameWindow();
    if (kind_ == kLoginNotice)
    {
        // The return below skips the filter step and the channel choice, so a channel named by a
        // login notice is ignored.
        if (hooks.addChatLine != nullptr)
            hooks.addChatLine(kEventChannel, kLoginNoticeColour, L"Login message: " + WidenBytes(text_));
        return;
    }

    // Without a configuration the filter runs as if the setting were on. It works on text_ itself,
    // so the floating text further down shows the same words as the chat line.
    const Config* config = GetConfig();
    if (config == nullptr || config->Settings().oralSoap)
        FilterProfanity(text_);

    const bool notice = kind_ == kSystemNotice || kind_ == kScoopNotice;
    // Kinds 1 and 18 come here only when they name a channel, and are then red; other kinds pass
    // no colour.
    if (!notice || !channel_.empty())
    {
        const std::string channel = channel_.empty() ? DefaultChannel(kind_) : channel_;
        if (channel.empty())
        {
            if (hooks.addChatLine != nullptr)
                hooks.addChatLine(kEventChannel, kGrey, WidenBytes(text_));
        }
        else if (hooks.addChannelLine != nullptr)
            hooks.addChannelLine(WidenBytes(channel), WidenBytes(speaker_),
                                 notice ? std::optional<uint32_t>(kRed) : std::nullopt, WidenBytes(text_));
    }
    else
        PostSystemNotice(text_);

    if (kind_ == kScoopNotice)
    {
        ShowFloatingMessage(0, text_, kScoopNoticeColour, 1.0, kScoopNoticeMs);
        if (hooks.playEffectSound != nullptr)
            hooks.playEffectSound("ScoopError.wav", -1.0f, std::nullopt);
    }
}
