/*
 * Keeps one floating tooltip in step with the table row under the mouse. A row event enters
 * through OnRowPaused or OnRowHovered and goes through ShowRow to Take, which reuses the held
 * tooltip or has the manager create one. ShowRow then sets the item and, when a dialog is named in
 * the options, replaces the placement list. All of them share tooltip_, which Take fills and
 * Release or Detach empties, so callers must expect it to be null.
 */
#include "logic/inventory/row_tooltip.h"

#include "gui/placement/tooltip_placement.h"
#include "gui/text/wide_text.h"

#include <utility>

namespace
{
using namespace itemtooltip;
constexpr int32_t kGap = 4;
} // namespace

int32_t RowKeyId(const irr::core::stringw& key)
{
    return key.empty() ? -1 : qvgui::readInteger(key);
}

void PlaceNewRowTooltip(FloatingTooltip& tooltip, irr::gui::IGUIElement* nearElement, const wchar_t* dialog)
{
    PlacementList& list = tooltip.Placement();
    list.Clear();
    list.Add(AddClosestEdgeRects(nearElement, AtMouseCursor, kGap));
    list.Add(AddEdgeRects(L"itemsDialog", kGap));
    list.Add(AvoidNotWithin(), 1.0);
    list.Add(AvoidOverlapWith(dialog), 0.01);
    list.Add(AvoidOverlapWith(L"itemTooltipDialog"), 0.01);
    list.Add(PreferCloseTo(dialog), 0.003);
    list.Add(PreferCloseTo(tooltip.Element()), 0.001);
    list.Add(AvoidOverlapWith(L"actionBar"), 0.003);
    list.Add(AvoidOverlapWith(L"spaceChat"), 0.002);
    list.Add(PreferCloseTo(AtMouseCursor), 0.001);
}

RowTooltip::RowTooltip(InventoryHost& host, Options options) : host_(host), options_(std::move(options)) {}

RowTooltip::~RowTooltip()
{
    Release();
}

void RowTooltip::Release()
{
    if (tooltip_ == nullptr)
        return;
    // Without a manager the pointer is only dropped. A second call finds it null and does nothing,
    // so the destructor may follow an explicit release.
    if (ItemTooltips* tooltips = host_.Tooltips())
        tooltips->Release(tooltip_);
    tooltip_ = nullptr;
}

FloatingTooltip* RowTooltip::Detach()
{
    return std::exchange(tooltip_, nullptr);
}

FloatingTooltip* RowTooltip::Take(int32_t itemId, int32_t containerId)
{
    ItemTooltips* tooltips = host_.Tooltips();
    if (tooltips == nullptr)
        return nullptr;
    // This comes before the reuse below, so a tooltip the player has taken over is not pointed at
    // the next row's item. Release leaves the pointer null, which leads straight into the creation
    // branch.
    if (tooltip_ != nullptr && (tooltip_->FocusedSincePlacement() || tooltip_->MovedAway()))
        Release();
    if (tooltip_ == nullptr)
    {
        tooltip_ = tooltips->CreateTooltip(itemId, containerId);
        if (tooltip_ == nullptr)
            return nullptr;
        if (options_.placeNew)
            options_.placeNew(*tooltip_);
        tooltip_->PlaceAtCurrentSize();
        return tooltip_;
    }
    if (itemId >= 0)
        tooltip_->SetItem(itemId);
    if (containerId >= 0)
        tooltip_->SetContainer(containerId);
    // A visible window stays where it is while the mouse moves from row to row, unless the options
    // ask for placing each time.
    if (options_.placeWhileShown || !tooltip_->WindowVisible())
        tooltip_->PlaceAtCurrentSize();
    return tooltip_;
}

bool RowTooltip::ShowRow(const irr::core::stringw& key, int32_t containerId)
{
    const int32_t id = RowKeyId(key);
    FloatingTooltip* tooltip = Take(id, containerId);
    if (tooltip == nullptr)
        return false;
    // Take skips SetItem for a negative id, so a reused tooltip still has its former item here and
    // must be hidden. The false result keeps both callers from showing it again.
    if (id < 0)
    {
        tooltip->SetKeptOpen(false);
        tooltip->Hide();
        return false;
    }
    tooltip->SetItem(id);
    if (const Item* held = options_.heldItem ? options_.heldItem(id) : nullptr)
        tooltip->SetItemCopy(*held);
    if (options_.besideDialog != nullptr)
    {
        PlacementList& list = tooltip->Placement();
        list.Clear();
        list.Add(AvoidNotWithin(), 5.0);
        list.Add(AddEdgeRectsRight(options_.besideDialog, 1, kGap), 4.0);
        list.Add(AddEdgeRectsLeft(options_.besideDialog, 1, kGap), 3.0);
        list.Add(AvoidOverlapWith(L"shipInventoryDialog"), 0.01);
    }
    return true;
}

void RowTooltip::OnRowPaused(const irr::core::stringw& key, int32_t containerId)
{
    if (!host_.ContextMenuFocused() && ShowRow(key, containerId))
        tooltip_->Show(1);
}

void RowTooltip::OnRowHovered(const irr::core::stringw& key, int32_t containerId)
{
    // The order of the tests matters: tooltip_ may be read only after ShowRow has returned true,
    // which proves that it is set.
    if (!host_.ContextMenuFocused() && ShowRow(key, containerId) && tooltip_->WindowVisible())
        tooltip_->Show(0);
}
