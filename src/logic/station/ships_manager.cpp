/*
 * Runs the station's ship list and the actions on its rows. Each row carries its ship's id as
 * decimal text, which the click slots turn back into a number to look the ship up afresh. A left
 * click sets selectedShipId_, which the two sell actions use, while a right click stores
 * contextRowKey_, which the context menu uses; the two can name different ships. Rebuilding the
 * table is limited by the game clock, so MatchBaseShips may hand its work to
 * DeferredMatchBaseShips. Most actions end in a client message, with the affected windows and
 * texts updated locally.
 */
#include "logic/station/ships_manager.h"

#include "core/process_values.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/station_texts.h"
#include "managers/generic_entry_manager.h"
#include "managers/my_property_manager.h"
#include "messages/station/trade_tab.h"
#include "model/items/item.h"
#include "model/objects/space_base.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/station_messages.h"
#include "net/server_globals.h"
#include "services/account_information.h"
#include "services/message_box.h"
#include "visage/visage.h"
#include "visage/visage_skin.h"

#include <cstdlib>

namespace
{

// The slots are found by these names at run time: the constructor connects "NewFrame" and the
// rename prompt is given "SetAlias" as plain strings. Renaming an entry here without those strings
// breaks the link with no compile error.
#define SHIPS_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(AliasChanged, &ShipsManager::AliasChanged)                                                        \
    SLOT(CancelAlias, &ShipsManager::CancelAlias)                                                          \
    SLOT(MatchBaseShips, &ShipsManager::MatchBaseShips)                                                    \
    SLOT(OnClickShipList, &ShipsManager::OnClickShipList)                                                  \
    SLOT(OnDoubleClickShipList, &ShipsManager::OnDoubleClickShipList)                                      \
    SLOT(OnInitShips, &ShipsManager::OnInitShips)                                                          \
    SLOT(OnRightClickShipList, &ShipsManager::OnRightClickShipList)                                        \
    SLOT(OnSellShip, &ShipsManager::OnSellShip)                                                            \
    SLOT(OnSellShipContent, &ShipsManager::OnSellShipContent)                                              \
    SLOT(OnUpgradeButton, &ShipsManager::OnUpgradeButton)                                                  \
    SLOT(OnShipsMenuOptions, &ShipsManager::OnShipsMenuOptions)                                            \
    SLOT(SetAlias, &ShipsManager::SetAlias)                                                                \
    SLOT(NewFrame, &ShipsManager::NewFrame)                                                                \
    SLOT(OnSkinbutton1s, &ShipsManager::OnSkinbutton1s)                                                    \
    SLOT(OnSkinbutton1b, &ShipsManager::OnSkinbutton1b)                                                    \
    SLOT(OnSkinbutton2s, &ShipsManager::OnSkinbutton2s)                                                    \
    SLOT(OnSkinbutton2b, &ShipsManager::OnSkinbutton2b)                                                    \
    SLOT(OnSkinbutton3s, &ShipsManager::OnSkinbutton3s)                                                    \
    SLOT(OnSkinbutton3b, &ShipsManager::OnSkinbutton3b)                                                    \
    SLOT(OnSkinbutton4s, &ShipsManager::OnSkinbutton4s)                                                    \
    SLOT(OnSkinbutton4b, &ShipsManager::OnSkinbutton4b)                                                    \
    SLOT(OnSkinbutton5s, &ShipsManager::OnSkinbutton5s)                                                    \
    SLOT(OnSkinbutton5b, &ShipsManager::OnSkinbutton5b)                                                    \
    SLOT(OnIncButtonClick, &ShipsManager::OnIncButtonClick)                                                \
    SLOT(OnDecButtonClick, &ShipsManager::OnDecButtonClick)                                                \
    SLOT(ShipsSearchChanged, &ShipsManager::ShipsSearchChanged)
QVGUI_SLOT_TABLE(kShipsSlots, SHIPS_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// "table_shiplist_all" (the row list) follows "static_shipslots_text"; the kit keeps the rest.
constexpr qvgui::BoundValueName kShipsValues[] = {
    {"dialog_alias_visible", Flag},
    {"get_inventory_context_popup", Text},
    {"ship_alias_text", Text},
    {"static_curship_text", Text},
    {"static_shipslots_text", Text},
    {"table_shiplist_select", Text},
    {"upgrade_button_visible", Flag},
    {"button_skin1s_visible", Flag},
    {"button_skin1b_visible", Flag},
    {"button_skin1_visible", Flag},
    {"button_skin2s_visible", Flag},
    {"button_skin2b_visible", Flag},
    {"button_skin2_visible", Flag},
    {"button_skin3s_visible", Flag},
    {"button_skin3b_visible", Flag},
    {"button_skin3_visible", Flag},
    {"button_skin4s_visible", Flag},
    {"button_skin4b_visible", Flag},
    {"button_skin4_visible", Flag},
    {"button_skin5s_visible", Flag},
    {"button_skin5b_visible", Flag},
    {"button_skin5_visible", Flag},
    {"button_offsetinc_visible", Flag},
    {"button_offsetdec_visible", Flag},
    {"skin_slogan_text", Text},
    {"button_skin1_text", Text},
    {"button_skin2_text", Text},
    {"button_skin3_text", Text},
    {"button_skin4_text", Text},
    {"button_skin5_text", Text},
    {"button_skin1Buy_text", Text},
    {"button_skin2Buy_text", Text},
    {"button_skin3Buy_text", Text},
    {"button_skin4Buy_text", Text},
    {"button_skin5Buy_text", Text},
    {"button_skin1Select_text", Text},
    {"button_skin2Select_text", Text},
    {"button_skin3Select_text", Text},
    {"button_skin4Select_text", Text},
    {"button_skin5Select_text", Text},
    {"skinselect_visible", Flag},
    {"ships_search_text", Text},
};

constexpr qvgui::WindowDeclaration kShipsWindow{ShipsManager::kName, kShipsSlots, kShipsValues};

// Item kinds the page looks for, and the equipped flag.
constexpr int32_t kEngineKind = 4;
constexpr int32_t kControlBotKind = 37;
constexpr uint8_t kEquippedFlag = 0x8;
// Ship slots of an account with and without a subscription.
constexpr int32_t kSubscribedShipSlots = 75;
constexpr int32_t kShipSlots = 50;
// The goods kind of the trade page's hull and upgrade offers.
constexpr int32_t kHullGoods = 3;

int32_t KeyNumber(const irr::core::stringw& key)
{
    // A row key back to a ship id: "1042" gives 1042, and an empty key or one without leading
    // digits gives 0.
    return static_cast<int32_t>(std::strtol(NarrowToLowBytes(ToWideString(key)).c_str(), nullptr, 10));
}

std::string ShipName(const Spaceship& ship)
{
    // An empty alias means the ship was not renamed, so clearing the alias brings the built-in
    // name back.
    return ship.m_alias.empty() ? ship.m_name : ship.m_alias;
}

bool Contains(const std::string& text, const std::wstring& search)
{
    // Only the text is upper-cased here; the search must arrive in upper case already, or a
    // lower-case letter in it would never match.
    return UpperWide(WidenBytes(text)).find(search) != std::wstring::npos;
}

// The first equipped, valid engine with a quantity.
std::string EngineName(const Spaceship& ship)
{
    for (const std::unique_ptr<Item>& item : ship.Items())
    {
        if (item->m_kind == kEngineKind && (item->m_flags & kEquippedFlag) != 0 && item->m_quantity != 0 &&
            item->IsCounting())
            return item->GetName();
    }
    return " ";
}

// One table cell. The order is the ship's place among the docked ships and is the same in all five
// cells of a row, whatever their text.
qvgui::QVGUITableCell Cell(const std::string& text, uint32_t colour, int32_t order)
{
    qvgui::QVGUITableCell cell;
    cell.text = WideText(text);
    cell.color = irr::video::SColor(colour);
    cell.sortValue = order;
    return cell;
}

Spaceship* FindSpaceship(int32_t shipId)
{
    // Null both when no ship has the id and when the object found is not a Spaceship, so callers
    // need one check for the two cases.
    return dynamic_cast<Spaceship*>(FindShip(shipId));
}

// The visage a skin put aside, else the current one.
Visage* UnskinnedVisage(const SpaceObject& ship)
{
    return ship.GetReplacedVisage() != nullptr ? ship.GetReplacedVisage() : ship.GetVisage();
}

// Whether the inventory window is still one of the client's: the main one or one the possessions keep.
bool InventoryWindowOpen(const managers::InventoryManager* window)
{
    // Membership is decided by comparing addresses: first with the main window, then with each
    // window the possessions keep. Without a possessions manager the main window is the only one
    // that can match.
    if (window == nullptr)
        return false;
    if (window == managers::InventoryManager::Find())
        return true;
    const managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    if (property == nullptr)
        return false;
    for (const managers::InventoryManager* open :
         const_cast<managers::MyPropertyManager*>(property)->OpenInventoryWindows())
        if (open == window)
            return true;
    return false;
}

} // namespace

const qvgui::WindowDeclaration& ShipsManager::Window()
{
    return kShipsWindow;
}

ShipsManager::ShipsManager(qvgui::BindingRegistry& registry, ShipsHost& host)
    : registry_(registry), host_(host), kit_(registry, kShipsWindow, this),
      self_(std::make_shared<ShipsManager*>(this))
{
    // The row list is a signal of its own, registered next to the kit's values under the same
    // window name, because it carries rows and not a text or a flag. The destructor has to
    // withdraw it with the same name and pointer.
    registry_.AddSignal({kName, std::string(kShipRowsValue)}, &shipRows_);
    registry_.ConnectByName({"GameManager", "new_frame"}, {kName, "NewFrame"}, true);
}

ShipsManager::~ShipsManager()
{
    registry_.RemoveSignal({kName, std::string(kShipRowsValue)}, &shipRows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

Spaceship* ShipsManager::DockedShip(int32_t shipId) const
{
    SpaceBase* base = GetDockedBase();
    // Null when the player is not docked or the ship is not at this base. FindSpaceship has no
    // such limit to the docked base, so the two lookups are not interchangeable.
    return base != nullptr ? base->FindDockedShip(shipId) : nullptr;
}

// ---- The table.

void ShipsManager::MatchBaseShips()
{
    const int64_t now = GameClock;
    // With a rebuild at 1000, a call at 1200 is 200 ms old and is deferred, while a call at 1500
    // rebuilds at once. Further calls in between find rebuildQueued_ set and add no second task.
    if (now - lastRebuild_ < kRebuildInterval)
    {
        GenericTaskManager* pool = GetGenericTaskManager();
        if (!rebuildQueued_ && pool != nullptr)
        {
            rebuildQueued_ = true;
            // The task holds a weak reference and not this, because it can run after the page is
            // destroyed; the lock then fails and nothing is called.
            const std::weak_ptr<ShipsManager*> self = self_;
            pool->AddMainThreadTask([self] {
                if (const auto alive = self.lock())
                    (*alive)->DeferredMatchBaseShips();
            });
        }
        return;
    }
    lastRebuild_ = now;
    qvgui::QVGUITable::RowList rows;
    SpaceBase* base = GetDockedBase();
    std::string currentType;
    if (base != nullptr)
    {
        // Contains compares against upper-cased text, so the search has to be in upper case before
        // the loop.
        searchText_ = UpperWide(searchText_);
        int32_t index = 0;
        for (Spaceship* ship : base->DockedShips())
        {
            // The index is taken before the search filter, so a row keeps its number whatever is
            // hidden: with the second of three ships filtered out, the rest sort as 0 and 2.
            const int32_t order = index++;
            const std::string name = ShipName(*ship);
            const std::string tech = std::to_string(ship->m_techLevel);
            // A ship stays when the search occurs anywhere in its type, its shown name or its tech
            // level. Tech is matched as text, so "1" keeps levels 1, 10 and 21 alike.
            if (!searchText_.empty() && !Contains(ship->m_shipTypeName, searchText_) && !Contains(name, searchText_) &&
                !Contains(tech, searchText_))
                continue;
            const uint32_t colour = ship->m_id == playerShipId ? kOwnShipColour : kShipColour;
            qvgui::QVGUITable::Row row(5);
            // The click slots parse this value as the ship id, so it must stay a plain decimal
            // number.
            row.userData = std::to_wstring(ship->m_id).c_str();
            // The first column has no text; the others are type, name, tech level and engine, and
            // their order must match the table's columns.
            for (const std::string& text : {std::string(), ship->m_shipTypeName, name, tech, EngineName(*ship)})
                row.addCell(Cell(text, colour, order));
            rows.push_back(std::move(row));
        }
        // Looked up at the base and not among the rows, so the current ship's type is shown even
        // when the search hides its row.
        if (const Spaceship* flown = base->FindDockedShip(playerShipId))
            currentType = flown->m_shipTypeName;
    }
    // Sent without a docked base too: the empty list then clears rows left from the last station.
    shipRows_.emit(rows);
    kit_.EmitText("static_curship_text", WideText(currentType));
    // Zero days left still counts as subscribed; only a negative number gives the smaller limit.
    const int32_t slots = Account.subscriptionDaysLeft > -1 ? kSubscribedShipSlots
                                                                                        : kShipSlots;
    kit_.EmitText("static_shipslots_text", WideText("0/" + std::to_string(slots)));
}

void ShipsManager::DeferredMatchBaseShips()
{
    GenericTaskManager* pool = GetGenericTaskManager();
    // The time is checked again because the queue may run the task before the interval is over.
    // The flag is cleared before the rebuild, so that a call arriving soon afterwards can queue a
    // task of its own.
    if (GameClock - lastRebuild_ >= kRebuildInterval)
    {
        rebuildQueued_ = false;
        MatchBaseShips();
        return;
    }
    if (pool == nullptr)
    {
        MatchBaseShips();
        return;
    }
    // Too early still, so the task queues itself again. rebuildQueued_ stays set meanwhile, which
    // keeps MatchBaseShips from starting a second chain.
    const std::weak_ptr<ShipsManager*> self = self_;
    pool->AddMainThreadTask([self] {
        if (const auto alive = self.lock())
            (*alive)->DeferredMatchBaseShips();
    });
}

void ShipsManager::ShipsSearchChanged(const irr::core::stringw& text)
{
    // Upper-casing before the comparison means a change of case alone, such as "mule" to "Mule",
    // causes no rebuild.
    const std::wstring search = UpperWide(ToWideString(text));
    if (search == searchText_)
        return;
    searchText_ = search;
    MatchBaseShips();
}

void ShipsManager::OnInitShips()
{
    // The table is filled from the ships already known before the station is asked for its list,
    // so the page need not wait for an answer.
    MatchBaseShips();
    if (managers::StationManager* station = managers::StationManager::Find())
        station->RequestStationShips();
    // Stations owned by users hide the upgrade button. When not docked, the button keeps its last
    // state.
    if (const SpaceBase* base = GetDockedBase())
        kit_.EmitFlag("upgrade_button_visible", !base->IsUserBase());
}

// ---- Clicks on the table.

void ShipsManager::AliasChanged(const irr::core::stringw&) {}

void ShipsManager::CancelAlias()
{
    kit_.EmitFlag("dialog_alias_visible", false);
}

void ShipsManager::OnClickShipList(const irr::core::stringw& key)
{
    const int32_t shipId = KeyNumber(key);
    if (GetDockedBase() == nullptr)
        return;
    const int32_t before = selectedShipId_;
    selectedShipId_ = shipId;
    // Without a pending transfer the click is a plain selection and ends here; with one, it is the
    // drop of items on this row.
    if (!transferPending)
        return;
    // The source window may have closed since the drop.
    auto* source = dynamic_cast<InventoryManager*>(transferSource);
    if (source != nullptr && InventoryWindowOpen(transferSource))
        source->TransferItems(source->ShownShipId(), shipId, source->GetSelectedItems(), -1);
    // The transfer is used up whether or not items moved, so the next click selects again. It is
    // cleared before the selection is emitted: should that raise this slot once more, the call
    // ends at the check above.
    transferSource = nullptr;
    transferPending = false;
    // The table's selection goes back to the ship chosen before the drop.
    restoreSelectionId_ = before;
    // With ship 7 selected and items dropped on ship 12, the items go to 12 and "7" is sent back
    // to the table.
    kit_.EmitText("table_shiplist_select", std::to_wstring(restoreSelectionId_).c_str());
}

void ShipsManager::OnDoubleClickShipList(const irr::core::stringw& key)
{
    const int32_t shipId = KeyNumber(key);
    // The ship the player already flies needs no switch, so a double click on its row does
    // nothing.
    if (GetDockedBase() == nullptr || shipId == playerShipId)
        return;
    if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
        if (auto* window = dynamic_cast<InventoryManager*>(property->FindInventoryForShip(shipId)))
            window->hide.emit();
    // The request carries the number of items the client knows on the ship, narrowed to 16 bits; a
    // ship that is no longer docked here sends nothing.
    if (const Spaceship* ship = DockedShip(shipId))
        CSMselectship(shipId, static_cast<int16_t>(ship->Items().size())).Send();
}

InventoryManager* ShipsManager::InventoryWindowFor(int32_t shipId, const irr::core::stringw& key, bool& created)
{
    created = false;
    managers::MyPropertyManager* property = managers::MyPropertyManager::Find();
    if (property == nullptr)
        return nullptr;
    // An open window is reused, so a ship does not get a second one; created stays false, which
    // tells the caller not to hide it.
    if (auto* open = dynamic_cast<InventoryManager*>(property->FindInventoryForShip(shipId)))
        return open;
    std::unique_ptr<InventoryManager> made = host_.CreateInventoryWindow(NarrowToLowBytes(ToWideString(key)), shipId);
    // The plain pointer is taken before the move, since made is empty afterwards and the
    // possessions manager owns the window.
    InventoryManager* window = made.get();
    if (window != nullptr)
    {
        property->AddInventoryWindow(std::move(made));
        created = true;
    }
    return window;
}

void ShipsManager::OnRightClickShipList(const irr::core::stringw& key)
{
    // The menu later reports just the chosen entry, so the row has to be remembered here.
    contextRowKey_ = key;
    // The menu acts on the right-clicked ship throughout.
    const int32_t shipId = KeyNumber(key);
    bool created = false;
    // An empty item list may just mean the contents have not been fetched, so the ship's inventory
    // window is used to fetch them. The control bot entry of the menu can then search that window.
    if (const Spaceship* ship = DockedShip(shipId); ship != nullptr && ship->Items().empty())
        if (InventoryManager* window = InventoryWindowFor(shipId, key, created))
        {
            // A window made only to fetch the items stays out of sight.
            if (created)
                window->hide.emit();
            window->SetForcedRefill();
            window->MatchShipItems();
            window->SetForcedRefill();
        }
    const Spaceship* ship = FindSpaceship(shipId);
    // The player's own ship is left out, as is a ship whose inventory is not marked viewable; for
    // the others the contents are requested before the menu opens.
    const bool inventoryEntry = ship != nullptr && ship != GetPlayerShip() && ship->m_inventoryViewable != 0;
    if (inventoryEntry)
        CSMgetashipinventory(shipId).Send();
    const Visage* visage = ship != nullptr ? UnskinnedVisage(*ship) : nullptr;
    const bool skins = visage != nullptr && visage->skinsAvailable != 0;
    // The menus are set up before the popup text goes out, so that the menu opens with the entries
    // of this ship and not of the one clicked before.
    host_.SetupShipsMenus(skins, skins ? L"Select Ship Skin" : L"No Skin Available", inventoryEntry);
    int32_t x = 0;
    int32_t y = 0;
    host_.CursorPosition(x, y);
    // The position is sent as "x|y": a cursor at 320, 200 gives "320|200".
    kit_.EmitText("get_inventory_context_popup", (std::to_wstring(x) + L"|" + std::to_wstring(y)).c_str());
}

void ShipsManager::OnShipsMenuOptions(const irr::core::stringw& entry)
{
    const int32_t shipId = KeyNumber(contextRowKey_);
    const std::wstring id = ToWideString(entry);
    // The entries are told apart by their text ids: "0" opens the inventory, "1" renames, "2"
    // switches ship, "3" asks for skins and "4" equips the control bot. Any other id does nothing.
    if (id == L"0")
    {
        if (contextRowKey_.empty())
            return;
        // When the main window already shows this ship, it is brought up instead of making a
        // separate window for the same contents.
        if (const managers::InventoryManager* main = managers::InventoryManager::Find();
            main != nullptr && dynamic_cast<const InventoryManager*>(main) != nullptr &&
            static_cast<const InventoryManager*>(main)->ShownShipId() == shipId)
        {
            host_.ShowMainInventory();
            return;
        }
        bool created = false;
        if (InventoryManager* window = InventoryWindowFor(shipId, contextRowKey_, created))
            window->RefreshAndShow();
    }
    else if (id == L"1")
    {
        const Spaceship* ship = FindSpaceship(shipId);
        // Kept apart from contextRowKey_: a right click on another row while the prompt is open
        // must not change which ship gets the name.
        aliasShipId_ = shipId;
        if (managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find())
            prompts->OpenEntry(L"Enter new ship name:", ship != nullptr ? WidenBytes(ShipName(*ship)) : L"", this,
                               "SetAlias", 1, 270);
    }
    else if (id == L"2")
    {
        if (const Spaceship* ship = FindSpaceship(shipId))
            CSMselectship(ship->m_id, static_cast<int16_t>(ship->Items().size())).Send();
    }
    else if (id == L"3")
    {
        // After a request at 5000, a click at 5600 is ignored and one at 6000 goes through.
        if (GameClock - lastSkinRequest_ < kSkinRequestInterval)
            return;
        const Spaceship* ship = FindSpaceship(shipId);
        // The request needs the visage from before any skin was applied, as the skins belong to
        // the hull and not to the skin now on it.
        const Visage* visage = ship != nullptr ? UnskinnedVisage(*ship) : nullptr;
        if (visage == nullptr)
            return;
        skinComparisonShipId = shipId;
        CSMRequestSkins(shipId, static_cast<int16_t>(visage->visageId)).Send();
        skinShipId = shipId;
        // Stamped only once a request went out, so a click that found no ship or visage does not
        // use up the interval.
        lastSkinRequest_ = GameClock;
    }
    else if (id == L"4")
    {
        const Spaceship* ship = FindSpaceship(shipId);
        if (ship == nullptr)
            return;
        // The ship's own items are searched first. If it has none, the snapshot of its open
        // inventory window is used, which the right click may have created to fetch them.
        const Item* bot = nullptr;
        auto findBot = [&bot](const Item* item)
        {
            // The first control bot found is kept and later ones are passed over, so at most one
            // is equipped.
            if (bot == nullptr && item->m_kind == kControlBotKind)
                bot = item;
        };
        if (!ship->Items().empty())
            for (const std::unique_ptr<Item>& item : ship->Items())
                findBot(item.get());
        else if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
            if (auto* window = dynamic_cast<InventoryManager*>(property->FindInventoryForShip(shipId)))
                for (const std::unique_ptr<Item>& item : window->Snapshot().Items())
                    findBot(item.get());
        // Nothing is sent while the game window is in the background, even when a bot was found.
        if (bot != nullptr && host_.Foreground())
            CSMequip(shipId, {{bot->m_itemId, 1}}).Send();
    }
}

void ShipsManager::SetAlias(const irr::core::stringw& text)
{
    const std::string name = NarrowToLowBytes(ToWideString(text));
    CSMsetshipalias(aliasShipId_, name).Send();
    // The local ship takes the name without waiting for an answer, so the refreshes below already
    // show it. An empty name makes the list fall back to the ship's built-in one.
    if (Spaceship* ship = FindSpaceship(aliasShipId_))
        ship->m_alias = name;
    // May be deferred by the rebuild interval; the inventory windows below are refreshed at once.
    MatchBaseShips();
    if (managers::InventoryManager* main = managers::InventoryManager::Find())
        main->MatchShipItems();
    if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
        if (managers::InventoryManager* window = property->FindInventoryForShip(aliasShipId_))
            window->MatchShipItems();
}

// ---- Selling.

void ShipsManager::OnSellShip()
{
    // Works on the left-clicked ship and not on the one the context menu was opened for.
    const Spaceship* ship = DockedShip(selectedShipId_);
    if (ship == nullptr)
        return;
    // Copied before the question, because the ship pointer may no longer be valid once the box
    // returns.
    const int32_t shipId = ship->m_id;
    const int32_t answer = ShowMessageBox({.text = L"Really sell ship of type " + WidenBytes(ship->m_shipTypeName) + L"?",
                                           .caption = L"",
                                           .buttons = kMessageBoxYes | kMessageBoxNo,
                                           .style = 0});
    // The box ran the main loop: the ship is found again, and nothing goes out when it left meanwhile.
    if (answer != kMessageBoxAnsweredYes || DockedShip(shipId) == nullptr)
        return;
    if (managers::MyPropertyManager* property = managers::MyPropertyManager::Find())
        for (managers::InventoryManager* window : property->OpenInventoryWindows())
            if (auto* own = dynamic_cast<InventoryManager*>(window); own != nullptr && own->ShownShipId() == shipId)
            {
                // Windows on the ship are detached and hidden before the sale is sent, so none
                // goes on showing a ship that is about to go.
                own->SetShownShip(0);
                own->hide.emit();
            }
    CSMsellship(shipId).Send();
}

void ShipsManager::OnSellShipContent()
{
    const Spaceship* ship = DockedShip(selectedShipId_);
    if (ship == nullptr)
        return;
    const int32_t shipId = ship->m_id;
    const int32_t answer =
        ShowMessageBox({.text = L"Really sell all the items on ship of type " + WidenBytes(ship->m_shipTypeName) + L"?",
                        .caption = L"",
                        .buttons = kMessageBoxYes | kMessageBoxNo,
                        .style = 2});
    // Looked up again after the box, for the loop below must walk the items as they are now and
    // not those of a ship that may have left.
    ship = DockedShip(shipId);
    if (answer != kMessageBoxAnsweredYes || ship == nullptr)
        return;
    // One message goes out per item entry, each for its full quantity: stacks of 3 and 40 make two
    // messages. Equipped items are not left out.
    for (const std::unique_ptr<Item>& item : ship->Items())
        CSMsell(shipId, {{item->m_itemId, item->m_quantity}}).Send();
}

void ShipsManager::OnUpgradeButton()
{
    // A result of 0 means the trade page has nothing of this kind to show, so the player gets a
    // message instead.
    if (OpenTradeGoodsTab(kHullGoods) == 0)
        ShowMessageBox({.text = L"This station doesn't offer any new hulls or upgrades.",
                        .caption = L"",
                        .buttons = kMessageBoxOk,
                        .style = 2});
}
