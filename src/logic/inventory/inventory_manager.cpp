// The ship inventory window: construction, bindings, modes and search, the refill and its throttle.
#include "logic/inventory/inventory_manager.h"

#include "core/fatal_check.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "managers/my_property_manager.h"
#include "model/objects/husk.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/item_messages.h"
#include "services/calendar_clock.h"

#include <glog/logging.h>

#include <algorithm>
#include <charconv>

namespace
{

// Keeps a copy of one ship's items and turns it into a header line and table rows. Mode buttons,
// the search box and Refresh all lead to MatchShipItems and so to Refill, which reloads the copy
// from the player's ship or asks the server for another ship's items, then updates the header and
// the rows. Row builds of longer lists are spaced out: a window that comes too early joins a set
// shared by the windows, and RunDeferredPass finishes the work later. Sorting, lookup by id and
// the table's row comparison all go through the same snapshot, so its list and its id map must
// change together.
#define INVENTORY_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(MatchShipItems, &InventoryManager::MatchShipItems)                                                  \
    SLOT(OnLButtonDblClk, &InventoryManager::OnLButtonDblClk)                                                \
    SLOT(OnHide, &InventoryManager::OnHide)                                                                  \
    SLOT(OnShow, &InventoryManager::OnShow)                                                                  \
    SLOT(OnTableChanged, &InventoryManager::OnTableChanged)                                                  \
    SLOT(OnTableItemMousePausedData, &InventoryManager::OnTableItemMousePausedData)                          \
    SLOT(OnTableItemHoveredData, &InventoryManager::OnTableItemHoveredData)                                  \
    SLOT(HideHoverTooltip, &InventoryManager::HideHoverTooltip)                                              \
    SLOT(OnRButtonDown, &InventoryManager::OnRButtonDown)                                                    \
    SLOT(SetInventoryMode, &InventoryManager::SetInventoryMode)                                              \
    SLOT(SetInventoryMode_All, &InventoryManager::SetInventoryMode_All)                                      \
    SLOT(SetInventoryMode_Equipped, &InventoryManager::SetInventoryMode_Equipped)                            \
    SLOT(SetInventoryMode_Unequipped, &InventoryManager::SetInventoryMode_Unequipped)                        \
    SLOT(SetInventoryMode_Base, &InventoryManager::SetInventoryMode_Base)                                    \
    SLOT(SetInventoryMode_InFlightUse, &InventoryManager::SetInventoryMode_InFlightUse)                      \
    SLOT(SetInventoryMode_Cargo, &InventoryManager::SetInventoryMode_Cargo)                                  \
    SLOT(SearchChanged, &InventoryManager::SearchChanged)                                                    \
    SLOT(InventoryManagerItemDragged, &InventoryManager::InventoryManagerItemDragged)                        \
    SLOT(InventoryManagerItemDropped, &InventoryManager::InventoryManagerItemDropped)
// BindRemoteWidgets connects signals by the text names in this table, so a slot renamed here has
// to be renamed there too.
QVGUI_SLOT_TABLE(kInventorySlots, INVENTORY_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The row list is not among these names: it travels through table_, which the constructor
// registers separately under kTableValue.
constexpr qvgui::BoundValueName kInventoryValues[] = {
    {"inventory_search_text", Text}, {"table_items_text", Text},      {"table_items_select", Text},
    {"inventory_header_text", Text}, {"show", qvgui::ValueKind::Event},
};
constexpr const char* kTableValue = "table_items_all";
constexpr const wchar_t* kResetRowVisibility = L"!_!_resetensurerowvis!_!_";

constexpr qvgui::WindowDeclaration kInventoryWindow{managers::InventoryManager::kName, kInventorySlots,
                                                    kInventoryValues};

// Windows waiting for a row build, and when the main loop's pass last ran them. The set outlives every
// window, whatever the order of destruction at exit.
std::set<InventoryManager*>& DeferredWindows()
{
    // Allocated once and never deleted. A plain static set would be destroyed at exit, and a
    // window destructor running after that would erase from a dead object.
    static auto* windows = new std::set<InventoryManager*>();
    return *windows;
}
int64_t lastDeferredPass = 0;

Husk* PlayerHusk()
{
    // Null without a player ship, and also when the player's object is no Husk; Refill copes with
    // both.
    return dynamic_cast<Husk*>(GetPlayerShip());
}

} // namespace

// --- order and header ---------------------------------------------------------------------------------------

bool InventoryOrder(const Item& a, const Item& b)
{
    if (a.m_kind != b.m_kind)
        return a.m_kind < b.m_kind;
    if (a.m_type != b.m_type)
        return a.m_type < b.m_type;
    // An item flagged as equipped with a quantity of 0 sorts among the unequipped ones.
    const bool aEquipped = a.IsEquipped() && a.m_quantity > 0;
    const bool bEquipped = b.IsEquipped() && b.m_quantity > 0;
    if (aEquipped != bEquipped)
        return aEquipped;
    // Items alike in kind, type, equipped state and name are equal here; ShownShipSnapshot::Before
    // settles such ties.
    return a.GetName() < b.GetName();
}

// Tries character budgets of 90, 87, 84 and so on down to 0 and returns the first header that
// width accepts. Within a budget the counts are served first, then the label, and the name gets
// what remains, so the name is the first part to shrink. Budget 0 returns whatever was built, so
// the loop ends even if nothing fits.
std::wstring FitInventoryHeader(const std::string& name, const std::string& label, const std::string& counts,
                                const std::function<int32_t(const std::wstring&)>& width, int32_t maxWidth)
{
    const int32_t nameLength = static_cast<int32_t>(name.size());
    const int32_t labelLength = static_cast<int32_t>(label.size());
    const int32_t countsLength = static_cast<int32_t>(counts.size());
    std::wstring header;
    // The budget stops at 0: a counts part alone wider than the limit ends with the shortest header.
    for (int32_t budget = 90;; budget = std::max(0, budget - 3))
    {
        // The 2 pays for the brackets: counts "120/500" take 9 of the budget, so 90 leaves 81 for
        // label and name.
        const int32_t rest = std::max(0, budget - (countsLength + 2));
        // An uncut label costs 3 more than its length, for a space and two parentheses. At budget
        // 30 with 7 characters of counts, 21 remain; a 10-character label takes 13 and leaves 8,
        // so a 12-character name shows its first 5 characters and three dots.
        const int32_t labelBudget = label.empty() ? 0 : std::min(rest, labelLength + 3);
        int32_t nameBudget = std::max(0, std::min(rest - labelBudget, nameLength + 1));
        // With 4 or less to spend, a name longer than 6 characters would show one letter at most
        // before the dots, so it is dropped altogether.
        if (nameBudget <= 4 && nameLength > 6)
            nameBudget = 0;

        std::string namePart;
        if (nameBudget == nameLength + 1)
            namePart = name;
        else if (nameBudget > 0)
            namePart = name.substr(0, std::max(0, std::min(nameLength, nameBudget - 3))) + "...";

        std::string labelPart;
        if (labelBudget > 0)
        {
            // The full budget of length plus 3 means the label fits uncut. Without a name part the
            // label stands alone, with no parentheses.
            const bool whole = labelBudget == labelLength + 3;
            const std::string cut = label.substr(0, std::max(0, std::min(labelLength, labelBudget - 3)));
            if (!namePart.empty())
                labelPart = whole ? " (" + label + ")" : " (" + cut + "...)";
            else
                labelPart = whole ? label : cut + "...";
        }
        header = WidenBytes(namePart + labelPart + " [" + counts + "]");
        if (budget == 0 || width(header) <= maxWidth)
            return header;
    }
}

// --- the snapshot ---------------------------------------------------------------------------------------------

void ShownShipSnapshot::Load(const Husk& ship)
{
    // An invalid ship is only logged; its values and items are copied all the same.
    if (!ship.IsValid())
        LOG(ERROR) << "INVALID SHIP IN IMPORT";
    requestStamp = CalendarSeconds();
    shipId = ship.m_id;
    usedCapacity = ship.m_usedSpace;
    capacity = ship.m_cargoCapacity;
    const auto* spaceship = dynamic_cast<const Spaceship*>(&ship);
    // A Husk that is no Spaceship has no alias, so the label is emptied and does not keep the
    // previous ship's text.
    label = spaceship != nullptr ? spaceship->m_alias : std::string();
    name = ship.m_name;
    const SpaceObject* player = GetPlayerShip();
    // Only the player's own ship takes the docked base's id; for another ship, or while undocked,
    // this is 0.
    dockedStationId = player == &ship && dockedBaseId != 0 ? dockedBaseId : 0;
    // ReuseCopies may give up halfway, with some copies already overwritten or added, so the
    // fallback clears everything and copies the whole list afresh.
    if (!ReuseCopies(ship.Items()))
    {
        Clear();
        for (const std::unique_ptr<Item>& item : ship.Items())
            Add(std::make_unique<Item>(*item));
    }
    Sort();
    requestStamp = 0;
}

// Stamps each id it meets with the number of this load, overwrites the copies it knows, adds new
// ones and finally drops those still carrying an older number. Keeping the copies in place leaves
// items_ mostly in its sorted order, which makes the following Sort cheap.
bool ShownShipSnapshot::ReuseCopies(const std::list<std::unique_ptr<Item>>& shipItems)
{
    // Once an id has come twice, the map reaches only one of its copies. The caller's Clear resets
    // the flag, and Add sets it again if the repetition is still there.
    if (repeatedIds_)
        return false;
    ++load_;
    int32_t place = 0;
    for (const std::unique_ptr<Item>& item : shipItems)
    {
        // A known id keeps its old entry here; a new one gets an entry with a null item, filled in
        // just below.
        const auto [found, added] = byId_.try_emplace(item->m_itemId, Entry{nullptr, place, load_});
        Entry& entry = found->second;
        if (added)
        {
            items_.push_back(std::make_unique<Item>(*item));
            entry.item = items_.back().get();
        }
        else
        {
            // An entry already carrying this load's number means the ship lists the id twice, and
            // two items cannot share one copy.
            if (entry.load == load_)
                return false;
            *entry.item = *item;
            entry.place = place;
            entry.load = load_;
        }
        ++place;
    }
    // At this point every listed id is in the map exactly once, so the sizes differ only if old
    // copies remain: with 3 and 4 listed and 3, 4 and 9 in the map, 9 has to go.
    if (byId_.size() != shipItems.size())
        std::erase_if(items_,
                      [this](const std::unique_ptr<Item>& item)
                      {
                          // The lookup succeeds because, without repeated ids, each copy has its
                          // own entry and the predicate runs once per copy, so erasing an entry
                          // here cannot spoil a later lookup.
                          const auto found = byId_.find(item->m_itemId);
                          if (found->second.load == load_)
                              return false;
                          byId_.erase(found);
                          return true;
                      });
    return true;
}

void ShownShipSnapshot::Clear()
{
    // The map holds raw pointers into items_, so neither container may be emptied without the
    // other.
    byId_.clear();
    items_.clear();
    repeatedIds_ = false;
}

void ShownShipSnapshot::Add(std::unique_ptr<Item> item)
{
    // Built before the item is moved away. Moving the unique_ptr leaves the Item at its address,
    // so the stored pointer stays valid.
    const Entry entry{item.get(), static_cast<int32_t>(items_.size()), load_};
    // The insertion stands before the || so that it runs even when the flag is already set. On a
    // repeated id the entry switches to the later copy while both stay in items_, and the flag
    // then holds until Clear.
    repeatedIds_ = !byId_.insert_or_assign(item->m_itemId, entry).second || repeatedIds_;
    items_.push_back(std::move(item));
}

bool ShownShipSnapshot::Before(const Item& a, const Item& b) const
{
    if (InventoryOrder(a, b))
        return true;
    if (InventoryOrder(b, a))
        return false;
    // Places differ between items, so no two are ever equal and std::sort gives one fixed result,
    // the same as a stable sort would.
    return byId_.at(a.m_itemId).place < byId_.at(b.m_itemId).place;
}

void ShownShipSnapshot::Sort()
{
    // Copies sharing an id also share one entry and so one place, which makes Before useless for
    // them; a stable sort keeps their present order instead.
    if (repeatedIds_)
    {
        std::stable_sort(items_.begin(), items_.end(),
                         [](const std::unique_ptr<Item>& a, const std::unique_ptr<Item>& b)
                         { return InventoryOrder(*a, *b); });
        return;
    }
    const auto before = [this](const std::unique_ptr<Item>& a, const std::unique_ptr<Item>& b)
    { return Before(*a, *b); };
    // A refill mostly finds the kept copies still in order.
    if (!std::is_sorted(items_.begin(), items_.end(), before))
        std::sort(items_.begin(), items_.end(), before);
}

Item* ShownShipSnapshot::FindItem(int32_t itemId) const
{
    // The ship's own copy wins over a station item with the same id.
    if (auto found = byId_.find(itemId); found != byId_.end())
        return found->second.item;
    const Husk* station = dockedBaseId != 0 ? GetDockedBase() : nullptr;
    if (station == nullptr)
        return nullptr;
    // Unlike the lookup above, this hands out the station's own item and not a copy, so the
    // pointer lasts only as long as the station keeps that item.
    for (const std::unique_ptr<Item>& item : station->Items())
        if (item->m_itemId == itemId)
            return item.get();
    return nullptr;
}

// --- construction -----------------------------------------------------------------------------------------

const qvgui::WindowDeclaration& InventoryManager::Window()
{
    return kInventoryWindow;
}

// The declaration takes name_.c_str() and kit_ is built from the declaration, so name_ must stay
// declared ahead of both and must not change afterwards.
InventoryManager::InventoryManager(qvgui::BindingRegistry& registry, InventoryHost& host,
                                   const std::string& instance, int32_t shipId)
    : host_(host), name_(std::string(kName) + instance), dialogName_(instance.empty() ? kMainDialog : kRemoteDialog),
      declaration_{name_.c_str(), kInventorySlots, kInventoryValues}, registry_(registry),
      kit_(registry, declaration_, this),
      hoverTooltip_(host, {.placeNew = [this](FloatingTooltip& tooltip) { PlaceHoverTooltip(tooltip); }})
{
    if (!instance.empty())
    {
        int32_t number = 0;
        // Text that does not begin with a number leaves 0 as the dialog id; the main window never
        // gets here and keeps 1.
        std::from_chars(instance.data(), instance.data() + instance.size(), number);
        dialogId_ = number;
    }
    if (qvgui::QVGUIEnvironment* gui = host_.Gui())
        qvgui::loadItemIconTables(*gui);
    registry.AddSignal({name_, kTableValue}, &table_);
    // The main window stops here: only remote windows connect their widgets and take a ship id in
    // the constructor.
    if (instance.empty())
        return;
    BindRemoteWidgets(instance);
    if (shipId > 0)
        SetShownShip(shipId);
}

InventoryManager::~InventoryManager()
{
    auto& waiting = DeferredWindows();
    // A window left in the set would be called by the next deferred pass after its destruction.
    waiting.erase(this);
    registry_.RemoveSignal({name_, kTableValue}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(name_, this);
}

// Every name is completed with n, so for "3" the list is "shipItemList3" and the dialog
// "shipInventoryDialogEx3".
void InventoryManager::BindRemoteWidgets(const std::string& n)
{
    FindDialog();
    const std::string dialog = "shipInventoryDialogEx" + n;
    registry_.Connect(kit_.Text("inventory_header_text"), {"InventoryHeader" + n, "setText"});
    registry_.Connect(kit_.Text("inventory_search_text"), {"InventorySearch" + n, "setText"});
    registry_.Connect(&table_, {"shipItemList" + n, "setAll"});
    registry_.Connect(kit_.Text("table_items_text"), {"shipItemList" + n, "setText"});

    registry_.ConnectSignalToNamedSlot({n, "hidden"}, this, "HideHoverTooltip");
    const std::pair<const char*, const char*> modeButtons[] = {
        {"inventoryAll", "SetInventoryMode_All"},
        {"inventoryEquipped", "SetInventoryMode_Equipped"},
        {"inventoryUnequipped", "SetInventoryMode_Unequipped"},
        {"inventoryInFlightUse", "SetInventoryMode_InFlightUse"},
        {"inventoryBase", "SetInventoryMode_Base"},
        {"inventoryCargo", "SetInventoryMode_Cargo"},
    };
    for (const auto& [button, slot] : modeButtons)
        registry_.ConnectSignalToNamedSlot({button + n, "button_clicked"}, this, slot);

    registry_.ConnectByName({"inventoryCloseButton" + n, "button_clicked"}, {dialog, "hide"}, false);
    registry_.ConnectByName({n, "revealed"}, {dialog, "bringToTop"}, false);
    registry_.Connect(kit_.Event("show"), {dialog, "show"});
    registry_.Connect(&hide, {dialog, "hide"});

    // Paired by position with the slots array below, 11 entries each. A new signal needs its slot
    // at the same index, and a shorter slots array would be read past its end.
    const std::pair<std::string, const char*> signals[] = {
        {dialog, "hidden"},
        {dialog, "revealed"},
        {"shipItemList" + n, "item_double_clicked_index"},
        {"shipItemList" + n, "item_right_clicked_index"},
        {"shipItemList" + n, "item_selected_data"},
        {"shipItemList" + n, "item_mouse_paused_data"},
        {"shipItemList" + n, "item_hovered_data"},
        {"shipItemList" + n, "mouse_left"},
        {"shipItemList" + n, "dragged"},
        {"shipItemList" + n, "dropped"},
        {"InventorySearch" + n, "value_changed"},
    };
    const char* slots[] = {"OnHide",
                           "OnShow",
                           "OnLButtonDblClk",
                           "OnRButtonDown",
                           "OnTableChanged",
                           "OnTableItemMousePausedData",
                           "OnTableItemHoveredData",
                           "HideHoverTooltip",
                           "InventoryManagerItemDragged",
                           "InventoryManagerItemDropped",
                           "SearchChanged"};
    for (size_t i = 0; i < std::size(signals); ++i)
        registry_.ConnectSignalToNamedSlot({signals[i].first, signals[i].second}, this, slots[i]);
}

void InventoryManager::OnLogicEvent(int32_t code)
{
    if (code == 1)
        FindDialog();
}

// A missing factory is passed over silently and a missing dialog is logged, both leaving dialog_
// as it was; an element of another type is fatal.
void InventoryManager::FindDialog()
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    if (dialogs == nullptr)
        return;
    irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog(dialogName_, dialogId_);
    if (dialog == nullptr)
    {
        LOG(ERROR) << "Failed to create " << dialogName_;
        return;
    }
    if (dialog->getType() != static_cast<irr::gui::EGUI_ELEMENT_TYPE>(122))
        FatalCheckFailed("Check failed: element->getType() == EQVGUIET_WINDOW (" +
                         std::to_string(static_cast<int>(dialog->getType())) + " vs. 122)");
    dialog_ = dialog;
}

bool InventoryManager::WindowShown()
{
    // Looks the dialog up anew and does not rely on dialog_; a missing factory or dialog counts as
    // not shown.
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    irr::gui::IGUIElement* dialog =
        dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(dialogName_, dialogId_) : nullptr;
    return dialog != nullptr && dialog->isVisible();
}

void InventoryManager::SetSecondaryInfo(int32_t valueA, int32_t valueB, const std::string& textA,
                                        const std::string& textB)
{
    // The window shows none of them: the possessions window reads them from the ship.
    (void)valueA, (void)valueB, (void)textA, (void)textB;
}

// --- modes and search -----------------------------------------------------------------------------------------

void InventoryManager::SetMode(int32_t mode)
{
    // Choosing a mode ends a running search: the box is emptied and the flag cleared before the
    // refill starts.
    kit_.EmitText("inventory_search_text", L"");
    searching_ = false;
    mode_ = mode;
    MatchShipItems();
}

void InventoryManager::SetInventoryMode(const irr::core::stringw& name)
{
    static const std::pair<const wchar_t*, int32_t> kModes[] = {{L"INVENTORY_EQUIPPED", kEquipped},
                                                                {L"INVENTORY_UNEQUIPPED", kUnequipped},
                                                                {L"INVENTORY_INFLIGHTUSE", kInFlightUse},
                                                                {L"INVENTORY_BASE", kBase},
                                                                {L"INVENTORY_CARGO", kCargo}};
    // A name missing from the table falls back to showing all items.
    int32_t mode = kAll;
    for (const auto& [modeName, value] : kModes)
        if (name == modeName)
            mode = value;
    SetMode(mode);
}

void InventoryManager::SetInventoryMode_All() { SetMode(kAll); }
void InventoryManager::SetInventoryMode_Equipped() { SetMode(kEquipped); }
void InventoryManager::SetInventoryMode_Unequipped() { SetMode(kUnequipped); }
void InventoryManager::SetInventoryMode_Base() { SetMode(kBase); }
void InventoryManager::SetInventoryMode_InFlightUse() { SetMode(kInFlightUse); }
void InventoryManager::SetInventoryMode_Cargo() { SetMode(kCargo); }

void InventoryManager::SearchChanged(const irr::core::stringw& text)
{
    if (!text.empty())
    {
        searchText_ = NarrowToLowBytes(std::wstring(text.c_str(), text.size()));
        searching_ = true;
    }
    else
        searching_ = false;
    // After an empty text searchText_ still holds the last search; searching_ alone tells whether
    // one is active.
    MatchShipItems();
}

// --- the refill ---------------------------------------------------------------------------------------------

int32_t InventoryManager::ShownShipId() const
{
    if (snapshot_.shipId != 0)
        return snapshot_.shipId;
    const SpaceObject* player = GetPlayerShip();
    return player != nullptr ? player->m_id : 0;
}

bool InventoryManager::ShowsAnotherShip() const
{
    const SpaceObject* player = GetPlayerShip();
    // Id 0 counts as the player's own ship, while a set id without any player ship counts as
    // another ship.
    return snapshot_.shipId != 0 && (player == nullptr || snapshot_.shipId != player->m_id);
}

void InventoryManager::MatchShipItems()
{
    Refill(false);
}

void InventoryManager::DeferredRefill()
{
    if (GetPlayerShip() == nullptr)
    {
        // If the flag stayed set, Refill would keep returning early for this window as long as
        // other windows wait in the set.
        deferred_ = false;
        return;
    }
    Refill(true);
}

// Serves both the direct refill, which may put off its row build, and the deferred pass, which
// skips the entry checks and always builds.
void InventoryManager::Refill(bool deferredPass)
{
    if (!deferredPass)
    {
        // A hidden window does no work unless a refill was forced.
        if (hidden_ && !forcedRefill_)
            return;
        // A build is already waiting, and the pass will load the ship's state of that moment
        // itself, so nothing is lost by leaving now.
        if (deferred_ && !DeferredWindows().empty())
            return;
    }
    deferred_ = false;

    Husk* player = PlayerHusk();
    if (!ShowsAnotherShip())
        ownShip_ = true;
    bool loaded = false;
    if (ownShip_)
    {
        remote_ = false;
        if (player != nullptr)
        {
            snapshot_.Load(*player);
            loaded = true;
        }
        forcedRefill_ = false;
    }
    else if (snapshot_.requestStamp < CalendarSeconds() - (deferredPass ? 3 : 1))
    {
        // Reached only when the stamp is old enough: a stamp of 100 allows a new request from 102
        // on for a direct refill and from 104 on for the deferred pass. With a fresher stamp,
        // header and rows are redone from the items already held.
        remote_ = true;
        CSMgetashipinventory(snapshot_.shipId).Send();
        CSMgetashipsecondaryinfos(snapshot_.shipId).Send();
        forcedRefill_ = false;
    }

    std::string counts;
    if (snapshot_.usedCapacity > 0 || snapshot_.capacity > 0)
        counts = std::to_string(snapshot_.usedCapacity) + "/" + std::to_string(snapshot_.capacity);
    const std::wstring header = FitInventoryHeader(snapshot_.name, snapshot_.label, counts,
                                                   [this](const std::wstring& text)
                                                   { return host_.HeaderTextWidth(text); });
    SetTitle(NarrowToLowBytes(header));
    kit_.EmitText("inventory_header_text", header.c_str());
    // Load has sorted already; otherwise items may have come through Add, which only appends them.
    if (!loaded)
        snapshot_.Sort();

    if (deferredPass)
    {
        // This path leaves lastRowBuild_ alone, so a deferred build does not delay the next direct
        // one.
        BuildRows();
        return;
    }
    // Lists of up to 5 items are built every time. For longer ones, with the last direct build at
    // 10000, a refill at 10300 is queued and one at 10500 builds at once.
    if (snapshot_.Items().size() > kThrottledListSize && lastRowBuild_ + kRowBuildIntervalMs > GameClock)
    {
        DeferredWindows().insert(this);
        deferred_ = true;
        return;
    }
    BuildRows();
    lastRowBuild_ = GameClock;
}

void InventoryManager::RunDeferredPass()
{
    // The second test covers a game clock that was set back: the difference is then negative, and
    // without the test no pass would run until the clock had caught up.
    if (GameClock - lastDeferredPass < kDeferredPassIntervalMs && lastDeferredPass <= GameClock)
        return;
    lastDeferredPass = GameClock;
    // A refill may put a window back; those wait for the next pass.
    std::set<InventoryManager*> waiting;
    waiting.swap(DeferredWindows());
    for (InventoryManager* window : waiting)
        window->DeferredRefill();
}

void InventoryManager::Refresh()
{
    // A stamp of 0 passes the age test in Refill, so a window on another ship sends its request at
    // once. Setting the stamp to now afterwards keeps the next refill from repeating it.
    snapshot_.requestStamp = 0;
    MatchShipItems();
    snapshot_.requestStamp = CalendarSeconds();
}

void InventoryManager::SetShownShip(int32_t shipId)
{
    snapshot_.shipId = shipId;
    MatchShipItems();
    // With the stamp fresh, the second refill sends no further request for another ship and works
    // from the snapshot as it stands.
    snapshot_.requestStamp = CalendarSeconds();
    MatchShipItems();
}

void InventoryManager::RefreshAndShow()
{
    Refresh();
    kit_.EmitEvent("show");
    // Only the player's own ship also has the main dialog made visible directly; a window on
    // another ship relies on the event.
    if (ShowsAnotherShip())
        return;
    if (qvgui::QVGUIFactory* dialogs = host_.Dialogs())
        if (irr::gui::IGUIElement* dialog = dialogs->GetTopLevelElementForGuiDialog(kMainDialog))
            dialog->setVisible(true);
}

void InventoryManager::BuildRows()
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    irr::gui::IGUIElement* dialog =
        dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(dialogName_, dialogId_) : nullptr;
    if (dialog == nullptr)
        FatalCheckFailed("'GameController::getGuiFactory()->GetTopLevelElementForGuiDialog(this->dialogName.c_str(), "
                         "dialogId)' Must be non NULL");
    irr::gui::IGUIElement* element = dialog->getElementFromId(kTableId, true);
    if (element == nullptr)
        FatalCheckFailed("'element->getElementFromId(150)' Must be non NULL");
    auto* table = dynamic_cast<qvgui::QVGUITable*>(element);
    if (table == nullptr)
        FatalCheckFailed("Check failed: element->getType() == EQVGUIET_TABLE ");
    // CompareRows is static and receives only the table, so this pointer is how it finds the
    // snapshot to look items up in.
    table->compareRowsContext = this;
    table->compareRows = &InventoryManager::CompareRows;

