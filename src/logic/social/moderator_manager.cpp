/*
 * Fills the moderation window and sends the moderator's requests to the server. RefreshModerator
 * empties the fields and asks for the player list; the reply comes in through OnMessage, and
 * ReadPlayerList merges it into players_, rebuilds the table and finds the selected player again.
 * The window's slots feed the selection, the reason and the minutes in as text, and Mute checks
 * all three before it sends. Table rows and playerNames_ share one order, so a row number from the
 * window is an index into playerNames_.
 */
#include "logic/social/moderator_manager.h"

#include "core/wide_text_rules.h"
#include "logic/social/social_text.h"
#include "messages/social/social_lists.h"
#include "net/bufio.h"
#include "net/client_messages/social_messages.h"
#include "services/message_box.h"

#include <algorithm>
#include <string_view>

namespace
{

// Each entry pairs the slot name the window calls with the method that answers it, so a renamed
// method needs its entry here changed too.
#define MODERATOR_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(PlayerSelectedChange, &ModeratorManager::PlayerSelectedChange)                                      \
    SLOT(ChangeReason, &ModeratorManager::ChangeReason)                                                      \
    SLOT(ChangeTime, &ModeratorManager::ChangeTime)                                                          \
    SLOT(Ban, &ModeratorManager::Ban)                                                                        \
    SLOT(Mute, &ModeratorManager::Mute)                                                                      \
    SLOT(RefreshModerator, &ModeratorManager::RefreshModerator)
QVGUI_SLOT_TABLE(kModeratorSlots, MODERATOR_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The values this manager pushes to the window. The names are plain strings, so those passed to
// EmitFlag and EmitText below must match these entries in spelling and in kind.
constexpr qvgui::BoundValueName kModeratorValues[] = {
    {"button_ban_visible", Flag},
    {"button_mod_visible", Flag},
    {"edit_reason_text", Text},
    {"table_loggedplayers_text", Text},
    {"edit_time_text", Text},
};

constexpr qvgui::WindowDeclaration kModeratorWindow{ModeratorManager::kName, kModeratorSlots, kModeratorValues};

constexpr size_t kMinReasonLength = 5;

std::string Narrow(const irr::core::stringw& text)
{
    return NarrowToLowBytes(std::wstring(text.c_str(), text.size()));
}

// The typed minutes as a number, held above the limit instead of overflowing; the text holds digits only.
int64_t DigitsValue(std::string_view digits)
{
    // Capping at one above the limit keeps an excessive number recognisable as excessive. "200000"
    // runs 2, 20, 200, 2000, 20000 and then stops at 129601, and further digits leave it there.
    // Empty text gives 0.
    int64_t value = 0;
    for (const char c : digits)
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{ModeratorManager::kMaxMinutes} + 1);
    return value;
}

} // namespace

const qvgui::WindowDeclaration& ModeratorManager::Window()
{
    return kModeratorWindow;
}

ModeratorManager::ModeratorManager(qvgui::BindingRegistry& registry) : kit_(registry, kModeratorWindow, this)
{
    // Registering comes after kit_ is built, so the window's bindings exist before the handler can
    // be found by name.
    Register();
}

ModeratorManager::~ModeratorManager()
{
    // The logic manager may already be gone at shutdown, and then there is nothing to leave.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void ModeratorManager::SetBanButtonVisible(bool visible)
{
    kit_.EmitFlag("button_ban_visible", visible);
}

void ModeratorManager::SetModButtonVisible(bool visible)
{
    kit_.EmitFlag("button_mod_visible", visible);
}

bool ModeratorManager::OnMessage(SCmessage& message, BufIn& in)
{
    // A declined message returns before anything is taken from the buffer, so its payload is still
    // unread.
    if (dynamic_cast<SCMmoderatorplayerlist*>(&message) == nullptr)
        return false;
    ReadPlayerList(in);
    return true;
}

void ModeratorManager::ReadPlayerList(BufIn& in)
{
    // The count sizes nothing: a count beyond the payload ends in "Message too short!".
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string name = in.ReadString();
        const uint8_t muted = in.ReadUInt8();
        // The reason and the seconds follow only for a muted player. Reading them for anyone else
        // would shift every later entry of the list.
        if (muted != 0)
        {
            std::string reason = in.ReadString();
            const int32_t seconds = in.ReadInt32();
            ModeratorPlayerRecord& record = players_[name];
            record.muteReason = std::move(reason);
            // Whole minutes, rounded down: 150 seconds show as 2, and less than a minute shows as
            // 0.
            record.minutes = seconds / 60;
        }
        // A player no longer muted keeps the old reason and minutes in the record, so state has to
        // be checked before those two are used.
        players_[name].state = muted != 0 ? "Muted" : "Normal";
    }
    std::wstring table;
    for (const auto& [name, record] : players_)
    {
        // Two cells a player, such as "Ann|Muted|Bob|Normal|". The name is appended to
        // playerNames_ in the same pass, which keeps both in the map's order.
        table += WidenBytes(name) + L"|" + WidenBytes(record.state) + L"|";
        playerNames_.push_back(name);
    }
    // The selection stays on its player's row, wherever the new list puts it.
    if (!selectedName_.empty())
    {
        const auto found = std::find(playerNames_.begin(), playerNames_.end(), selectedName_);
        if (found != playerNames_.end())
            selectedIndex_ = static_cast<int32_t>(found - playerNames_.begin());
        else
        {
            // The selected player is not in the list, so no row is selected and Mute does nothing
            // until another is picked.
            selectedIndex_ = -1;
            selectedName_.clear();
        }
    }
    kit_.EmitText("table_loggedplayers_text", table.c_str());
}

