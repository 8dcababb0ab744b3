/*
 * Keeps copies of both sides' offers and stands between the server messages and the trade window.
 * Incoming state passes through the Set methods into bound values, table rows and highlight
 * colours, while the named slots turn clicks and typed text into client messages. Apart from a
 * cancel, which also resets the window at once, a request leaves the local offers as they are
 * until the server's reply updates them. Selected rows are remembered as item ids, which the
 * withdraw and drag slots read. An offer change and the accept delay are separate calls, so
 * whoever applies a change must also call ScheduleRefresh.
 */
#include "logic/inventory/pvp_trade_manager.h"

#include "core/process_values.h"
#include "core/task_pool.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/item_rows.h"
#include "managers/item_context_manager.h"
#include "net/client_messages/item_messages.h"

#include <IGUIElement.h>

#include <algorithm>
#include <cstdlib>

namespace
{

// Pairs each slot name with its method. SLOT is a parameter, so the table macro that receives this
// list decides what a pair expands to.
#define PVP_TRADE_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(OnPvpTradeCancel, &PvpTradeManager::OnPvpTradeCancel)                                               \
    SLOT(OnPvpTradeAccept, &PvpTradeManager::OnPvpTradeAccept)                                               \
    SLOT(OnPvpAddCredits, &PvpTradeManager::OnPvpAddCredits)                                                 \
    SLOT(OnPvpTradeCreditsChanged, &PvpTradeManager::OnPvpTradeCreditsChanged)                               \
    SLOT(OnPvpTradeMineSelectChanged, &PvpTradeManager::OnPvpTradeMineSelectChanged)                         \
    SLOT(OnPvpTradeMineLDblClk, &PvpTradeManager::OnPvpTradeMineLDblClk)                                     \
    SLOT(OnPvpTradeMineRClk, &PvpTradeManager::OnPvpTradeMineRClk)                                           \
    SLOT(OnPvpTradeItemDragged, &PvpTradeManager::OnPvpTradeItemDragged)                                     \
    SLOT(PVPTradeManagerTableItemMousePausedData, &PvpTradeManager::PVPTradeManagerTableItemMousePausedData) \
    SLOT(PVPTradeManagerTableItemHoveredData, &PvpTradeManager::PVPTradeManagerTableItemHoveredData)         \
    SLOT(PVPTradeManagerHideHoverTooltip, &PvpTradeManager::PVPTradeManagerHideHoverTooltip)
QVGUI_SLOT_TABLE(kTradeSlots, PVP_TRADE_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// EmitText and EmitFlag below use these same names and kinds, so a rename has to be made in both
// places. The two row signals are not listed, because the constructor registers them itself.
constexpr qvgui::BoundValueName kTradeValues[] = {
    {"static_pvptrade_partner_text", Text},   {"static_pvptrade_credits_text", Text},
    {"static_pvptrade_our_credits_text", Text}, {"edit_pvptrade_our_credits_text", Text},
    {"static_pvptrade_hullspace_text", Text}, {"dialog_pvptrade_visible", Flag},
};
constexpr qvgui::WindowDeclaration kTradeWindow{managers::PvpTradeManager::kName, kTradeSlots, kTradeValues};

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kTechLevelColour = 0xFF555555;
constexpr int32_t kElementContextMenu = 103;
constexpr int32_t kElementTable = 119;

// A credits text as a signed 64-bit decimal: grouping commas dropped, leading blanks and a sign allowed,
// reading stops at the first other character, no digits give 0 and a number past the range its nearest end.
int64_t ReadCredits(const irr::core::stringw& text)
{
    // Commas have to go before the conversion, since strtoll would stop at the first one: "1,250"
    // would read as 1 instead of 1250.
    std::string digits = NarrowToLowBytes(std::wstring(text.c_str(), text.size()));
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::strtoll(digits.c_str(), nullptr, 10);
}

// Searches depth first and returns the first match, the element itself included. Null is accepted,
// so the result of Dialog() can be passed in unchecked.
irr::gui::IGUIElement* FindNamed(irr::gui::IGUIElement* element, const char* name)
{
    if (element == nullptr)
        return nullptr;
    // Elements that are not QVGUIElement have no id name to compare, but their children are still
    // searched.
    if (const auto* own = dynamic_cast<const qvgui::QVGUIElement*>(element); own != nullptr && own->getIdName() == name)
        return element;
    const auto& children = element->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (irr::gui::IGUIElement* found = FindNamed(children[i], name))
            return found;
    return nullptr;
}

// Returns a pointer that the offer still owns. It dangles once SetOfferItems drops the item or
// ResetTrade clears the list.
Item* OfferedItem(const std::vector<std::unique_ptr<Item>>& offer, int32_t id)
{
    const auto held = std::find_if(offer.begin(), offer.end(), [id](const auto& item) { return item->m_itemId == id; });
    return held != offer.end() ? held->get() : nullptr;
}

} // namespace

// A dismissed prompt sends nothing, so the credits offered so far stand.
void PvpCreditsSender::OnQuantityEntered(bool confirmed, int64_t value)
{
    if (confirmed)
        CSMtradecredits(value).Send();
}

const qvgui::WindowDeclaration& PvpTradeManager::Window()
{
    return kTradeWindow;
}

PvpTradeManager::PvpTradeManager(qvgui::BindingRegistry& registry, InventoryHost& host)
    : host_(host), registry_(registry), kit_(registry, kTradeWindow, this),
      rowTooltip_(host, {.placeNew = [](FloatingTooltip& tooltip)
                         { PlaceNewRowTooltip(tooltip, nullptr, L"PVPTradeDialog"); },
                         .besideDialog = L"PVPTradeDialog",
                         .placeWhileShown = true,
                         .heldItem = [this](int32_t id) -> const Item*
                         {
                             // Ids are looked up in the own offer first and then in the partner's,
                             // so one tooltip serves the rows of both tables.
                             const Item* own = OfferedItem(mine_, id);
                             return own != nullptr ? own : OfferedItem(yours_, id);
                         }}),
      self_(std::make_shared<PvpTradeManager*>(this))
{
    // The registry is handed the addresses of these members, so the destructor has to take them
    // out again while the signals still exist.
    registry.AddSignal({kName, kMineRows}, &mineRows_);
    registry.AddSignal({kName, kYoursRows}, &yoursRows_);
}

PvpTradeManager::~PvpTradeManager()
{
    registry_.RemoveSignal({kName, kMineRows}, &mineRows_);
    registry_.RemoveSignal({kName, kYoursRows}, &yoursRows_);
    // The logic manager may already be gone when this window is destroyed.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void PvpTradeManager::OnLogicEvent(int32_t code)
{
    if (code == 4)
        ResetTrade();
}

// The dialog is looked up at each use and no pointer to it is kept. The result is null while there
// is no dialog factory or no such dialog.
irr::gui::IGUIElement* PvpTradeManager::Dialog()
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    return dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(kDialog, 1) : nullptr;
}

bool PvpTradeManager::IsTradeWindowShown()
{
    const irr::gui::IGUIElement* dialog = Dialog();
    return dialog != nullptr && dialog->isVisible();
}

// --- what the server sends ------------------------------------------------------------------------------------

void PvpTradeManager::SetTradeVisible(bool visible)
{
    kit_.EmitFlag("dialog_pvptrade_visible", visible);
}

void PvpTradeManager::SetPartnerText(const std::wstring& text)
{
    kit_.EmitText("static_pvptrade_partner_text", text.c_str());
}

void PvpTradeManager::SetOwnCreditsText(const std::wstring& text)
{
    kit_.EmitText("static_pvptrade_our_credits_text", text.c_str());
}

void PvpTradeManager::SetPartnerCreditsText(const std::wstring& text)
{
    kit_.EmitText("static_pvptrade_credits_text", text.c_str());
}

// Merges the server's full list for one side into the held copy. Known items keep their object and
// place and take only the new quantity, new ones are copied to the end, and items absent from the
// list are dropped. With 5 and 9 held, a list of 9 and 12 leaves 9, 12. An empty list empties the
// offer.
void PvpTradeManager::SetOfferItems(const std::map<int32_t, std::unique_ptr<Item>>& items, bool ownSide)
{
    std::vector<std::unique_ptr<Item>>& offer = ownSide ? mine_ : yours_;
    for (const auto& [id, incoming] : items)
    {
        if (Item* held = OfferedItem(offer, id))
            held->m_quantity = incoming->m_quantity;
        else
            offer.push_back(std::make_unique<Item>(*incoming));
    }
    std::erase_if(offer, [&items](const std::unique_ptr<Item>& item) { return items.count(item->m_itemId) == 0; });
    qvgui::QVGUITable::RowList rows = BuildOfferRows(ownSide);
    if (ownSide)
    {
        // The old selection may name items that have just left the offer, so it is dropped before
        // the table gets its new rows.
        selection_.clear();
        mineRows_.emit(rows);
    }
    else
        yoursRows_.emit(rows);
}

void PvpTradeManager::ResetTrade()
{
    SetPartnerText(L"");
    qvgui::QVGUITable::RowList none;
    mineRows_.emit(none);
    yoursRows_.emit(none);
    SetPartnerCreditsText(L"0");
    SetOwnCreditsText(L"0");
    kit_.EmitText("static_pvptrade_hullspace_text", L"");
    SetTradeVisible(false);
    // Set after the window is hidden: OnPvpTradeCreditsChanged sends only while the window is
    // shown, so this reset is not meant to reach the server as a new credits offer.
    kit_.EmitText("edit_pvptrade_our_credits_text", L"0");
    mine_.clear();
    yours_.clear();
    selection_.clear();
    offeredCredits = 0;
    ownConfirmed = false;
    partnerConfirmed = false;
    // A prompt may still be open. Without its sender, the answer no longer matches and is ignored.
    creditsSender_.reset();
    // Has to follow the clearing of both confirm flags, as it reads them to remove the accepted
    // colour from the tables.
    ShowConfirmState();
}

// Recolours from the current flags, so callers set ownConfirmed and partnerConfirmed first. Only
// direct children of the dialog are looked at, unlike the deep search used for the accept button.
void PvpTradeManager::ShowConfirmState()
{
    irr::gui::IGUIElement* dialog = Dialog();
    if (dialog == nullptr)
        return;
    const auto& children = dialog->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        irr::gui::IGUIElement* child = children[i];
        // The cheap type number is compared first, and the cast then confirms that the child
        // really is a table.
        auto* table = static_cast<int32_t>(child->getType()) == kElementTable ? dynamic_cast<qvgui::QVGUITable*>(child)
                                                                                : nullptr;
        if (table == nullptr)
            continue;
        const bool accepted = (table->getIdName() == "PvpTradeMine" && ownConfirmed) ||
                              (table->getIdName() == "PvpTradeYours" && partnerConfirmed);
        if (accepted)
            table->setOverrideBgColor(irr::video::SColor(kAcceptedColour));
        else
            table->clearOverrideBgColor();
    }
}

