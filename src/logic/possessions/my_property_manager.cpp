/*
 * Shows the player's possessions in a searchable table, opens inventory windows for them and sends
 * orders to them. While the window is visible a timer drives the cycle: a completed propertyList
 * is drawn, then cleared and requested again. The list and its PropertyListComplete flag are
 * shared globals, so records are looked up afresh by id and not kept. A selection sets
 * selectedId_, and the repair, abandon, release, stasis and follow commands act on that id. The
 * second class builds the right-click menu and turns the chosen number back into a call on the
 * first.
 */
#include "logic/possessions/my_property_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/inventory/inventory_manager.h"
#include "managers/station_manager.h"
#include "model/objects/husk.h"
#include "net/client_messages/flight_messages.h"
#include "net/client_messages/item_messages.h"
#include "services/event_lines.h"
#include "services/message_box.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <optional>

// The header's "MyPropertyManager" would name the contract inside this file's classes.
using PossessionsWindow = MyPropertyManager;

namespace
{

// Maps slot names to methods. The names need not agree: RefreshWindow runs RequestPropertyList.
// Repairing and abandoning have no slot here, as they are reached through the remote command menu.
#define MY_PROPERTY_SLOTS(SLOT)                                                                              \
    SLOT(MypropDoubleClicked, &PossessionsWindow::MypropDoubleClicked)                                       \
    SLOT(MypropRightClicked, &PossessionsWindow::MypropRightClicked)                                         \
    SLOT(SelChangedMyProp, &PossessionsWindow::SelChangedMyProp)                                             \
    SLOT(PossessionsSearchChanged, &PossessionsWindow::PossessionsSearchChanged)                             \
    SLOT(RefreshWindow, &PossessionsWindow::RequestPropertyList)                                             \
    SLOT(WindowVisible, &PossessionsWindow::WindowVisible)                                                   \
    SLOT(WindowInvisible, &PossessionsWindow::WindowInvisible)                                               \
    SLOT(ReleaseSlave, &PossessionsWindow::ReleaseSlave)                                                     \
    SLOT(LeaveStasisSlave, &PossessionsWindow::LeaveStasisSlave)                                             \
    SLOT(FollowMeSlave, &PossessionsWindow::FollowMeSlave)
QVGUI_SLOT_TABLE(kMyPropertySlots, MY_PROPERTY_SLOTS)

using enum qvgui::ValueKind;
// Not listed among the bound values below, because it carries table rows and not text or an event.
// The constructor adds its signal by hand and the destructor has to remove it.
constexpr const char* kTableValue = "table_possessions_all";
constexpr qvgui::BoundValueName kMyPropertyValues[] = {{"static_info_text", Text}, {"dialog_to_top", Event}};
constexpr qvgui::WindowDeclaration kMyPropertyWindow{managers::MyPropertyManager::kName, kMyPropertySlots,
                                                     kMyPropertyValues};

#define REMOTE_COMMAND_SLOTS(SLOT)                                                                           \
    SLOT(OnRemoteCommandMenuOptions, &RemoteCommandContextManager::OnRemoteCommandMenuOptions)
QVGUI_SLOT_TABLE(kRemoteCommandSlots, REMOTE_COMMAND_SLOTS)
constexpr qvgui::BoundValueName kRemoteCommandValues[] = {
    {"remote_command_text", Text}, {"remote_command_data", Text}, {"remote_command_popup", Text}};
constexpr qvgui::WindowDeclaration kRemoteCommandWindow{RemoteCommandContextManager::kName, kRemoteCommandSlots,
                                                        kRemoteCommandValues};

// Must agree with the keys of kindNames_, where 2 is the bot and 3 the drone.
constexpr int32_t kKindBot = 2;
constexpr int32_t kKindDrone = 3;
constexpr int32_t kLastKindWithMenu = 6;
// Order numbers sent to the server, not the numbers of the menu entries: "follow me" is entry 0 in
// the menu but order 2 here.
constexpr int32_t kOrderLeaveStasis = 1;
constexpr int32_t kOrderFollowMe = 2;
constexpr int32_t kOrderRepair = 3;
constexpr uint32_t kGreyLine = 0xFFC0C0C0;

// The leading decimal number of a row key; 0 when it holds none.
int32_t KeyNumber(const irr::core::stringw& key)
{
    const std::string narrow(key.c_str(), key.c_str() + key.size());
    int32_t value = 0;
    // The result code is ignored on purpose: from_chars leaves value untouched when it finds no
    // number or one that is too large, so 0 remains. "12abc" gives 12, "abc" gives 0.
    std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return value;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Returns the first record with this id, or null. The pointer leads into propertyList, so it must
// not be kept across a change of that list.
const PropertyRecord* FindRecord(int32_t id)
{
    for (const PropertyRecord& record : propertyList)
        if (record.id == id)
            return &record;
    return nullptr;
}

// Null means that the record has no such attribute, which callers can tell from one that is
// present but empty. The pointer belongs to the record.
const std::string* Attribute(const PropertyRecord& record, const std::string& name)
{
    const auto found = record.entries.find(name);
    return found != record.entries.end() ? &found->second.value : nullptr;
}

// A whole decimal number, or none.
std::optional<int32_t> ReadDecimal(const irr::core::stringw& text)
{
    const std::string narrow(text.c_str(), text.c_str() + text.size());
    int32_t value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // Stricter than KeyNumber: the number has to fill the whole text. "3" gives 3, while "", "3x"
    // and a number too large for 32 bits give none.
    if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size())
        return std::nullopt;
    return value;
}

} // namespace