void ModeratorManager::PlayerSelectedChange(const irr::core::stringw& row)
{
    // The row arrives as text and is read leniently: "3" gives 3, and text without leading digits
    // gives 0, the first row.
    selectedIndex_ = LeadingInteger(std::wstring_view(row.c_str(), row.size()));
    if (selectedIndex_ < 0 || static_cast<size_t>(selectedIndex_) >= playerNames_.size())
    {
        selectedName_.clear();
        return;
    }
    selectedName_ = playerNames_[static_cast<size_t>(selectedIndex_)];
    // The record exists already, because names enter playerNames_ only from players_ and nothing
    // is erased from that map.
    const ModeratorPlayerRecord& record = players_[selectedName_];
    if (record.state == "Muted")
    {
        kit_.EmitText("edit_reason_text", WidenBytes(record.muteReason).c_str());
        kit_.EmitText("edit_time_text", std::to_wstring(record.minutes).c_str());
    }
    else
    {
        kit_.EmitText("edit_reason_text", L"");
        kit_.EmitText("edit_time_text", L"");
    }
}

void ModeratorManager::ChangeReason(const irr::core::stringw& text)
{
    reason_ = Narrow(text);
}

void ModeratorManager::ChangeTime(const irr::core::stringw& text)
{
    minutesText_ = Narrow(text);
}

void ModeratorManager::Ban()
{
    ShowMessageBox({.text = L"Banning is not available from this button: no ban request stands behind it, sorry.",
                    .caption = L"",
                    .buttons = kMessageBoxOk,
                    .style = 0});
}

void ModeratorManager::Mute()
{
    if (selectedIndex_ < 0 || static_cast<size_t>(selectedIndex_) >= playerNames_.size())
        return;
    const std::string& name = playerNames_[static_cast<size_t>(selectedIndex_)];
    std::wstring errors;
    bool failed = false;
    // The checks add to one text instead of stopping at the first failure, so a short reason and a
    // malformed time are reported together.
    if (reason_.size() < kMinReasonLength)
    {
        errors += L"The reason given must be 5 characters in length or more.\n";
        failed = true;
    }
    if (name.empty())
    {
        errors += L"Invalid player name selected.\n";
        failed = true;
    }
    int64_t minutes = 0;
    // Any character but a digit fails here, including a sign, a blank or a decimal point: "-5" and
    // "1.5" are both refused. DigitsValue relies on this.
    if (minutesText_.find_first_not_of("0123456789") != std::string::npos)
    {
        errors += L"The time needs to be in minute. No fractions will be acceptable and of course negative numbers "
                  L"will also be rejected.\n";
        failed = true;
    }
    else if (!failed)
    {
        // The range is looked at only when nothing has failed so far. An empty field passes the
        // digit test, becomes 0 and is refused as less than one minute.
        minutes = DigitsValue(minutesText_);
        if (minutes > kMaxMinutes)
        {
            errors += L"Muting can't be for more than 129600 minutes (90 days).\n";
            failed = true;
        }
        if (minutes <= 0)
        {
            errors += L"Muting must be for at least 1 minutes or more.\n";
            failed = true;
        }
    }
    if (failed)
    {
        ShowMessageBox({.text = errors, .caption = L"Moderation error", .buttons = kMessageBoxOk, .style = 2});
        return;
    }
    // Sent before the refresh, which clears reason_ and the list that name refers into.
    CSMmoderatormute(name, static_cast<int32_t>(minutes), reason_).Send();
    RefreshModerator();
}

void ModeratorManager::RefreshModerator()
{
    kit_.EmitText("edit_reason_text", L"");
    kit_.EmitText("edit_time_text", L"");
    kit_.EmitText("table_loggedplayers_text", L"");
    reason_.clear();
    minutesText_.clear();
    // ReadPlayerList only appends, so the old rows must go before the reply arrives. Until then
    // Mute finds no row and returns. selectedName_ is kept, which lets the reply restore the
    // selection.
    playerNames_.clear();
    CSMmoderatorgetplayerlist().Send();
}
