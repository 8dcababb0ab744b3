/*
 * Runs the docked station's window: it decides which tabs a station offers, swaps the page behind
 * them and asks the server to undock. Docking leads to RebuildTabs, which sends the captions to
 * the layout as one text; a click comes back as a caption through OnTabChanged, is looked up in
 * the caption table and ends in ShowTab. currentTabDialog_ remembers the page on show, so the old
 * page can be hidden and a rebuilt row can keep it. Undocking is only requested here; the window
 * is hidden later through ShowStation.
 */
#include "logic/station/station_manager.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "logic/station/trade_prop_manager.h"
#include "managers/construction_manager.h"
#include "managers/general_prop_manager.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/station_messages.h"
#include "services/message_box.h"

#include <glog/logging.h>

namespace
{

// One list of slot names and methods, expanded by QVGUI_SLOT_TABLE into kStationSlots. A new slot
// needs its line here as well as its method.
#define STATION_MANAGER_SLOTS(SLOT)                                                                          \
    SLOT(OnTabChanged, &StationManager::OnTabChanged)                                                      \
    SLOT(OnUndock, &StationManager::OnUndock)                                                              \
    SLOT(SetBBoardTab, &StationManager::SetBBoardTab)                                                      \
    SLOT(SetColonyTab, &StationManager::SetColonyTab)                                                      \
    SLOT(SetConstructionTab, &StationManager::SetConstructionTab)                                          \
    SLOT(SetControlTab, &StationManager::SetControlTab)                                                    \
    SLOT(SetGeneralTab, &StationManager::SetGeneralTab)                                                    \
    SLOT(SetGoodsRecordTab, &StationManager::SetGoodsRecordTab)                                            \
    SLOT(SetItemsTab, &StationManager::SetItemsTab)                                                        \
    SLOT(SetTSLTab, &StationManager::SetTSLTab)                                                            \
    SLOT(SetNeuralReplacementTab, &StationManager::SetNeuralReplacementTab)                                \
    SLOT(SetShipsTab, &StationManager::SetShipsTab)                                                        \
    SLOT(SetSkillzTab, &StationManager::SetSkillzTab)                                                      \
    SLOT(SetTradeTab, &StationManager::SetTradeTabSlot)
QVGUI_SLOT_TABLE(kStationSlots, STATION_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// Of these values the code drives three: SetTitle emits dialog_text, ShowStation dialog_visible
// and RebuildTabs tab_text.
constexpr qvgui::BoundValueName kStationValues[] = {
    // Registered for the layout; the window never emits them.
    {"button_bboard_visible", Flag},
    {"button_colony_visible", Flag},
    {"button_construction_visible", Flag},
    {"button_general_visible", Flag},
    {"button_goodsrecord_visible", Flag},
    {"button_items_visible", Flag},
    {"button_tsl_visible", Flag},
    {"button_neuralreplacement_visible", Flag},
    {"button_ships_visible", Flag},
    {"button_skillz_visible", Flag},
    {"button_trade_visible", Flag},
    {"dialog_text", Text},
    {"dialog_visible", Flag},
    {"tab_text", Text},
};

constexpr qvgui::WindowDeclaration kStationWindow{StationManager::kName, kStationSlots, kStationValues};

// The docked station's flags byte.
constexpr uint8_t kTrainsSkills = 0x1;
constexpr uint8_t kNeuralReplacement = 0x2;
// Picks the branch in RebuildTabs: set, the station gets the fixed row with Towing; clear, the row
// depends on trade bay, colony and control level.
constexpr uint8_t kNotPlayerRun = 0x4;
// Takes away the Storage tab, and in the row without kNotPlayerRun the Bulletin Board tab too.
constexpr uint8_t kNoStorage = 0x10;

// Maps a tab's caption to its page. OnTabChanged looks captions up exactly, so they must be
// spelled as in RebuildTabs. RebuildTabs also searches from page to caption, which needs each
// dialog to appear once, and it relies on "General" being present because at() throws for a
// missing key.
const std::map<std::string, std::string> kTabDialogs = {
    {"General", "generalDialog"},
    {"Trade", "tradeDialog"},
    {"Ships", "shipsDialog"},
    {"Bulletin Board", "bBoardDialog"},
    {"Colony", "colonyDialog"},
    {"Skills", "skillzDialog"},
    {"Neural Replacement", "untrainDialog"},
    {"Towing", "towingDialog"},
    {"Items", "itemsDialog"},
    {"Storage", "tslDialog"},
    {"Manage", "manageDialog"},
    {"Goods Record", "goodsRecordDialog"},
    {"Construction", "constructionDialog"},
    {"Control", "controlDialog"},
};

// Emits a text value that belongs to another window. If that value is not registered, or is not a
// text, the cast gives null and nothing happens.
void EmitForeignText(qvgui::BindingRegistry& registry, const char* owner, const char* value,
                     const wchar_t* text)
{
    if (auto* signal = dynamic_cast<bound::TextValue*>(registry.FindSignal({owner, value})))
        signal->emit(irr::core::stringw(text));
}

} // namespace

const qvgui::WindowDeclaration& StationManager::Window()
{
    return kStationWindow;
}

StationManager::StationManager(qvgui::BindingRegistry& registry, StationHost& host)
    : registry_(registry), host_(host), kit_(registry, kStationWindow, this), tabDialogs_(kTabDialogs)
{
    // This value's owner is its own name.
    registry.AddSignal({kDestroyPermission, kDestroyPermission}, &destroyPermission_);
    // At level 0 RebuildTabs offers no Control, Items or Construction tab, so these wait until the
    // level is raised.
    controlLevel = 0;
}

StationManager::~StationManager()
{
    // The registry was given the address of a member, so it has to be removed before this object
    // goes. The logic manager may be absent by then, hence the check.
    registry_.RemoveSignal({kDestroyPermission, kDestroyPermission}, &destroyPermission_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void StationManager::SetTitle(const std::string& title)
{
    kit_.EmitText("dialog_text", irr::core::stringw(title.c_str()));
}

// Sends the request at most once per docking. RebuildTabs clears the mark, and MarkShipsRequested
// sets it when another caller has asked already.
void StationManager::RequestStationShips()
{
    if (shipsRequested_)
        return;
    CSMgetstnships(dockedBaseId).Send();
    shipsRequested_ = true;
}

// Works out the tab row from the station's flags, its type and the player's control level, then
// emits it. Without a docked station the flags count as 0, which at control level 0 gives General,
// Trade, Ships and Bulletin Board.
void StationManager::RebuildTabs()
{
    CSMupdategoodsrecord(dockedBaseId).Send();
    SpaceBase* base = dockedBaseId != 0 ? GetDockedBase() : nullptr;
    auto* userBase = dynamic_cast<UserBase*>(base);
    // Storage needs a known station that is not a player's, and a storage window that exists;
    // kNoStorage can still withhold it below.
    const bool storageAllowed = base != nullptr && host_.StorageWindowExists() && !base->IsUserBase();
    shipsRequested_ = false;
    tabCaptions_.clear();
    colonyAllowed_ = false;
    const uint8_t flags = base != nullptr ? base->m_baseFlags : 0;
    const bool constructionAllowed = stationFlag != 0;
    auto add = [this](const char* caption) { tabCaptions_.emplace_back(caption); };

    // Flags 0x5 set kNotPlayerRun and kTrainsSkills, giving General, Trade, Skills, Storage if
    // allowed, Ships and Towing.
    if ((flags & kNotPlayerRun) != 0)
    {
        tradeAllowed_ = true;
        add("General");
        add("Trade");
        if ((flags & kTrainsSkills) != 0)
            add("Skills");
        if (storageAllowed && (flags & kNoStorage) == 0)
            add("Storage");
        add("Ships");
        add("Towing");
    }
    else
    {
        tradeAllowed_ = true;
        // The model keeps no destroy permission of a player's station: the layout's button stays hidden.
        destroyPermission_.emit(false);
        // Only a player's station can lack a trade bay or have a colony. Other stations keep trade
        // allowed and the colony off.
        if (userBase != nullptr)
        {
            tradeAllowed_ = userBase->m_hasTradeBay != 0;
            colonyAllowed_ = userBase->m_hasColony != 0;
        }
        add("General");
        if (tradeAllowed_)
            add("Trade");
        if (userBase == nullptr && (flags & kTrainsSkills) != 0)
            add("Skills");
        if (colonyAllowed_)
            add("Colony");
        if ((flags & kNeuralReplacement) != 0)
            add("Neural Replacement");
        // Construction needs both a control level above 0 and a nonzero stationFlag.
        if (controlLevel > 0)
        {
            add("Control");
            add("Items");
            if (constructionAllowed)
                add("Construction");
        }
        if (storageAllowed && (flags & kNoStorage) == 0)
            add("Storage");
        add("Ships");
        if ((flags & kNoStorage) == 0)
            add("Bulletin Board");
    }

    // Joins the captions with "|", as in "General|Trade|Ships|Towing". A caption must not contain
    // that character itself.
    std::string text;
    for (const std::string& caption : tabCaptions_)
        text += (text.empty() ? "" : "|") + caption;
    kit_.EmitText("tab_text", irr::core::stringw(text.c_str()));

    // The page shown stays while its caption is still offered.
    std::string shownCaption;
    // Before the first page is shown currentTabDialog_ is kNoTab, which matches no dialog; the
    // caption then stays empty and General is chosen.
    for (const auto& [caption, dialog] : tabDialogs_)
        if (dialog == currentTabDialog_)
            shownCaption = caption;
    if (shownCaption.empty() ||
        std::find(tabCaptions_.begin(), tabCaptions_.end(), shownCaption) == tabCaptions_.end())
    {
        // The page and the highlighted tab are set separately. They agree because both branches
        // add General first, making it tab 0.
        ShowTab(tabDialogs_.at("General"));
        SelectFirstTab();
    }

    if (managers::GeneralPropManager* general = managers::GeneralPropManager::Find())
        general->ClearStationMissions();
    // These two texts belong to the ItemsManager window, so they are reached through the registry
    // rather than this window's kit.
    EmitForeignText(registry_, "ItemsManager", "table_baseitems_text", L"_!_rowOrdersResetCol_!_");
    EmitForeignText(registry_, "ItemsManager", "base_search_text", L"");
}

// Switches the visible page. A dialog the factory does not know changes nothing, so the page on
// show stays.
void StationManager::ShowTab(const std::string& dialog)
{
    if (!host_.PageExists(dialog))
        return;
    if (currentTabDialog_ != kNoTab)
    {
        // Clean-up for leaving a page: the trade tooltip is closed and an unfinished construction
        // reset. Showing the same page again skips it.
        if (dialog != currentTabDialog_)
        {
            if (currentTabDialog_ == "tradeDialog")
                if (auto* trade = LogicManager::Find<TradePropManager>(TradePropManager::kName))
                    trade->CloseTradeTooltip();
            if (currentTabDialog_ == "constructionDialog")
                if (managers::ConstructionManager* construction = managers::ConstructionManager::Find())
                    construction->ResetConstruction();
        }
        // Hiding comes before showing because both may name the same page; the other way round it
        // would end up hidden.
        host_.SetPageVisible(currentTabDialog_, false);
    }
    host_.SetPageVisible(dialog, true);
    currentTabDialog_ = dialog;
}

// Turns the clicked caption into a page. Each character is cut to one byte, which suffices for the
// plain ASCII captions in the table; an unknown caption is ignored.
void StationManager::OnTabChanged(const irr::core::stringw& caption)
{
    std::string narrow;
    for (irr::u32 i = 0; i < caption.size(); ++i)
        narrow += static_cast<char>(caption[i]);
    const auto found = tabDialogs_.find(narrow);
    if (found != tabDialogs_.end())
        ShowTab(found->second);
}

// Shows or hides the window together with its current page. Hiding also goes back to General and
// tab 0, so the next docking does not start on the page last used.
void StationManager::ShowStation(bool visible)
{
    if (currentTabDialog_ != kNoTab && host_.PageExists(currentTabDialog_))
        host_.SetPageVisible(currentTabDialog_, visible);
    if (!visible)
    {
        ShowTab("generalDialog");
        SelectFirstTab();
    }
    kit_.EmitFlag("dialog_visible", visible);
}

// Having no dialog factory is accepted as nothing to select. A missing station window or tab
// control ends the program, since LOG(FATAL) does not return; that is why those cases have no
// break.
void StationManager::SelectFirstTab()
{
    switch (host_.SelectFirstTab())
    {
    case StationHost::TabRow::kSelected:
    case StationHost::TabRow::kNoDialogs:
        return;
    case StationHost::TabRow::kNoWindow:
        LOG(FATAL) << "'GameController::getGuiFactory()-> GetTopLevelElementForGuiDialog(\"stationDialog\")' "
                      "Must be non NULL";
    case StationHost::TabRow::kNoTabControl:
        LOG(FATAL) << "'element->getElementFromId(21)' Must be non NULL";
    }
}

// The delay keeps a key press right after docking from undocking at once. With DockTime 10000 the
// key works from 12001 on, since exactly 2000 is not yet enough.
void StationManager::OnDockKey()
{
    if (dockedBaseId != 0 && GameClock - DockTime > kDockKeyDelayMs)
        OnUndock();
}

// Asks for the undock, first checking with the player if the ship has no shield left or none at
// all. If the station or ship cannot be found, the question is skipped and the request still goes
// out.
void StationManager::OnUndock()
{
    // Kept as a copy because dockedBaseId can change while the message box is open; the comparison
    // further down depends on it.
    const int32_t baseId = dockedBaseId;
    if (baseId == 0)
        return;
    if (SpaceBase* base = GetDockedBase())
        if (Spaceship* ship = base->FindDockedShip(playerShipId);
            ship != nullptr && (ship->m_shield == 0 || ship->m_maxShield == 0))
        {
            const int32_t answer = ShowMessageBox(
                {.text = L"Leave the station with no shielding?", .buttons = kMessageBoxYes | kMessageBoxNo});
            // Only an explicit Yes leaves: a box closed another way keeps the player docked.
            if (answer != kMessageBoxAnsweredYes)
                return;
        }
    if (auto* trade = LogicManager::Find<TradePropManager>(TradePropManager::kName))
        trade->CloseTradeTooltip();
    host_.CloseShipInventory();
    // The box ran the main loop: the server may have undocked us meanwhile.
    if (dockedBaseId != baseId)
        return;
    CSMupdategoodsrecord(baseId).Send();
    CSMundock(baseId).Send();
    DockTime = 0;
}
