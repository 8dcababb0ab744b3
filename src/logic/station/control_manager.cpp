/*
 * Shows the docked base's figures, permissions and log as texts bound to the station window, and
 * sends the player's changes to the server. OnInitProps fills the page once; after that a slot
 * tied to the frame signal repeats the refresh while refreshNeeded_ is set. Methods look up the
 * docked base when they run and keep no pointer to it, since it can be gone by the next call.
 * Edits go in two steps: one slot opens a prompt, and the prompt calls a second slot by name with
 * the answer, which becomes a message.
 */
#include "logic/station/control_manager.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/toolkit/profiled_step.h"
#include "hud/quantity_entry.h"
#include "logic/station/station_texts.h"
#include "managers/general_prop_manager.h"
#include "managers/generic_entry_manager.h"
#include "model/items/item.h"
#include "model/objects/space_base.h"
#include "net/client_messages/station_messages.h"
#include "net/server_globals.h"
#include "services/calendar_clock.h"

#include <glog/logging.h>

#include <cstdlib>

namespace
{

// Some of these names are also used as strings: the constructor connects "RefreshControl", and the
// prompts are given "SetName", "SetDescription", "XferMoney" and "XferFromBase". A renamed entry
// must be changed there too.
#define CONTROL_MANAGER_SLOTS(SLOT)                                                                          \
    SLOT(SelectVendible, &ControlManager::SelectVendible)                                                  \
    SLOT(VendibleSearchChanged, &ControlManager::VendibleSearchChanged)                                    \
    SLOT(SelectVendibleFinished, &ControlManager::SelectVendibleFinished)                                  \
    SLOT(DoubleClickVendibleList, &ControlManager::DoubleClickVendibleList)                                \
    SLOT(vendibleExportClicked, &ControlManager::vendibleExportClicked)                                    \
    SLOT(vendibleImportClicked, &ControlManager::vendibleImportClicked)                                    \
    SLOT(VendibleTabChanged, &ControlManager::VendibleTabChanged)                                          \
    SLOT(UpdateVendibles, &ControlManager::UpdateVendibles)                                                \
    SLOT(RefreshControl, &ControlManager::RefreshControl)                                                  \
    SLOT(OnSetDescription, &ControlManager::OnSetDescription)                                              \
    SLOT(OnSetName, &ControlManager::OnSetName)                                                            \
    SLOT(SetDescription, &ControlManager::SetDescription)                                                  \
    SLOT(SetName, &ControlManager::SetName)                                                                \
    SLOT(InitSelectVendible, &ControlManager::InitSelectVendible)                                          \
    SLOT(XferMoney, &ControlManager::XferMoney)                                                            \
    SLOT(XferFromBase, &ControlManager::XferFromBase)                                                      \
    SLOT(OnAddTradeGood, &ControlManager::OnAddTradeGood)                                                  \
    SLOT(OnXferMoney, &ControlManager::OnXferMoney)                                                        \
    SLOT(OnXferFromBase, &ControlManager::OnXferFromBase)                                                  \
    SLOT(OnTeamBase, &ControlManager::OnTeamBase)                                                          \
    SLOT(OnSelchangeDockingPrivs, &ControlManager::OnSelchangeDockingPrivs)                                \
    SLOT(OnSelchangeConstructPrivs, &ControlManager::OnSelchangeConstructPrivs)                            \
    SLOT(OnSelchangeManagePrivs, &ControlManager::OnSelchangeManagePrivs)                                  \
    SLOT(ImportData, &ControlManager::ImportData)                                                          \
    SLOT(OnInitProps, &ControlManager::OnInitProps)
QVGUI_SLOT_TABLE(kControlSlots, CONTROL_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// "table_vendibles_all" (the row list) follows "vendible_loading_color"; the kit keeps the texts.
constexpr qvgui::BoundValueName kControlValues[] = {
    {"vendible_loading_color", Text},
    {"static_tech_text", Text},
    {"table_baselog_text", Text},
    {"tab_vendible_text", Text},
    {"tab_vendible_tooltips", Text},
    {"tab_vendible_icons", Text},
    {"static_workforce_text", Text},
    {"static_workforce_tooltip", Text},
    {"static_juice_text", Text},
    {"static_juice_tooltip", Text},
    {"static_internalspace_text", Text},
    {"static_internalspace_tooltip", Text},
    {"static_shields_text", Text},
    {"static_shields_tooltip", Text},
    {"static_creds_text", Text},
    {"button_teambase_text", Text},
    {"combo_dockingprivs_selected", Text},
    {"combo_manageprivs_selected", Text},
    {"combo_constructprivs_selected", Text},
    {"controlShieldsFraction", Text},
    {"controlJuiceFraction", Text},
    {"controlWorkforceFraction", Text},
    {"controlInternalspaceFraction", Text},
    {"static_owner_text", Text},
    {"combo_constructprivs_text", Text},
    {"combo_manageprivs_text", Text},
    {"combo_dockingprivs_text", Text},
};

constexpr qvgui::WindowDeclaration kControlWindow{ControlManager::kName, kControlSlots, kControlValues};

// The combos exchange ranks as numbers, so the order of the names matters: moving one would change
// which rank a stored number shows.
constexpr const char* kRanks = "Me|Director|Councillor|Officer|Operator|Soldier|Peon";
// "Anyone" is put last so that the names shared with the other list keep their positions.
constexpr const char* kDockingRanks = "Me|Director|Councillor|Officer|Operator|Soldier|Peon|Anyone";
constexpr const char* kWorkersItem = "Workers";

// Change codes of CSMchangebase.
enum BaseChange : uint8_t
{
    // These numbers go into the message and cannot be reassigned freely. The colony page uses 6 of
    // the same series for its trading switch.
    kChangeName = 0,
    kChangeDescription = 1,
    kChangeDocking = 2,
    kChangeConstruction = 3,
    kChangeManagement = 4,
    kChangeTeamBase = 5,
};

std::string Narrow(const irr::core::stringw& text)
{
    return NarrowToLowBytes(ToWideString(text));
}

// A whole of 0 is replaced by 1, so an empty capacity gives a number instead of infinity or NaN:
// 30 of 120 gives 0.25, and 0 of 0 gives 0.
std::string Fraction(double part, double whole)
{
    return FormatDouble(part / (whole == 0 ? 1.0 : whole));
}

// Pads to two digits but does not limit the width: 7 becomes "07", and 125 stays "125".
std::string TwoDigits(int64_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Null both when not docked and when the base is of another kind, so a caller needs just one
// check. IsUserBase guards the static cast.
UserBase* DockedUserBase()
{
    SpaceBase* base = GetDockedBase();
    return base != nullptr && base->IsUserBase() ? static_cast<UserBase*>(base) : nullptr;
}

} // namespace

const qvgui::WindowDeclaration& ControlManager::Window()
{
    return kControlWindow;
}

ControlManager::ControlManager(qvgui::BindingRegistry& registry, ControlHost& host)
    : registry_(registry), host_(host), kit_(registry, kControlWindow, this)
{
    registry_.AddSignal({kName, std::string(kVendibleRowsValue)}, &vendibleRows_);
    // Ties RefreshControl to the frame signal, which is why that slot must return quickly when
    // there is nothing to do.
    registry_.ConnectByName({"GameManager", "new_frame"}, {kName, "RefreshControl"}, true);
    Register();
}

ControlManager::~ControlManager()
{
    // The signal is a member, so the registry must drop its address before it is destroyed.
    registry_.RemoveSignal({kName, std::string(kVendibleRowsValue)}, &vendibleRows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// ---- The page.

void ControlManager::OnInitProps()
{
    SpaceBase* base = GetDockedBase();
    // The owner starts as "N/A" and stays so without a base, on a base that is not a user base, or
    // when the server lacks the owner feature.
    kit_.EmitText("static_owner_text", L"N/A");
    if (base != nullptr)
    {
        kit_.EmitText("static_creds_text", WideText(FormatInteger(base->m_credits, true)));
        kit_.EmitText("static_shields_text", WideText(FormatDouble(base->m_shield)));
        kit_.EmitText("static_tech_text", WideText(FormatInteger(base->BaseValue(), false)));
        if (const UserBase* user = DockedUserBase())
        {
            kit_.EmitText("static_owner_text", L"N/A");
            // Only this one bit is needed and no other data depends on it, so a relaxed load is
            // enough.
            if ((ServerFeaturesHigh.load(std::memory_order_relaxed) & kOwnerFeature) != 0)
                kit_.EmitText("static_owner_text", WideText(user->m_userText1));
        }
    }
    // The lists of names go out before StationTabRefresh sends the selected positions, so the
    // combos have entries to select from.
    kit_.EmitText("combo_dockingprivs_text", WideText(kDockingRanks));
    kit_.EmitText("combo_constructprivs_text", WideText(kRanks));
    kit_.EmitText("combo_manageprivs_text", WideText(kRanks));
    // Gives the bars a defined start. StationTabRefresh overwrites them where it can, but the
    // workforce bar stays at zero on a base that is not a user base.
    for (const char* fraction :
         {"controlShieldsFraction", "controlJuiceFraction", "controlWorkforceFraction", "controlInternalspaceFraction"})
        kit_.EmitText(fraction, L"0.000000");
    StationTabRefresh();
    // Set last, so that the frame slot does not refresh a page whose starting values have not been
    // sent.
    propsInitialised_ = true;
}

void ControlManager::RefreshControl()
{
    const qvgui::ProfiledStep step("(OnBeginRender)->0.1->B");
    // Runs on each frame signal, so both flags are tested before any formatting is done.
    if (propsInitialised_ && refreshNeeded_)
        StationTabRefresh();
}

void ControlManager::StationTabRefresh()
{
    // The bare blocks in this method exist for the timing: each ProfiledStep ends with its scope,
    // so moving a line across a brace changes which step it is counted under.
    const qvgui::ProfiledStep whole("(OnBeginRender)->StationTabRefresh->1");
    {
        const qvgui::ProfiledStep texts("(OnBeginRender)->StationTabRefresh->1.1");
        {
            const qvgui::ProfiledStep log("(OnBeginRender)->StationTabRefresh->1.1.1");
            RefreshBaseLog();
        }
        const qvgui::ProfiledStep credits("(OnBeginRender)->StationTabRefresh->1.1.2");
        RefreshCredits();
    }
    {
        const qvgui::ProfiledStep values("(OnBeginRender)->StationTabRefresh->1.2");
        RefreshInternalSpace();
        RefreshShields();
        RefreshJuice();
    }
    // Everything above works for any docked base; the workforce, permissions and team button below
    // exist only for a user base.
    UserBase* base = DockedUserBase();
    if (base == nullptr)
        return;
    {
        const qvgui::ProfiledStep workers("(OnBeginRender)->StationTabRefresh->1.4");
        // The workforce total is the quantity of the first item named "Workers". It is copied into
        // the base before the texts below are made from it; without such an item the earlier total
        // stays.
        for (const std::unique_ptr<Item>& item : base->Items())
            if (item->GetName() == kWorkersItem)
            {
                base->m_workforce = item->m_quantity;
                break;
            }
    }
    {
        const qvgui::ProfiledStep workforce("(OnBeginRender)->StationTabRefresh->1.5");
        kit_.EmitText("static_workforce_text", WideText(FormatInteger(base->m_workforceUsed, false) + " / " +
                                                        FormatInteger(base->m_workforce, false)));
        // Widened before subtracting, so the difference cannot overflow 32 bits. With 30 of 120
        // used, the tooltip says "90 free" and the bar gets 0.25.
        kit_.EmitText("static_workforce_tooltip",
                      WideText(FormatThousands(int64_t{base->m_workforce} - base->m_workforceUsed) + " free"));
        kit_.EmitText("controlWorkforceFraction", WideText(Fraction(base->m_workforceUsed, base->m_workforce)));
    }
    const qvgui::ProfiledStep permissions("(OnBeginRender)->StationTabRefresh->1.6");
    // The stored rank is sent as the position to select, in the order of kDockingRanks and kRanks.
    kit_.EmitText("combo_dockingprivs_selected", WideText(FormatInteger(base->m_dockingPrivs, false)));
    kit_.EmitText("combo_manageprivs_selected", WideText(FormatInteger(base->m_managePrivs, false)));
    kit_.EmitText("combo_constructprivs_selected", WideText(FormatInteger(base->m_constructPrivs, false)));
    // The caption names the action, not the state: a non-zero m_userValue means team-owned, the
    // same test OnTeamBase uses to choose what to send.
    kit_.EmitText("button_teambase_text", base->m_userValue != 0 ? L"Remove Team Ownership" : L"Make Team Base");
}

void ControlManager::RefreshCredits()
{
    const qvgui::ProfiledStep whole("(OnBeginRender)->StationTabRefresh->1.1.2->1");
    SpaceBase* base = nullptr;
    {
        const qvgui::ProfiledStep find("(OnBeginRender)->StationTabRefresh->1.1.2->1.1");
        base = GetDockedBase();
    }
    // Undocked, nothing is emitted and the last text stays. The other value refreshes do the same.
    if (base == nullptr)
        return;
    std::string credits;
    {
        const qvgui::ProfiledStep format("(OnBeginRender)->StationTabRefresh->1.1.2->1.2");
        credits = FormatInteger(base->m_credits, true);
    }
    const qvgui::ProfiledStep emit("(OnBeginRender)->StationTabRefresh->1.1.2->1.3");
    kit_.EmitText("static_creds_text", WideText(credits));
}

void ControlManager::RefreshInternalSpace()
{
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return;
    // The qualified name calls Itemcontainer's own version directly, bypassing any override in a
    // derived class.
    const int32_t used = base->Itemcontainer::UsedSpace(0);
    const int32_t capacity = base->m_cargoCapacity;
    kit_.EmitText("static_internalspace_text",
                  WideText(FormatShortNumber(used) + " / " + FormatShortNumber(capacity)));
    // The capacity is widened first, as for the workforce; the result is negative when more is
    // stored than fits.
    kit_.EmitText("static_internalspace_tooltip", WideText(FormatShortNumber(int64_t{capacity} - used) + " free"));
    kit_.EmitText("controlInternalspaceFraction", WideText(Fraction(used, capacity)));
}

void ControlManager::RefreshShields()
{
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return;
    // The text cuts both values to whole numbers, so 99.9 shows as 99, while the bar below uses
    // the exact values.
    kit_.EmitText("static_shields_text",
                  WideText(FormatShortNumber(static_cast<int64_t>(base->m_shield)) + " / " +
                           FormatShortNumber(static_cast<int64_t>(base->m_maxShield))));
    kit_.EmitText("static_shields_tooltip",
                  WideText(FormatThousands(static_cast<int64_t>(base->m_shieldRegen)) + " sps"));
    kit_.EmitText("controlShieldsFraction", WideText(Fraction(base->m_shield, base->m_maxShield)));
}

void ControlManager::RefreshJuice()
{
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return;
    // Built like the shield texts: current value over maximum, regeneration in the tooltip, and
    // the uncut energy for the bar.
    kit_.EmitText("static_juice_text", WideText(FormatShortNumber(static_cast<int64_t>(base->m_energy)) + " / " +
                                                FormatShortNumber(base->m_maxEnergy)));
    kit_.EmitText("static_juice_tooltip",
                  WideText(FormatThousands(static_cast<int64_t>(base->m_energyRegen)) + " eps"));
    kit_.EmitText("controlJuiceFraction", WideText(Fraction(base->m_energy, base->m_maxEnergy)));
}

// ---- The base log.

void ControlManager::AddStoryEntry(int32_t age, const std::string& text)
{
    // The age in seconds is turned into a point in time, so the entry goes on ageing after it
    // arrives and RefreshBaseLog can work out its current age.
    const StoryEntry entry{CalendarSeconds() - age, text};
    // The age on arrival picks the list; an entry is not moved later when it grows old.
    std::list<StoryEntry>& story = age < kRecentStoryAge ? recentStory_ : olderStory_;
    auto place = story.begin();
    // Keeps each list newest first, and an entry goes behind those of equal time. Adding time 90
    // to 100, 90, 80 places it after the existing 90, so ties keep their order of arrival.
    while (place != story.end() && place->time >= entry.time)
        ++place;
    story.insert(place, entry);
    refreshNeeded_ = true;
}

void ControlManager::ClearVendorLists()
{
    // What is emptied here is the base log: the two story lists are its only source.
    recentStory_.clear();
    olderStory_.clear();
}

void ControlManager::RefreshBaseLog()
{
    // With no entries nothing is emitted, so the table keeps the text it last had.
    if (recentStory_.empty() && olderStory_.empty())
        return;
    const int64_t clock = GameClock;
    // The call can come every frame, but the log text is rebuilt at most once per kBaseLogInterval
    // of game clock. A clock behind the last refresh waits as well.
    if (clock < lastBaseLogRefresh_ || clock - lastBaseLogRefresh_ < kBaseLogInterval)
        return;
    lastBaseLogRefresh_ = clock;
    const int64_t now = CalendarSeconds();
    // The newest entry is at the front, so this drops the oldest ones. The older list is not
    // trimmed.
    while (recentStory_.size() > kRecentStories)
        recentStory_.pop_back();
    std::string rows;
    // The recent list comes first, so its entries stand above the older ones in the table.
    for (const std::list<StoryEntry>* story : {&recentStory_, &olderStory_})
        for (const StoryEntry& entry : *story)
        {
            const int64_t elapsed = now - entry.time;
            const int64_t minutes = elapsed / 60;
            std::string text = entry.text;
            // The bar separates the table's cells, so one inside a story would shift the cells
            // after it; a small L looks much the same.
            ReplaceAll("|", "l", text);
            // Each entry makes two cells, its age and its text. Minutes do not roll over into
            // hours: 125 seconds gives "02:05" and 3700 gives "61:40".
            rows += TwoDigits(minutes) + ":" + TwoDigits(elapsed - 60 * minutes) + "|" + text + "   |";
        }
    kit_.EmitText("table_baselog_text", WideText(rows));
}

// ---- The player's changes.

void ControlManager::OnSetName()
{
    SpaceBase* base = GetDockedBase();
    managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find();
    // The prompt starts with the current name and calls SetName later, by the name given here.
    if (base != nullptr && prompts != nullptr)
        prompts->OpenEntry(L"Set name:", WidenBytes(base->m_name), this, "SetName", 1, 270);
}

void ControlManager::SetName(const irr::core::stringw& text)
{
    // The base is looked up again because the player may have undocked while the prompt was open;
    // then the answer is dropped.
    if (SpaceBase* base = GetDockedBase())
        CSMchangebase(base->m_id, kChangeName, Narrow(text)).Send();
}

void ControlManager::OnSetDescription()
{
    managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find();
    managers::GeneralPropManager* general = managers::GeneralPropManager::Find();
    // The current description is kept by the general page's manager, so the prompt opens only when
    // that manager exists as well.
    if (GetDockedBase() != nullptr && prompts != nullptr && general != nullptr)
        prompts->OpenEntry(L"Set description:", WidenBytes(general->Description()), this, "SetDescription", 10, 270);
}

void ControlManager::SetDescription(const irr::core::stringw& text)
{
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return;
    const std::string description = Narrow(text);
    CSMchangebase(base->m_id, kChangeDescription, description).Send();
    // The general page gets the new text at once, without waiting for the server to send it back.
    // SetName changes no local copy.
    if (managers::GeneralPropManager* general = managers::GeneralPropManager::Find())
        general->SetDescriptionText(description);
}

void ControlManager::OnXferMoney()
{
    // The entry is limited to the range from 0 to the player's own credits.
    if (managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find())
        prompts->OpenQuantityEntry(L"How many credits to transfer to base?", L"0", this, "XferMoney", L"Transfer", 0,
                                   PlayerCredits);
}

void ControlManager::OnXferFromBase()
{
    const SpaceBase* base = GetDockedBase();
    // The upper limit is the base's credits at the moment of opening, or 0 when there is no base.
    if (managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find())
        prompts->OpenQuantityEntry(L"How many credits to transfer to ship?", L"0", this, "XferFromBase", L"Transfer",
                                   0, base != nullptr ? base->m_credits : 0);
}

void ControlManager::XferMoney(qvgui::quantentry::QVGUIQuantityEntry* entry)
{
    // The prompt hands over the entry widget; its result and value are passed on as plain numbers,
    // so the transfer itself does not depend on the widget.
    if (entry != nullptr)
        TransferToBase(entry->result(), entry->value());
}

void ControlManager::XferFromBase(qvgui::quantentry::QVGUIQuantityEntry* entry)
{
    if (entry != nullptr)
        TransferFromBase(entry->result(), entry->value());
}

void ControlManager::TransferToBase(int32_t result, int64_t amount)
{
    // Only a result of 1 transfers anything. The sign gives the direction as seen from the ship:
    // moving 500 to the base sends -500.
    if (SpaceBase* base = GetDockedBase(); base != nullptr && result == 1)
        CSMxferfunds(0, base->m_id, -amount).Send();
}

void ControlManager::TransferFromBase(int32_t result, int64_t amount)
{
    // The same message with the sign kept: a positive amount moves credits from the base to the
    // ship.
    if (SpaceBase* base = GetDockedBase(); base != nullptr && result == 1)
        CSMxferfunds(0, base->m_id, amount).Send();
}

void ControlManager::OnTeamBase()
{
    SpaceBase* base = GetDockedBase();
    if (base == nullptr)
        return;
    const UserBase* user = DockedUserBase();
    // A docked base that is not a user base counts as not team-owned, so the request for it is
    // "1".
    const bool teamOwned = user != nullptr && user->m_userValue != 0;
    // Sends the wanted state rather than a toggle. The flag is not changed here, so the button
    // keeps its caption until the base's data changes.
    CSMchangebase(base->m_id, kChangeTeamBase, teamOwned ? "0" : "1").Send();
}

// Shared by the three combo slots, which differ only in the change code and the word for the log.
// The text is the chosen rank as a decimal number.
void ControlManager::ChangePermission(const irr::core::stringw& text, uint8_t code, const char* what)
{
    const long long rank = std::strtoll(Narrow(text).c_str(), nullptr, 10);
    // A negative rank stands for no choice and is neither logged nor sent.
    if (rank < 0)
        return;
    LOG(INFO) << "Changing " << what << " permissions for " << rank;
    // The parsed number is written out again, so only digits reach the server, whatever followed
    // them in the text. "3" for docking is sent as code 2 with the value "3".
    if (SpaceBase* base = GetDockedBase())
        CSMchangebase(base->m_id, code, std::to_string(rank)).Send();
}

void ControlManager::OnSelchangeDockingPrivs(const irr::core::stringw& text)
{
    ChangePermission(text, kChangeDocking, "docking");
}

void ControlManager::OnSelchangeConstructPrivs(const irr::core::stringw& text)
{
    ChangePermission(text, kChangeConstruction, "construction");
}

void ControlManager::OnSelchangeManagePrivs(const irr::core::stringw& text)
{
    ChangePermission(text, kChangeManagement, "management");
}