// --- the accept delay -----------------------------------------------------------------------------------------

void PvpTradeManager::ScheduleRefresh()
{
    // The new time must be stored before the next two calls: the button update reads it to disable
    // the button, and the posted check copies it. At clock 50000 the button stays locked until
    // 52000.
    acceptUnlockAt_ = GameClock + kAcceptDelayMs;
    UpdateAcceptButton();
    PostAcceptCheck();
}

// Posts a main-thread task that posts itself again until the unlock time has passed, so nothing
// blocks while waiting.
void PvpTradeManager::PostAcceptCheck()
{
    GenericTaskManager* tasks = GetGenericTaskManager();
    if (tasks == nullptr)
        return;
    // The task may outlive the window. It holds only a weak reference, which expires together with
    // self_, and then ends without touching the manager.
    const std::weak_ptr<PvpTradeManager*> self = self_;
    const int64_t unlockAt = acceptUnlockAt_;
    tasks->AddMainThreadTask(
        [self, unlockAt]
        {
            const auto alive = self.lock();
            if (alive == nullptr)
                return;
            // A later change may have moved the unlock time since this task was posted. If this
            // one waited for 12000 and the time is now 13000, UpdateAcceptButton checks the
            // current value and keeps the button disabled, and the later change's own check
            // enables it.
            if (GameClock >= unlockAt)
                (*alive)->UpdateAcceptButton();
            else
                (*alive)->PostAcceptCheck();
        });
}