    // The signal passes its argument by non-const reference, so the rows need a named variable.
    qvgui::QVGUITable::RowList rows = BuildRowList();
    table_.emit(rows);
    kit_.EmitText("table_items_text", kResetRowVisibility);
}

bool InventoryManager::CompareRows(const qvgui::QVGUITable::Row& a, const qvgui::QVGUITable::Row& b,
                                   qvgui::QVGUITable* table, bool& result)
{
    // The return value says whether this function decided the comparison, and the order itself
    // goes into result. Only column 0 is decided here; for the others result stays untouched.
    if (table == nullptr || table->getActiveColumn() != 0 || table->compareRowsContext == nullptr)
        return false;
    const auto* window = static_cast<const InventoryManager*>(table->compareRowsContext);
    // A free-slot row sorts as an item named by its sixth cell.
    auto itemOf = [window](const qvgui::QVGUITable::Row& row, std::optional<Item>& temporary) -> const Item*
    {
        const int32_t id = static_cast<int32_t>(std::wcstol(row.userData.c_str(), nullptr, 10));
        if (id != kFreeSlotRow)
            return window->snapshot_.FindItem(id);
        temporary.emplace();
        // A free-slot row without exactly six cells leaves the temporary item's name as
        // constructed.
        if (row.cells.size() == 6)
            temporary->m_name = NarrowToLowBytes(std::wstring(row.cells[5].text.c_str()));
        return &*temporary;
    };
    // These live outside the lambda because it returns pointers into them, which must hold until
    // the comparison below is done.
    std::optional<Item> first;
    std::optional<Item> second;
    const Item* itemA = itemOf(a, first);
    const Item* itemB = itemOf(b, second);
    // A row whose item is no longer found gives false in both directions, so it ranks as equal to
    // whatever it is compared with.
    result = itemA != nullptr && itemB != nullptr && InventoryOrder(*itemA, *itemB);
    return true;
}
