/*
 * Edits the order list of one slave ship, from the list the server sends to the message that
 * returns it. ShowOrders fills orders_, the window's slots and the jump map's route change it, and
 * RebuildOrderList turns it into table rows. selectedOrder_ comes from the table and decides where
 * the next order goes; it is emitted after a rebuild, because it is sent as a row number. Buy,
 * sell and dock take a second step: a target list opens, and ListSelectOk turns the picked
 * position into an id.
 */
#include "logic/ship/slave_order_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "net/client_messages/flight_messages.h"
#include "services/message_box.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace
{

// QVGUI_SLOT_TABLE expands this list into kSlaveOrderSlots, which reaches the kit through
// kSlaveOrderWindow. A new slot needs an entry here besides its method.
#define SLAVE_ORDER_MANAGER_SLOTS(SLOT)                                                                      \
    SLOT(OrderBuy, &SlaveOrderManager::OrderBuy)                                                           \
    SLOT(OrderSell, &SlaveOrderManager::OrderSell)                                                         \
    SLOT(OrderDock, &SlaveOrderManager::OrderDock)                                                         \
    SLOT(OrderJump, &SlaveOrderManager::OrderJump)                                                         \
    SLOT(Deactivate, &SlaveOrderManager::Deactivate)                                                       \
    SLOT(ListSelectData, &SlaveOrderManager::ListSelectData)                                               \
    SLOT(ListSelectOkData, &SlaveOrderManager::ListSelectOkData)                                           \
    SLOT(ListSelectOk, &SlaveOrderManager::ListSelectOk)                                                   \
    SLOT(OrderSelected, &SlaveOrderManager::OrderSelected)                                                 \
    SLOT(OrderSelectedFinal, &SlaveOrderManager::OrderSelectedFinal)                                       \
    SLOT(MoveOrderUp, &SlaveOrderManager::MoveOrderUp)                                                     \
    SLOT(MoveOrderDown, &SlaveOrderManager::MoveOrderDown)                                                 \
    SLOT(Delete, &SlaveOrderManager::Delete)                                                               \
    SLOT(DeleteAll, &SlaveOrderManager::DeleteAll)                                                         \
    SLOT(CopyLastOrders, &SlaveOrderManager::CopyLastOrders)                                               \
    SLOT(OnOK, &SlaveOrderManager::OnOK)                                                                   \
    SLOT(BuyOrderListSearchChanged, &SlaveOrderManager::BuyOrderListSearchChanged)                         \
    SLOT(SellOrderListSearchChanged, &SlaveOrderManager::SellOrderListSearchChanged)                       \
    SLOT(DockOrderListSearchChanged, &SlaveOrderManager::DockOrderListSearchChanged)
QVGUI_SLOT_TABLE(kSlaveOrderSlots, SLAVE_ORDER_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The Emit calls below repeat these names as plain strings, so a renamed value must change in both
// places. The table's rows are not here: they travel through rows_, a signal of their own.
constexpr qvgui::BoundValueName kSlaveOrderValues[] = {
    {"dialog_slaveorder_visible", Flag},
    {"dialog_buylistselect_visible", Flag},
    {"dialog_selllistselect_visible", Flag},
    {"dialog_docklistselect_visible", Flag},
    {"static_maxorders_text", Text},
    {"static_orderlistselect_text", Text},
    {"list_orderlistselect_text", Text},
    {"list_orders_select", Text},
    // Registered for the layout; the manager never emits them.
    {"list_orderlistselect_data", Text},
    {"buy_search_text", Text},
    {"sell_search_text", Text},
    {"dock_search_text", Text},
};

constexpr qvgui::WindowDeclaration kSlaveOrderWindow{SlaveOrderManager::kName, kSlaveOrderSlots,
                                                     kSlaveOrderValues};

constexpr uint32_t kOrderColour = 0xFFFFFFFF;
// The table reads an empty index as its first row: no selection is -1.
constexpr const wchar_t* kNoRow = L"-1";
// Opaque red, with alpha in the top byte.
constexpr uint32_t kBrokenJumpColour = 0xFFFF0000;

// Leading blanks, an optional sign, digits; 0 without digits.
int32_t Number(const irr::core::stringw& data)
{
    return static_cast<int32_t>(std::wcstol(data.c_str(), nullptr, 10));
}

// The kind is a raw byte of the order, so a value outside the five constants still gets a text.
const char* KindName(uint8_t kind)
{
    switch (kind)
    {
    case SlaveOrderManager::kBuy:
        return "Buy";
    case SlaveOrderManager::kSell:
        return "Sell";
    case SlaveOrderManager::kDock:
        return "Dock";
    case SlaveOrderManager::kJump:
        return "Jump";
    case SlaveOrderManager::kDeactivate:
        return "Deactivate";
    default:
        return "Unknown";
    }
}

// The user data carries the order's index, or a negative number for a broken-jump row;
// ValidSelection decodes it once the row is selected.
qvgui::QVGUITable::Row Row(int32_t data, const std::wstring& text, uint32_t colour)
{
    qvgui::QVGUITable::Row row(1);
    row.userData = std::to_wstring(data).c_str();
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(colour);
    row.addCell(cell);
    return row;
}

managers::SlaveOrder Jump(int32_t galaxy)
{
    return {SlaveOrderManager::kJump, galaxy, 0};
}

} // namespace

const qvgui::WindowDeclaration& SlaveOrderManager::Window()
{
    return kSlaveOrderWindow;
}

// The registry is given the address of rows_, so the signal must be removed again before this
// object goes.
SlaveOrderManager::SlaveOrderManager(qvgui::BindingRegistry& registry, SlaveOrderHost& host)
    : registry_(registry), host_(host), kit_(registry, kSlaveOrderWindow, this)
{
    registry.AddSignal({kName, std::string(kRowsValue)}, &rows_);
}

SlaveOrderManager::~SlaveOrderManager()
{
    registry_.RemoveSignal({kName, std::string(kRowsValue)}, &rows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void SlaveOrderManager::SetOrderWindowVisible(bool visible)
{
    kit_.EmitFlag("dialog_slaveorder_visible", visible);
}

// Replaces the ship, the limit and the orders with those of the list. Goods names are merged
// instead: names from earlier lists stay, and a newer name for the same id wins.
void SlaveOrderManager::ShowOrders(const managers::SlaveOrderList& list)
{
    shipId_ = list.valueA;
    // The limit travels as a signed 16-bit field; it is a count.
    maxOrders_ = static_cast<uint16_t>(list.valueB);
    for (const auto& [id, name] : list.namedEntries)
        goodsNames_[id] = name;
    orders_ = list.orders;
    // Needs orders_, maxOrders_ and goodsNames_ already in place, as the rows and the "count /
    // limit" text are built from them.
    RebuildOrderList();
    ShowJumpSegments();
    UpdateJumpMap();
}

std::optional<size_t> SlaveOrderManager::ValidSelection() const
{
    if (selectedOrder_ == -1)
        return std::nullopt;
    // Undoes the negative data of a broken-jump row: -3, the row before order 3, gives 2, so an
    // insertion after index 2 lands exactly between the two jumps. The row that ends a list of 5
    // orders carries -5 and gives 4, the last order. The 64-bit negation cannot overflow, even for
    // the smallest 32-bit number.
    const int64_t index = selectedOrder_ >= 0 ? selectedOrder_ : -static_cast<int64_t>(selectedOrder_) - 1;
    if (index >= static_cast<int64_t>(orders_.size()))
        return std::nullopt;
    return static_cast<size_t>(index);
}

// Takes the name from the goods sent with the order lists or from the host's universe data. A
// target without a name still gives a readable row, such as "Buy *unknown good*".
std::string SlaveOrderManager::DescribeOrder(const managers::SlaveOrder& order)
{
    std::string text = KindName(order.kind);
    switch (order.kind)
    {
    case kBuy:
    case kSell:
    {
        const auto name = goodsNames_.find(order.target);
        text += name != goodsNames_.end() ? " " + name->second : " *unknown good*";
        break;
    }
    case kDock:
    {
        const std::optional<std::string> base = host_.BaseName(order.target);
        text += base ? " " + *base : " *unknown base*";
        break;
    }
    case kJump:
    {
        const SlaveOrderHost::Galaxy galaxy = host_.GetGalaxy(order.target);
        // A record with id 0 means the galaxy is unknown. Without the second test an order with
        // target 0 would match that empty record and show a blank name.
        text += galaxy.id == order.target && galaxy.id != 0 ? " to " + galaxy.name : " to *unknown galaxy*";
        break;
    }
    default:
        break;
    }
    return text;
}

// Builds the rows anew from orders_ in one pass and notes the row of each order. The extra red
// rows push later orders down: with two unlinked jumps the rows are jump, "Broken Jump", jump, so
// order 1 sits in row 2. Selections emitted before this call would use the old numbering.
void SlaveOrderManager::RebuildOrderList()
{
    rowOfOrder_.clear();
    qvgui::QVGUITable::RowList rows;
    // Here 0 means that no jump has been seen yet; first and last keep the ends of the loop,
    // previous the jump before the current one.
    int32_t previous = 0;
    int32_t first = 0;
    int32_t last = 0;
    const auto count = static_cast<int32_t>(orders_.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const managers::SlaveOrder& order = orders_[i];
        if (order.kind == kJump)
        {
            const int32_t target = order.target;
            if (first == 0 && target != 0)
                first = target;
            if (target != 0)
                last = target;
            if (previous != 0)
            {
                const SlaveOrderHost::Galaxy from = host_.GetGalaxy(previous);
                // A jump to the same galaxy counts as linked. An unknown starting galaxy has no
                // links to check, so the jump out of it is marked broken.
                const bool sound = from.id != 0 && (target == previous || from.links.count(target) != 0);
                // The index is at least 1 here, because an earlier order has already set previous;
                // the data is therefore negative and cannot be taken for order 0.
                if (!sound)
                    rows.push_back(Row(-i, L"Broken Jump", kBrokenJumpColour));
            }
            previous = target;
        }
        rows.push_back(Row(i, WidenBytes(DescribeOrder(order)), kOrderColour));
        // Taken after the push, so a red row put before this order is counted.
        rowOfOrder_[i] = static_cast<int32_t>(rows.size()) - 1;
    }
    // The orders repeat, so the last jump must link back to the first. A single jump, or a list
    // that ends where it began, needs no such link.
    if (last != 0 && last != first)
    {
        const SlaveOrderHost::Galaxy end = host_.GetGalaxy(last);
        if (end.id == 0 || end.links.count(first) == 0)
            rows.push_back(Row(-count, L"Broken Jump (No Loop)", kBrokenJumpColour));
    }
    rows_.emit(rows);
    kit_.EmitText("static_maxorders_text",
                  (std::to_wstring(count) + L" / " + std::to_wstring(maxOrders_) + L" Orders").c_str());
}

// Translates the order index into its table row. An index without a row of its own, such as -1 or
// the negative data of a broken-jump row, clears the table's selection.
void SlaveOrderManager::EmitSelection()
{
    const auto row = rowOfOrder_.find(selectedOrder_);
    kit_.EmitText("list_orders_select", row != rowOfOrder_.end() ? std::to_wstring(row->second).c_str() : kNoRow);
}

// True while one more order fits: with a limit of 5, four orders pass and five bring up the
// message. Before the first ShowOrders the limit is 0, so nothing can be added.
bool SlaveOrderManager::CheckOrderLimit()
{
    if (orders_.size() < maxOrders_)
        return true;
    ShowMessageBox({.text = L"You've already reached your maximum order length at your current skill level in "
                            L"Programming."});
    return false;
}

// Writes the matching names as one text, each closed by "|", and keeps their ids in the same order
// in targetIds_. With 3 "Ore" and 8 "Fuel" and the search "FU", the text is "Fuel|" and position 0
// stands for id 8. The search must already be in upper case, since only the names are converted
// here.
void SlaveOrderManager::EmitTargetList(const std::vector<std::pair<int32_t, std::string>>& entries,
                                       const std::wstring& search)
{
    targetIds_.clear();
    std::wstring text;
    for (const auto& [id, name] : entries)
    {
        const std::wstring wide = WidenBytes(name);
        if (!search.empty() && UpperWide(wide).find(search) == std::wstring::npos)
            continue;
        text += wide + L"|";
        targetIds_.push_back(id);
    }
    // An earlier pick was a position in the previous list and could name another entry in this
    // one.
    selectedTarget_ = -1;
    kit_.EmitText("list_orderlistselect_text", text.c_str());
}

// Opens the list for buying or selling; goods appear in the order of their ids, as the map holds
// them. pickKind_ tells ListSelectOk later which kind of order to make.
void SlaveOrderManager::ShowGoodsList(uint8_t kind)
{
    const std::vector<std::pair<int32_t, std::string>> entries(goodsNames_.begin(), goodsNames_.end());
    EmitTargetList(entries, goodsSearch_);
    kit_.EmitText("static_orderlistselect_text", kind == kBuy ? L"Buy" : L"Sell");
    kit_.EmitFlag(kind == kBuy ? "dialog_buylistselect_visible" : "dialog_selllistselect_visible", true);
    pickKind_ = kind;
}

// Finds the galaxy the ship will be in when it reaches the new order: the target of the last jump
// up to and including the selected order, or of the whole list without a selection. Without such a
// jump it is the player's galaxy. For jump 5, buy, jump 9 with the buy selected, the answer is 5.
// An unknown galaxy gives an empty record, and so an empty dock list.
SlaveOrderHost::Galaxy SlaveOrderManager::GalaxyAtInsertionPoint()
{
    int32_t galaxy = host_.CurrentGalaxy().id;
    const std::optional<size_t> selection = ValidSelection();
    if (!orders_.empty())
    {
        const size_t end = selection ? *selection : orders_.size() - 1;
        for (size_t i = 0; i <= end; ++i)
            if (orders_[i].kind == kJump)
                galaxy = orders_[i].target;
    }
    SlaveOrderHost::Galaxy record = host_.GetGalaxy(galaxy);
    if (record.id == 0)
        return {};
    return record;
}

void SlaveOrderManager::ShowDockList()
{
    const SlaveOrderHost::Galaxy galaxy = GalaxyAtInsertionPoint();
    std::vector<std::pair<int32_t, std::string>> entries;
    for (const auto& [id, name] : galaxy.bases)
    {
        std::string cleaned = name;
        // "|" ends an entry in the emitted text; left in a name it would split the base in two and
        // shift the positions that targetIds_ relies on.
        entries.emplace_back(id, ReplaceAll("|", "l", cleaned));
    }
    // Sorted by the cleaned names, the ones shown; bases of the same name stay in id order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    EmitTargetList(entries, dockSearch_);
    kit_.EmitText("static_orderlistselect_text", (L"Dock in galaxy " + WidenBytes(galaxy.name)).c_str());
    kit_.EmitFlag("dialog_docklistselect_visible", true);
    pickKind_ = kDock;
}

void SlaveOrderManager::OrderBuy()
{
    if (CheckOrderLimit())
        ShowGoodsList(kBuy);
}

void SlaveOrderManager::OrderSell()
{
    if (CheckOrderLimit())
        ShowGoodsList(kSell);
}

void SlaveOrderManager::OrderDock()
{
    if (CheckOrderLimit())
        ShowDockList();
}

// Adds no order itself: it opens the map, and the picked route comes in through AddJumpPath.
void SlaveOrderManager::OrderJump()
{
    if (!CheckOrderLimit())
        return;
    if (host_.JumpMapDialogBuilt())
    {
        host_.SetJumpMapDialogVisible(true);
        UpdateJumpMap();
    }
}

// Puts the order right after the selected one, or at the end without a selection, and selects it,
// so that orders added one after another keep their sequence. The caller checks the limit first
// and emits the selection afterwards.
void SlaveOrderManager::InsertOrder(const managers::SlaveOrder& order)
{
    const std::optional<size_t> after = ValidSelection();
    size_t at = orders_.size();
    if (after)
        at = *after + 1;
    orders_.insert(orders_.begin() + static_cast<std::ptrdiff_t>(at), order);
    RebuildOrderList();
    selectedOrder_ = static_cast<int32_t>(at);
}

void SlaveOrderManager::Deactivate()
{
    if (!CheckOrderLimit())
        return;
    // This order has no target; both figures stay 0.
    InsertOrder({kDeactivate, 0, 0});
    EmitSelection();
}

void SlaveOrderManager::ListSelectData(const irr::core::stringw& data)
{
    selectedTarget_ = Number(data);
}

// Picks and confirms in one step.
void SlaveOrderManager::ListSelectOkData(const irr::core::stringw& data)
{
    selectedTarget_ = Number(data);
    ListSelectOk();
}

// Turns the picked position into an order of the kind whose list was opened last.
void SlaveOrderManager::ListSelectOk()
{
    if (selectedTarget_ == -1 || pickKind_ == kNoPick)
        return;
    // An entry the list does not hold (a goods name with "|" splits into more entries) picks nothing.
    if (selectedTarget_ < 0 || static_cast<size_t>(selectedTarget_) >= targetIds_.size())
        return;
    // The limit holds here too: the list may have grown while the target dialog was open.
    if (!CheckOrderLimit())
        return;
    const managers::SlaveOrder order{pickKind_, targetIds_[static_cast<size_t>(selectedTarget_)], 0};
    // Cleared after the order has taken the kind, so a second OK adds nothing until a target list
    // is opened again.
    pickKind_ = kNoPick;
    InsertOrder(order);
    kit_.EmitFlag("dialog_buylistselect_visible", false);
    kit_.EmitFlag("dialog_selllistselect_visible", false);
    kit_.EmitFlag("dialog_docklistselect_visible", false);
    EmitSelection();
}

// The number is an order's index or the negative data of a broken-jump row. The jump map follows
// it, as its routes start from the selected place.
void SlaveOrderManager::OrderSelected(const irr::core::stringw& data)
{
    selectedOrder_ = Number(data);
    UpdateJumpMap();
}

void SlaveOrderManager::OrderSelectedFinal(const irr::core::stringw&)
{
}

// Swaps the order with the one above it and keeps it selected. The first order cannot move, and
// neither can a broken-jump row, whose number is negative.
void SlaveOrderManager::MoveOrderUp()
{
    const int32_t s = selectedOrder_;
    if (s <= 0 || s >= static_cast<int32_t>(orders_.size()))
        return;
    std::swap(orders_[s - 1], orders_[s]);
    RebuildOrderList();
    selectedOrder_ = s - 1;
    EmitSelection();
}

void SlaveOrderManager::MoveOrderDown()
{
    const int32_t s = selectedOrder_;
    // The size is made signed before the subtraction: for an empty list the bound is -1, where an
    // unsigned size would wrap round to a huge number.
    if (s < 0 || s >= static_cast<int32_t>(orders_.size()) - 1)
        return;
    std::swap(orders_[s], orders_[s + 1]);
    RebuildOrderList();
    selectedOrder_ = s + 1;
    EmitSelection();
}

// Needs a real order: on a broken-jump row, with its negative number, nothing is deleted.
void SlaveOrderManager::Delete()
{
    const int32_t s = selectedOrder_;
    if (s < 0 || s >= static_cast<int32_t>(orders_.size()))
        return;
    orders_.erase(orders_.begin() + s);
    RebuildOrderList();
    // The order above becomes the selection; after deleting the first order this is -1, no
    // selection.
    selectedOrder_ = s - 1;
    if (s == 0)
        kit_.EmitText("list_orders_select", kNoRow);
    else
        EmitSelection();
    ShowJumpSegments();
    UpdateJumpMap();
}

void SlaveOrderManager::DeleteAll()
{
    if (ShowMessageBox({.caption = L"Really delete all orders?", .buttons = kMessageBoxYes | kMessageBoxNo}) !=
        kMessageBoxAnsweredYes)
        return;
    orders_.clear();
    RebuildOrderList();
    selectedOrder_ = -1;
    kit_.EmitText("list_orders_select", kNoRow);
    ShowJumpSegments();
    UpdateJumpMap();
}

void SlaveOrderManager::CopyLastOrders()
{
    // The limit comes with each ship's list, so orders confirmed for one ship may be too many for
    // another.
    if (lastOrders_.size() > maxOrders_)
    {
        ShowMessageBox({.text = L"The last order list is too long for your current skill in programming."});
        return;
    }
    if (ShowMessageBox({.text = L"This will override current orders. Continue?",
                        .buttons = kMessageBoxYes | kMessageBoxNo}) != kMessageBoxAnsweredYes)
        return;
    orders_ = lastOrders_;
    RebuildOrderList();
    selectedOrder_ = -1;
    kit_.EmitText("list_orders_select", kNoRow);
    ShowJumpSegments();
    UpdateJumpMap();
}

void SlaveOrderManager::OnOK()
{
    // Kept for CopyLastOrders, which can put this list on the next ship that is opened.
    lastOrders_ = orders_;
    std::vector<SlaveOrderEntry> entries;
    for (const managers::SlaveOrder& order : orders_)
        entries.push_back({order.kind, order.target, order.extra});
    CSMorders(shipId_, std::move(entries)).Send();
    CloseOrderWindow();
}

void SlaveOrderManager::CloseOrderWindow()
{
    SetOrderWindowVisible(false);
    // The map is a dialog of its own and would stay open after the order window has gone.
    if (host_.JumpMapDialogBuilt())
        host_.SetJumpMapDialogVisible(false);
}

// Refills the list on a changed search text. The text is compared in upper case, so a change of
// case alone neither refills the list nor loses the pick. Buying and selling share goodsSearch_,
// so a text entered for one also filters the other.
void SlaveOrderManager::BuyOrderListSearchChanged(const irr::core::stringw& text)
{
    const std::wstring search = UpperWide(text.c_str());
    if (search == goodsSearch_)
        return;
    goodsSearch_ = search;
    ShowGoodsList(kBuy);
}

void SlaveOrderManager::SellOrderListSearchChanged(const irr::core::stringw& text)
{
    const std::wstring search = UpperWide(text.c_str());
    if (search == goodsSearch_)
        return;
    goodsSearch_ = search;
    ShowGoodsList(kSell);
}

void SlaveOrderManager::DockOrderListSearchChanged(const irr::core::stringw& text)
{
    const std::wstring search = UpperWide(text.c_str());
    if (search == dockSearch_)
        return;
    dockSearch_ = search;
    ShowDockList();
}

// Pairs each jump's target with the next one for the lines on the map: jumps 1, 4, 4, 7 give (1,
// 4) and (4, 7). Pairs that start in an unknown galaxy are left out; unlinked ones are not.
std::vector<std::pair<int32_t, int32_t>> SlaveOrderManager::JumpSegments()
{
    std::vector<std::pair<int32_t, int32_t>> segments;
    int32_t from = 0;
    for (const managers::SlaveOrder& order : orders_)
    {
        if (order.kind != kJump)
            continue;
        if (from != 0 && host_.GetGalaxy(from).id != 0 && from != order.target)
            segments.emplace_back(from, order.target);
        from = order.target;
    }
    return segments;
}

void SlaveOrderManager::ShowJumpSegments()
{
    if (host_.HasJumpMap())
        host_.SetJumpMapSegments(JumpSegments());
}

// Sets the lines and the origin, the galaxy from which the next route is planned. The origin is
// the target of the nearest jump at or before the selection whose galaxy is known, otherwise the
// player's galaxy.
void SlaveOrderManager::UpdateJumpMap()
{
    if (!host_.HasJumpMap())
        return;
    SlaveOrderHost::Galaxy origin = host_.CurrentGalaxy();
    if (const std::optional<size_t> selection = ValidSelection())
        for (size_t i = *selection + 1; i-- > 0;)
        {
            if (orders_[i].kind != kJump)
                continue;
            const SlaveOrderHost::Galaxy galaxy = host_.GetGalaxy(orders_[i].target);
            if (galaxy.id != 0)
            {
                origin.id = galaxy.id;
                origin.name = galaxy.name;
                break;
            }
        }
    host_.SetJumpMapSegments(JumpSegments());
    host_.SetJumpMapOrigin(origin.id, origin.name);
}

// Adds the route's jumps after the selection, or at the end without one, and leaves out an end
// that the neighbouring jumps already cover. With jump 1, buy, jump 4, the buy selected and the
// route 1, 2, 3, 4, just 2 and 3 go in, between the buy and jump 4.
void SlaveOrderManager::AddJumpPath(const std::vector<int32_t>& route)
{
    // The route's jumps fill the list up to its limit and no further.
    auto room = [this] { return orders_.size() < maxOrders_; };
    // Remembered so that a route with several jumps too many brings up one message, after the
    // window is up to date.
    bool refused = false;
    auto insertAt = [&](size_t at, int32_t galaxy)
    {
        if (!room())
        {
            refused = true;
            return false;
        }
        orders_.insert(orders_.begin() + static_cast<std::ptrdiff_t>(at), Jump(galaxy));
        return true;
    };
    if (const std::optional<size_t> selection = ValidSelection())
    {
        // Turns the negative number of a broken-jump row into a real index, since the steps below
        // count on from it.
        selectedOrder_ = static_cast<int32_t>(*selection);
        if (!route.empty())
        {
            std::optional<int32_t> latest;
            for (size_t i = *selection + 1; i-- > 0;)
                if (orders_[i].kind == kJump)
                {
                    latest = orders_[i].target;
                    break;
                }
            // The route's start is needed only if the ship is not already there, judged by the
            // nearest jump at or before the selection.
            if ((!latest || *latest != route.front()) && insertAt(*selection + 1, route.front()))
                selectedOrder_ = static_cast<int32_t>(*selection) + 1;
            // Stops short of the last galaxy, which is handled apart below. The selection moves on
            // with each inserted jump, which keeps the route in order.
            for (size_t k = 1; k + 1 < route.size(); ++k)
                if (insertAt(static_cast<size_t>(selectedOrder_) + 1, route[k]))
                    ++selectedOrder_;
            if (route.size() >= 2)
            {
                std::optional<int32_t> next;
                for (size_t i = static_cast<size_t>(selectedOrder_) + 1; i < orders_.size(); ++i)
                    if (orders_[i].kind == kJump)
                    {
                        next = orders_[i].target;
                        break;
                    }
                // If the next jump in the list already leads to the route's end, a second one
                // would be a duplicate.
                if ((!next || *next != route.back()) &&
                    insertAt(static_cast<size_t>(selectedOrder_) + 1, route.back()))
                    ++selectedOrder_;
            }
        }
    }
    else
    {
        if (!route.empty())
        {
            std::optional<int32_t> lastJump;
            for (size_t i = orders_.size(); i-- > 0;)
                if (orders_[i].kind == kJump)
                {
                    lastJump = orders_[i].target;
                    break;
                }
            if (!lastJump || *lastJump != route.front())
                insertAt(orders_.size(), route.front());
            for (size_t k = 1; k < route.size(); ++k)
                insertAt(orders_.size(), route[k]);
        }
        // The last order becomes the selection, or -1 if the list is still empty.
        selectedOrder_ = static_cast<int32_t>(orders_.size()) - 1;
    }
    RebuildOrderList();
    EmitSelection();
    if (host_.JumpMapDialogBuilt())
        host_.SetJumpMapDialogVisible(false);
    if (host_.HasJumpMap())
    {
        host_.HideJumpMapTooltip();
        ShowJumpSegments();
    }
    if (refused)
        ShowMessageBox({.text = L"You've already reached your maximum order length at your current skill level in "
                                L"Programming."});
}