bool PvpTradeManager::AcceptLocked() const
{
    // Zero means that no delay was ever started. The lock ends exactly at the unlock time,
    // matching the >= in PostAcceptCheck; otherwise a check running at that very moment would
    // leave the button disabled for good.
    return acceptUnlockAt_ != 0 && GameClock < acceptUnlockAt_;
}

void PvpTradeManager::UpdateAcceptButton()
{
    if (irr::gui::IGUIElement* button = FindNamed(Dialog(), "PvpTradeAccept"))
        button->setEnabled(!AcceptLocked());
}

// --- the rows -------------------------------------------------------------------------------------------------

qvgui::QVGUITable::RowList PvpTradeManager::BuildOfferRows(bool ownSide) const
{
    qvgui::QVGUITable::RowList rows;
    int32_t position = 0;
    for (const std::unique_ptr<Item>& held : Offer(ownSide))
    {
        const Item& item = *held;
        if (!item.IsCounting())
            continue;
        qvgui::QVGUITable::Row& row = rows.emplace_back();
        row.cells.reserve(5);
        // The row carries its item id as text, so it can be traced back to the item whatever its
        // place in the table.
        row.userData = DecimalText(item.m_itemId);
        AddRowCell(row, kWhite, position++);
        AddRowCell(row, kTechLevelColour).text = TechLevelText(item);
        AddRowCell(row, QualityTierColor(item.m_qualityTier), -1, ItemTypeIcon(item.m_type));
        AddQuantityCell(row, item.m_quantity);
        AddItemNameCell(row, item, false);
    }
    return rows;
}

// --- the player's requests ------------------------------------------------------------------------------------