const qvgui::WindowDeclaration& PossessionsWindow::Window()
{
    return kMyPropertyWindow;
}

PossessionsWindow::MyPropertyManager(qvgui::BindingRegistry& registry, MyPropertyHost& host)
    : host_(host), registry_(registry), kit_(registry, kMyPropertyWindow, this)
{
    registry.AddSignal({kName, kTableValue}, &table_);
    // Kinds without an entry appear in the table as "Unknown Type".
    kindNames_ = {{1, L"Space Ship"}, {2, L"Bot"}, {3, L"Drone"}, {4, L"Space Station"}, {5, L"Team Owned Station"}};
}

PossessionsWindow::~MyPropertyManager()
{
    // Without this the timer could still call OnTimerEvent on a destroyed object.
    if (EventTimer* timer = host_.Timer())
        timer->RemoveReceiver(this);
    // The dialogs go first, while the windows still exist, because each dialog's id is read from
    // its window.
    for (const std::unique_ptr<InventoryManager>& window : kept_)
        host_.RemoveRemoteDialog(window->DialogId());
    kept_.clear();
    // The registry holds the address of table_, so the signal must be taken out before the member
    // is destroyed.
    registry_.RemoveSignal({kName, kTableValue}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// --- the report cycle and the table ---------------------------------------------------------------------------

void PossessionsWindow::RequestPropertyList()
{
    if (managers::StationManager* station = managers::StationManager::Find())
        station->RequestStationShips();
    // The old records are cleared and the flag lowered before the request goes out. OnTimerEvent
    // then draws nothing and asks for nothing more until the flag is true again.
    ClearPropertyList();
    PropertyListComplete = false;
    CSMgetpropertylist().Send();
}

qvgui::QVGUITable::RowList PossessionsWindow::BuildRows() const
{
    qvgui::QVGUITable::RowList rows;
    for (const PropertyRecord& record : propertyList)
    {
        // search_ is already in lower case, so only the name has to be lowered. The match may be
        // anywhere in the name: "haw" finds "Old Hawk". Galaxy and status are not searched, and an
        // empty search keeps every record.
        if (!search_.empty() && Lower(WidenBytes(record.name)).find(search_) == std::wstring::npos)
            continue;
        qvgui::QVGUITable::Row row;
        // The row carries the id as decimal text, the form that KeyNumber turns back into an id.
        row.userData = std::to_wstring(record.id).c_str();
        // Cells are added from left to right, so the order of the calls below is the order of the
        // columns: galaxy, kind or status, name.
        auto cell = [&](const std::wstring& text)
        {
            qvgui::QVGUITableCell added;
            added.text = text.c_str();
            added.color = irr::video::SColor(kCellColour);
            row.addCell(added);
        };
        const std::string* galaxy = Attribute(record, "Galaxy");
        // A record without a galaxy still gets an empty cell; leaving it out would shift the other
        // two columns to the left.
        cell(galaxy != nullptr ? WidenBytes(*galaxy) : L"");
        const auto kind = kindNames_.find(record.kind);
        std::wstring status = kind != kindNames_.end() ? kind->second : L"Unknown Type";
        // Only a bot shows its "Status" attribute in place of the kind name. A ship with such an
        // attribute still reads "Space Ship".
        if (const std::string* botStatus = Attribute(record, "Status"); record.kind == kKindBot && botStatus != nullptr)
            status = WidenBytes(*botStatus);
        cell(status);
        cell(WidenBytes(record.name));
        rows.push_back(std::move(row));
    }
    return rows;
}

void PossessionsWindow::BuildPropertyTable()
{
    qvgui::QVGUITable::RowList rows = BuildRows();
    table_.emit(rows);
}

// Blanks only what is displayed. The records, the search text and the selection stay, so a later
// BuildPropertyTable brings the rows back.
void PossessionsWindow::ShowEmpty()
{
    kit_.EmitText("static_info_text", L"");
    qvgui::QVGUITable::RowList rows;
    table_.emit(rows);
}

void PossessionsWindow::SelChangedMyProp(const irr::core::stringw& key)
{
    // Stored before the lookup, even when no record matches, because OnTimerEvent passes this key
    // in again. The details can then appear once the record is in the list.
    selectedKey_ = key;
    selectedId_ = KeyNumber(key);
    const PropertyRecord* record = FindRecord(selectedId_);
    // The previous text stays in place, so the details don't go blank while the list is being
    // filled again.
    if (record == nullptr)
        return;
    std::wstring text = L"Name: " + WidenBytes(record->name) + L"\n";
    for (const auto& [name, entry] : record->entries)
        text += WidenBytes(name) + L": " + WidenBytes(entry.value) + L"\n";
    kit_.EmitText("static_info_text", text.c_str());
}

void PossessionsWindow::PossessionsSearchChanged(const irr::core::stringw& text)
{
    const std::wstring lowered = Lower(text.c_str());
    // Compared after lowering, so a change of case alone, such as "hawk" to "Hawk", doesn't
    // rebuild the table.
    if (lowered == search_)
        return;
    search_ = lowered;
    BuildPropertyTable();
}

void PossessionsWindow::WindowVisible()
{
    // Polling lasts only as long as the window is visible; WindowInvisible takes the same timer id
    // out again.
    if (EventTimer* timer = host_.Timer())
        timer->Set(kTimerId, kPollMs, this);
}

void PossessionsWindow::WindowInvisible()
{
    if (EventTimer* timer = host_.Timer())
        timer->Remove(kTimerId);
}

void PossessionsWindow::OnTimerEvent(int32_t)
{
    // Drawing has to come before the request, which clears the list that the rows are built from.
    // While a reply is incomplete the tick leaves the table alone and sends no second request.
    if (PropertyListComplete)
    {
        BuildPropertyTable();
        RequestPropertyList();
    }
    SelChangedMyProp(selectedKey_);
}

// --- the kept inventory windows -------------------------------------------------------------------------------

void PossessionsWindow::MatchAllInventories()
{
    for (const std::unique_ptr<InventoryManager>& window : kept_)
        window->MatchShipItems();
}

// The pointers are borrowed: kept_ still owns the windows, so callers must neither delete nor
// store them.
std::vector<managers::InventoryManager*> PossessionsWindow::OpenInventoryWindows()
{
    std::vector<managers::InventoryManager*> windows;
    for (const std::unique_ptr<InventoryManager>& window : kept_)
        windows.push_back(window.get());
    return windows;
}

// Only hides the windows. They remain in kept_, where OpenInventory can find one by its ship and
// show it again.
void PossessionsWindow::RefreshAllInventories()
{
    for (const std::unique_ptr<InventoryManager>& window : kept_)
        window->hide.emit();
}

managers::InventoryManager* PossessionsWindow::FindInventoryForShip(int32_t shipId)
{
    // A window left at ship 0 (its ship was sold) shows no ship: it is never taken for the player's.
    if (shipId == 0)
        return nullptr;
    for (const std::unique_ptr<InventoryManager>& window : kept_)
        if (window->Snapshot().shipId == shipId)
            return window.get();
    return nullptr;
}

void PossessionsWindow::AddInventoryWindow(std::unique_ptr<managers::InventoryManager> window)
{
    // Only the client's own windows are kept; another kind of window has no dialog to keep.
    if (auto* own = dynamic_cast<InventoryManager*>(window.get()))
    {
        // Ownership moves from the parameter to kept_; without the release both would delete the
        // window. A window of another type stays with the parameter and is destroyed on return.
        window.release();
        kept_.emplace_back(own);
    }
}

void PossessionsWindow::OpenInventory(int32_t shipId)
{
    // Also stops a double-click whose key held no number, since KeyNumber gives 0 for it.
    if (shipId <= 0)
        return;
    // A new window is numbered after those already kept: with two in kept_ it becomes 3. The
    // number goes unused when a window for the ship exists.
    const int32_t number = static_cast<int32_t>(kept_.size()) + 1;
    auto* window = dynamic_cast<InventoryManager*>(FindInventoryForShip(shipId));
    if (window != nullptr)
        window->RefreshAndShow();
    else if (std::unique_ptr<InventoryManager> created = host_.CreateRemoteWindow(number, shipId))
    {
        // The plain pointer is taken before the move, because created is null afterwards.
        window = created.get();
        kept_.push_back(std::move(created));
        kit_.EmitEvent("dialog_to_top");
    }
    // The contents are requested for a reused window as well as a new one, and even if no window
    // could be made.
    CSMgetashipinventory(shipId).Send();
    if (window == nullptr)
        return;
    window->SetShownShip(shipId);
    // A ship that isn't in the list leaves the window's title as it was.
    if (const PropertyRecord* record = FindRecord(shipId))
        window->SetTitle(record->name);
}

void PossessionsWindow::MypropDoubleClicked(const irr::core::stringw& key)
{
    OpenInventory(KeyNumber(key));
}

void PossessionsWindow::MypropRightClicked(const irr::core::stringw& key)
{
    const PropertyRecord* record = FindRecord(KeyNumber(key));
    auto* menu = LogicManager::Find<RemoteCommandContextManager>(RemoteCommandContextManager::kName);
    // Only the kind is passed on. The command chosen later acts on selectedId_, which
    // SelChangedMyProp sets, and not on the key of this click.
    if (record != nullptr && menu != nullptr)
        menu->ShowRemoteCommandMenu(record->kind);
}

// --- actions on the selected possession -----------------------------------------------------------------------

void PossessionsWindow::RepairSelected()
{
    const auto* ship = dynamic_cast<const Husk*>(FindShip(selectedId_));
    if (ship == nullptr)
        return;
    // Without items there is no price to work out, so the repair order goes out at once and no
    // question is asked.
    if (ship->Items().empty())
    {
        CSMremoteorder(ship->m_id, kOrderRepair).Send();
        return;
    }
    int64_t cost = 0;
    std::vector<int32_t> ids;
    std::wstring firstName;
    for (const std::unique_ptr<Item>& item : ship->Items())
    {
        // Skips items whose guards fail and items with less than one point of durability missing.
        // The last test keeps a maximum of 0 out of the division below.
        if (!item->GuardsIntact() || item->m_maxDurability - item->m_durability < 1 ||
            item->m_maxDurability <= 0)
            continue;
        // The missing share of the durability. With a maximum of 200 and 150 left it is 0.25; at a
        // full price of 1000 and a quantity of 2 the item adds 500. Each item is cut to whole
        // credits before it is added.
        const double ratio = static_cast<double>(item->m_maxDurability - item->m_durability) / item->m_maxDurability;
        cost += static_cast<int64_t>(std::trunc(static_cast<double>(item->m_durabilityInfo) * ratio * item->m_quantity));
        ids.push_back(item->m_itemId);
        if (ids.size() == 1)
            firstName = WidenBytes(item->GetName());
    }
    const bool docked = GetDockedBase() != nullptr;
    // Doubles the finished sum and not the single prices: 500 credits docked become 1000 undocked.
    if (!docked)
        cost *= 2;
    // Nothing damaged: nothing to ask for or send.
    if (ids.empty() || cost == 0)
    {
        // Also reached when items are damaged but every price was cut to 0, as 0.9 credits would
        // be.
        PostEventMessage(L"%s", L"This ship is fully repaired.");
        return;
    }
    // One item is called by its name, several by their number, as in "these 3 items". The same
    // words serve the text and the caption.
    const std::wstring what = ids.size() == 1 ? firstName : L"these " + std::to_wstring(ids.size()) + L" items";
    std::wstring text = L"Repairing " + what + L" will cost " + WidenBytes(FormatThousands(cost)) +
                        L" credits.\nDo you wish to proceed?";
    if (!docked)
        text += L"\nUndocked repair cost twice as much and will paralyze your ship for 10 seconds";
    if (ShowMessageBox({.text = text,
                        .caption = L"Repairing " + what + L" using credits",
                        .buttons = kMessageBoxYes | kMessageBoxNo,
                        .style = 0}) != kMessageBoxAnsweredYes)
        return;
    // The caption and text speak of credits: the repair is paid in credits (parts flag 0).
    CSMrepairitems(-1, ship->m_id, 0, std::move(ids)).Send();
}

void PossessionsWindow::AbandonSelectedDrone()
{
    // The name is only for the question. When the record is missing the text says "drone", and a
    // Yes still sends the selected id.
    const PropertyRecord* record = FindRecord(selectedId_);
    const std::wstring name = record != nullptr ? WidenBytes(record->name) : L"drone";
    if (ShowMessageBox({.text = L"Are you sure you want to abandon " + name + L"?",
                        .caption = L"Abandon Drone?",
                        .buttons = kMessageBoxYes | kMessageBoxNo,
                        .style = 0}) != kMessageBoxAnsweredYes)
        return;
    CSMretargetoption(0, selectedId_, "abandondrone").Send();
}

void PossessionsWindow::ReleaseSlave()
{
    // Goes out at once: unlike abandoning a drone, releasing has no question here.
    CSMreleaseslave(selectedId_).Send();
}

void PossessionsWindow::LeaveStasisSlave()
{
    CSMremoteorder(selectedId_, kOrderLeaveStasis).Send();
}

void PossessionsWindow::FollowMeSlave()
{
    CSMremoteorder(selectedId_, kOrderFollowMe).Send();
}

// --- the remote command menu ----------------------------------------------------------------------------------

const qvgui::WindowDeclaration& RemoteCommandContextManager::Window()
{
    return kRemoteCommandWindow;
}

// Both functions are called later without a test, so neither may be empty: calling an empty
// std::function throws.
RemoteCommandContextManager::RemoteCommandContextManager(qvgui::BindingRegistry& registry,
                                                         std::function<std::wstring(const char*)> strings,
                                                         std::function<void(int32_t&, int32_t&)> cursor)
    : strings_(std::move(strings)), cursor_(std::move(cursor)), kit_(registry, kRemoteCommandWindow, this)
{
}

RemoteCommandContextManager::~RemoteCommandContextManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void RemoteCommandContextManager::ShowRemoteCommandMenu(int32_t kind)
{
    // Kinds up to 6 get a menu: a bot the full one, a drone only the abandon entry and the others
    // only the inventory.
    if (kind > kLastKindWithMenu)
        return;
    // The numbers must match the cases in OnRemoteCommandMenuOptions. Separators carry -1, which
    // has no case there.
    std::vector<std::pair<const char*, int32_t>> entries;
    if (kind == kKindBot)
        entries = {{"id_slave_inventory", 2}, {"__isseparator__", -1}, {"id_slave_followme", 0},
                   {"id_slave_leavestasis", 1}, {"id_slave_repair", 4}, {"__isseparator__", -1},
                   {"id_slave_release", 3}};
    else if (kind == kKindDrone)
        entries = {{"id_drone_abandon", 5}};
    else
        entries = {{"id_slave_inventory", 2}};
    // Two parallel lists joined by bars, where a label and its number share a position. For a bot
    // the data reads "2|-1|0|1|4|-1|3".
    std::wstring texts;
    std::wstring data;
    for (const auto& [key, number] : entries)
    {
        texts += (texts.empty() ? L"" : L"|") + strings_(key);
        data += (data.empty() ? L"" : L"|") + std::to_wstring(number);
    }
    int32_t x = 0;
    int32_t y = 0;
    cursor_(x, y);
    kit_.EmitText("remote_command_text", texts.c_str());
    kit_.EmitText("remote_command_data", data.c_str());
    // Sent last, so that labels and numbers are already in place when the popup gets its position,
    // for example "320|200".
    kit_.EmitText("remote_command_popup", (std::to_wstring(x) + L"|" + std::to_wstring(y)).c_str());
}

void RemoteCommandContextManager::OnRemoteCommandMenuOptions(const irr::core::stringw& data)
{
    auto* window = dynamic_cast<PossessionsWindow*>(managers::MyPropertyManager::Find());
    if (window == nullptr)
        return;
    // Text that isn't a whole number becomes -1 and does nothing, just like a separator.
    switch (ReadDecimal(data).value_or(-1))
    {
    case 0: window->FollowMeSlave(); break;
    case 1: window->LeaveStasisSlave(); break;
    case 2: window->OpenSelectedInventory(); break;
    case 3: window->ReleaseSlave(); break;
    case 4: window->RepairSelected(); break;
    case 5: window->AbandonSelectedDrone(); break;
    default: break;
    }
}