void PvpTradeManager::OnPvpTradeCancel()
{
    CSMcanceltrade().Send();
    // The window closes at once, without waiting for the server to answer the cancel.
    ResetTrade();
}

void PvpTradeManager::OnPvpTradeAccept()
{
    // Works as a toggle: 1 asks to accept and 0 takes the acceptance back. The flag itself is not
    // changed here.
    CSMconfirmtrade(ownConfirmed ? 0 : 1).Send();
}

void PvpTradeManager::OnPvpAddCredits()
{
    if (!IsTradeWindowShown() || host_.Gui() == nullptr)
        return;
    // One prompt at a time: a new one drops the answer of the last.
    creditsSender_ = std::make_unique<PvpCreditsSender>();
    // Serves only as a mark of which prompt this is. The callback compares it with the current
    // sender and never dereferences it.
    const PvpCreditsSender* sender = creditsSender_.get();
    QuantityPromptRequest request;
    request.question = L"Offer how many credits?";
    request.confirmCaption = L"Offer";
    request.unit = L"credits";
    request.style = -1;
    request.initial = offeredCredits;
    request.minimum = 0;
    request.maximum = PlayerCredits;
    // The sender must exist before this call, because the callback compares against it.
    const bool opened = host_.OpenQuantityPrompt(request,
                                                 [this, sender](bool confirmed, int64_t value)
                                                 {
                                                     if (creditsSender_.get() != sender)
                                                         return;
                                                     creditsSender_->OnQuantityEntered(confirmed, value);
                                                     creditsSender_.reset();
                                                 });
    // Without a prompt no answer will come, so the sender is removed and CreditsPromptOpen reports
    // false.
    if (!opened)
        creditsSender_.reset();
}

void PvpTradeManager::OnPvpTradeCreditsChanged(const irr::core::stringw& text)
{
    if (IsTradeWindowShown())
        CSMtradecredits(ReadCredits(text)).Send();
}

// Replaces the selection with the rows named in a list separated by bars, such as "0|2". Repeated
// rows collapse in the set, and an empty list clears the selection.
void PvpTradeManager::SelectOwnRows(const irr::core::stringw& rows)
{
    selection_.clear();
    for (const irr::core::stringw& piece : qvgui::splitPieces(rows, L'|'))
    {
        if (piece.empty())
            continue;
        const std::wstring text(piece.c_str(), piece.size());
        // Only pieces made up entirely of digits are read as numbers, so "-1" or "x" is skipped
        // and no negative value reaches the unsigned cast.
        if (text.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        const size_t position = static_cast<size_t>(qvgui::readInteger(piece));
        if (position < mine_.size())
            selection_.insert(mine_[position]->m_itemId);
    }
}

// Goes through the offer rather than the selection, because each request needs the item's full
// quantity. Nothing is removed here; the rows change when SetOfferItems brings the new list.
void PvpTradeManager::WithdrawSelected()
{
    for (const std::unique_ptr<Item>& item : mine_)
        if (selection_.count(item->m_itemId) != 0)
            CSMtradeitem(item->m_itemId, item->m_quantity, 1).Send();
}

void PvpTradeManager::OnPvpTradeMineSelectChanged(const irr::core::stringw& rows)
{
    SelectOwnRows(rows);
}

// The selection is taken from the clicked rows first, so the withdrawal acts on them and not on an
// earlier selection.
void PvpTradeManager::OnPvpTradeMineLDblClk(const irr::core::stringw& rows)
{
    SelectOwnRows(rows);
    WithdrawSelected();
}

void PvpTradeManager::OnPvpTradeMineRClk(const irr::core::stringw& rows)
{
    SelectOwnRows(rows);
    WithdrawSelected();
}

// The icon shows the first selected item in offer order, not the lowest id, together with the
// number selected. With 70 and 12 offered in that order and both selected, it shows 70 and a count
// of 2. With nothing selected it passes null and 0.
void PvpTradeManager::OnPvpTradeItemDragged()
{
    managers::ItemContextManager* menu = managers::ItemContextManager::Find();
    if (menu == nullptr)
        return;
    const Item* first = nullptr;
    for (const std::unique_ptr<Item>& item : mine_)
        if (first == nullptr && selection_.count(item->m_itemId) != 0)
            first = item.get();
    menu->SetDragIcon(first, static_cast<int32_t>(selection_.size()));
}

// --- the row tooltip ------------------------------------------------------------------------------------------

void PvpTradeManager::PVPTradeManagerTableItemMousePausedData(const irr::core::stringw& key)
{
    rowTooltip_.OnRowPaused(key, -1);
}

void PvpTradeManager::PVPTradeManagerTableItemHoveredData(const irr::core::stringw& key)
{
    rowTooltip_.OnRowHovered(key, -1);
}
