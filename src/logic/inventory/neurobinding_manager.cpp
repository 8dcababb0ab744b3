/*
 * Drives two linked windows for rolling item mods: one lists the ship's items and the mods of the
 * chosen one, the other compares the three results of a roll. RollMod sends the request, and when
 * the choices arrive OnMessage hands them to the options window and shows it. That window
 * describes each roll against the real item and builds a preview item for the hovered roll, which
 * the second tooltip shows next to the first. PickRoll then sends the chosen index. The index 0,
 * 1, 2 means existing, first and second roll in the value names, the choices and the pick message
 * alike, so that order must stay the same everywhere.
 */
#include "logic/inventory/neurobinding_manager.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/placement/tooltip_placement.h"
#include "gui/toolkit/qvgui_factory.h"
#include "messages/items/item_messages.h"
#include "messages/mods/mod_messages.h"
#include "model/items/dummy_items.h"
#include "model/objects/husk.h"
#include "net/client_messages/item_messages.h"

#include <IGUIElement.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace
{

using namespace itemtooltip;

#define NEUROBINDING_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(RefreshNeurobinding, &NeurobindingManager::RefreshNeurobinding)                                     \
    SLOT(CleanNeurobinding, &NeurobindingManager::CleanNeurobinding)                                         \
    SLOT(SetSelectedItemData, &NeurobindingManager::SetSelectedItemData)                                     \
    SLOT(RollMod, &NeurobindingManager::RollMod)
QVGUI_SLOT_TABLE(kNeurobindingSlots, NEUROBINDING_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kNeurobindingValues[] = {
    {"comboNeuroWorkshopItemText", Text},
    {"comboNeuroWorkshopItemData", Text},
    {"comboSetSelected", Text},
    // Registered for the layout; the window never emits it.
    {"introTextSignal", Text},
};
constexpr qvgui::WindowDeclaration kNeurobindingWindow{NeurobindingManager::kName, kNeurobindingSlots,
                                                       kNeurobindingValues};

#define NEUROBINDING_OPTIONS_SLOTS(SLOT)                                                                     \
    SLOT(RefreshOptions, &NeurobindingOptionsManager::RefreshOptions)                                        \
    SLOT(ClearOptions, &NeurobindingOptionsManager::ClearOptions)                                            \
    SLOT(hoverExistingMod, &NeurobindingOptionsManager::hoverExistingMod)                                    \
    SLOT(hoverFirstMod, &NeurobindingOptionsManager::hoverFirstMod)                                          \
    SLOT(hoverSecondMod, &NeurobindingOptionsManager::hoverSecondMod)                                        \
    SLOT(SelectExistingMod, &NeurobindingOptionsManager::SelectExistingMod)                                  \
    SLOT(SelectFirstMod, &NeurobindingOptionsManager::SelectFirstMod)                                        \
    SLOT(SelectSecondMod, &NeurobindingOptionsManager::SelectSecondMod)                                      \
    SLOT(onHideNBO, &NeurobindingOptionsManager::onHideNBO)
QVGUI_SLOT_TABLE(kOptionsSlots, NEUROBINDING_OPTIONS_SLOTS)

constexpr qvgui::BoundValueName kOptionsValues[] = {
    {"setItemName", Text},
    {"setExistingModName", Text},
    {"setFirstModName", Text},
    {"setSecondModName", Text},
    {"setExistingModDesc", Text},
    {"setFirstModDesc", Text},
    {"setSecondModDesc", Text},
    {"setExistingModBgCol", Text},
    {"setFirstModBgCol", Text},
    {"setSecondModBgCol", Text},
    // Registered for the layout; the window never emits it.
    {"setModalVisible", Flag},
};
constexpr qvgui::WindowDeclaration kOptionsWindow{NeurobindingOptionsManager::kName, kOptionsSlots, kOptionsValues};

// Per roll: its name line, change list and panel colour values.
struct RollValues
{
    const char* name;
    const char* desc;
    const char* background;
};
// Indexed by roll number, like choices_.choices and previews_; reordering the entries would put
// texts and highlights on the wrong panel.
constexpr RollValues kRollValues[] = {
    {"setExistingModName", "setExistingModDesc", "setExistingModBgCol"},
    {"setFirstModName", "setFirstModDesc", "setFirstModBgCol"},
    {"setSecondModName", "setSecondModDesc", "setSecondModBgCol"},
};
constexpr const wchar_t* kPlainPanel = L"0xFFFFFFFF";
constexpr const wchar_t* kHoveredPanel = L"0xDDFFFFDD";
constexpr int32_t kTooltipGap = 8;
constexpr uint32_t kModNameColour = 0xFF555555;

std::wstring ModNameText(int64_t mod)
{
    std::ostringstream out;
    ModContainer::Instance().ModName(mod, out);
    return WidenBytes(out.str());
}

// Null when there is no player ship and also when the ship is not a Husk, so callers need just one
// test.
Husk* PlayerHusk()
{
    return dynamic_cast<Husk*>(GetPlayerShip());
}

// The listed items: the ship's items but those equipped with a quantity.
template <class Visit> void ForListedItems(const Husk& ship, Visit visit)
{
    for (const std::unique_ptr<Item>& item : ship.Items())
        if (item != nullptr && !(item->IsEquipped() && item->m_quantity > 0))
            visit(*item);
}

// Keeps the tooltip open until onHideNBO lifts that again, and shows it with a delay of 0.
void ShowAtOnce(FloatingTooltip* tooltip)
{
    if (tooltip == nullptr)
        return;
    tooltip->SetKeptOpen(true);
    tooltip->Show(0);
}

} // namespace

// Does nothing when the factory or the dialog is not there, so callers need not check whether the
// layout has loaded.
void SetDialogVisible(InventoryHost& host, const wchar_t* dialog, bool visible)
{
    qvgui::QVGUIFactory* dialogs = host.Dialogs();
    if (irr::gui::IGUIElement* element = dialogs != nullptr ? dialogs->findDialog(dialog) : nullptr)
        element->setVisible(visible);
}

// --- the options window ---------------------------------------------------------------------------------------

const qvgui::WindowDeclaration& NeurobindingOptionsManager::Window()
{
    return kOptionsWindow;
}

NeurobindingOptionsManager::NeurobindingOptionsManager(qvgui::BindingRegistry& registry, InventoryHost& host)
    : host_(host), kit_(registry, kOptionsWindow, this)
{
}

// Takes out of the shared DummyItems store just the previews that HoverRoll put there; a roll
// never hovered has a null entry and was never inserted.
NeurobindingOptionsManager::~NeurobindingOptionsManager()
{
    for (int32_t k = 0; k < display_item_ids::kRollPreviews; ++k)
        if (previews_[k] != nullptr)
            DummyItems::Instance().Remove(display_item_ids::RollPreview(k));
}

// Looks the item up afresh each time, because it can vanish while the window is open. It also
// gives null once the player flies another ship than the one the roll was for.
Item* NeurobindingOptionsManager::RealItem() const
{
    const Husk* ship = PlayerHusk();
    return ship != nullptr && ship->m_id == shipId_ ? ship->FindItem(itemId_) : nullptr;
}

// Stores the roll and gets two tooltips ready, created on first use and reused for later rolls.
// Both start on the real item; HoverRoll later switches the second to a preview. The ids and
// choices must be stored before anything here is displayed, since RealItem, RefreshOptions and
// PickRoll read them.
void NeurobindingOptionsManager::SetUpChoices(int32_t shipId, int32_t itemId, const ModRollChoices& choices)
{
    shipId_ = shipId;
    itemId_ = itemId;
    choices_ = choices;
    ItemTooltips* tooltips = host_.Tooltips();
    // Remembered before the creation below, because afterwards a new tooltip cannot be told from
    // an old one.
    const bool madeA = tooltipA_ == nullptr && tooltips != nullptr;
    const std::wstring dialog = WidenBytes(kDialog);
    if (tooltipA_ != nullptr)
        tooltipA_->SetItem(itemId);
    else if (tooltips != nullptr && (tooltipA_ = tooltips->CreatePlacedTooltip(itemId, 0)) != nullptr)
    {
        PlacementList& list = tooltipA_->Placement();
        list.Clear();
        list.Add(AvoidNotWithin(), 60.0);
        list.Add(AvoidOverlapWith(dialog), 50.0);
        // The first tooltip gives the dialog's left edge the larger weight, 4 against 3, and the
        // second does the reverse, so that they tend to opposite sides.
        list.Add(AddEdgeRectsLeft(dialog, 0, kTooltipGap), 4.0);
        list.Add(AddEdgeRectsRight(dialog, 0, kTooltipGap), 3.0);
    }
    if (tooltipB_ != nullptr)
        tooltipB_->SetItem(itemId);
    else if (tooltips != nullptr && (tooltipB_ = tooltips->CreatePlacedTooltip(itemId, 0)) != nullptr)
    {
        PlacementList& list = tooltipB_->Placement();
        list.Clear();
        list.Add(AvoidNotWithin(), 60.0);
        list.Add(AvoidOverlapWith(dialog), 50.0);
        list.Add(AvoidOverlapWith(tooltipA_ != nullptr ? tooltipA_->Element() : nullptr), 50.0);
        list.Add(AddEdgeRectsRight(dialog, 0, kTooltipGap), 4.0);
        list.Add(AddEdgeRectsLeft(dialog, 0, kTooltipGap), 3.0);
        // These rules need the first tooltip's element, which is why that one is created earlier.
        // Sitting at its right edge has weight 6, more than either edge of the dialog.
        list.Add(AddEdgeRectsRight(tooltipA_ != nullptr ? tooltipA_->Element() : nullptr, kTooltipGap), 6.0);
        list.Add(AddEdgeRectsLeft(tooltipA_ != nullptr ? tooltipA_->Element() : nullptr, kTooltipGap), 3.0);
    }
    // The first tooltip's rules about the second can only be added once both exist. Doing it just
    // in the call that created the first keeps later rolls from adding the same rules again.
    if (madeA && tooltipA_ != nullptr && tooltipB_ != nullptr)
    {
        PlacementList& list = tooltipA_->Placement();
        list.Add(AvoidOverlapWith(tooltipB_->Element()), 50.0);
        list.Add(AddEdgeRectsLeft(tooltipB_->Element(), kTooltipGap), 6.0);
        list.Add(AddEdgeRectsRight(tooltipB_->Element(), kTooltipGap), 3.0);
    }
    ShowTooltips();
    // Clears a highlight left over from the previous roll.
    for (const RollValues& roll : kRollValues)
        kit_.EmitText(roll.background, kPlainPanel);
}

void NeurobindingOptionsManager::ShowTooltips()
{
    ShowAtOnce(tooltipB_);
    ShowAtOnce(tooltipA_);
}

// Sums up the forged mod alone; other mods are left to ChangeList. Going from level 3 to 5 of the
// same mod gives " +2 name", from 5 to 3 gives " -2 name". A different mod gives both names with
// their levels on two lines, a lost one "Removed name", and a new one "* name +level".
std::wstring NeurobindingOptionsManager::NameLine(const Item* item, const ItemModSet& roll)
{
    if (item == nullptr)
        return L"no item";
    const ItemModSet& own = item->m_mods;
    // All four fields must agree. A roll that differs only in xtraForge is therefore not reported
    // as "No change".
    if (own.mods == roll.mods && own.forgedMod == roll.forgedMod && own.forgeLevel == roll.forgeLevel &&
        own.xtraForge == roll.xtraForge)
        return L"No change";
    const auto level = [](int16_t value) { return std::to_wstring(value); };
    if (own.forgedMod != 0 && roll.forgedMod != 0)
    {
        if (own.forgedMod != roll.forgedMod)
            return ModNameText(own.forgedMod) + L" +" + level(own.forgeLevel) + L"\n-> " +
                   ModNameText(roll.forgedMod) + L" +" + level(roll.forgeLevel);
        if (roll.forgeLevel > own.forgeLevel)
            return L" +" + std::to_wstring(roll.forgeLevel - own.forgeLevel) + L" " + ModNameText(roll.forgedMod);
        if (roll.forgeLevel < own.forgeLevel)
            return L" -" + std::to_wstring(own.forgeLevel - roll.forgeLevel) + L" " + ModNameText(roll.forgedMod);
        // Same forged mod and level, so the difference lies in the mod set or xtraForge and the
        // name line stays blank.
        return L"";
    }
    if (own.forgedMod != 0)
        return L"Removed " + ModNameText(own.forgedMod);
    if (roll.forgedMod != 0)
        return L"* " + ModNameText(roll.forgedMod) + L" +" + level(roll.forgeLevel);
    // Neither side has a forged mod, so there is nothing to name here.
    return L"";
}

// Compares the two mod sets bit by bit and lists only the differences, in bit order. If the item
// has bits 0 and 1 and the roll has bits 1 and 2, the list shows "- " with the mod of bit 0, then
// "+ " with that of bit 2; bit 1 is in both and is left out.
std::wstring NeurobindingOptionsManager::ChangeList(const Item* item, const ItemModSet& roll)
{
    if (item == nullptr)
        return L"no item";
    std::wstring text;
    for (int bit = 0; bit < ItemModSet::kEnumeratedMods; ++bit)
    {
        // The 64-bit one is needed because shifting a plain int past its width is undefined. The
        // resulting value is itself the mod's id for ModNameText.
        const uint64_t mod = uint64_t{1} << bit;
        const bool added = (roll.mods & mod) != 0 && (item->m_mods.mods & mod) == 0;
        const bool removed = (roll.mods & mod) == 0 && (item->m_mods.mods & mod) != 0;
        if (!added && !removed)
            continue;
        if (!text.empty())
            text += L"\n";
        text += (added ? L"+ " : L"- ") + ModNameText(static_cast<int64_t>(mod));
    }
    if (roll.xtraForge > 0)
        text += L"\n[xtraForge: " + std::to_wstring(roll.xtraForge) + L"]";
    return text;
}

// Fills in the texts from the stored choices, so SetUpChoices has to run first. A missing item or
// a roll count of 0 writes "Error" instead.
void NeurobindingOptionsManager::RefreshOptions()
{
    const Item* item = RealItem();
    if (item != nullptr && choices_.m_totalRollCount != 0)
    {
        kit_.EmitText("setItemName", WidenBytes(item->GetName()).c_str());
        for (const int32_t k : {1, 0, 2})
        {
            kit_.EmitText(kRollValues[k].name, NameLine(item, choices_.choices[k]).c_str());
            kit_.EmitText(kRollValues[k].desc, ChangeList(item, choices_.choices[k]).c_str());
        }
    }
    else
        for (const char* value : {"setItemName", "setFirstModDesc", "setExistingModDesc", "setSecondModDesc"})
            kit_.EmitText(value, L"Error");
    // Starts with the existing roll as the hovered one, whether or not the texts could be filled.
    hoverExistingMod();
}

void NeurobindingOptionsManager::ClearOptions()
{
    for (const char* value : {"setItemName", "setFirstModDesc", "setExistingModDesc", "setSecondModDesc"})
        kit_.EmitText(value, L"");
}

// Highlights panel k, brings its preview item up to date and points the second tooltip at it. k
// must be 0 to 2, as it indexes the value names, previews and choices unchecked.
void NeurobindingOptionsManager::HoverRoll(int32_t k)
{
    for (int32_t other = 0; other < 3; ++other)
        kit_.EmitText(kRollValues[other].background, other == k ? kHoveredPanel : kPlainPanel);
    if (previews_[k] == nullptr)
    {
        previews_[k] = std::make_shared<Item>();
        // The id is set before the insertion, and the destructor removes the preview by this same
        // id.
        previews_[k]->m_itemId = display_item_ids::RollPreview(k);
        DummyItems::Instance().Insert(previews_[k]);
    }
    // The preview is refreshed on each hover, so it follows changes to the real item. If that item
    // is gone, the preview keeps its last contents.
    if (const Item* item = RealItem())
    {
        *previews_[k] = *item;
        // The copy above also brought over the real item's id and mods. The preview needs its own
        // id back to stay distinct from the real item, and takes the roll's mods in place of the
        // item's.
        previews_[k]->m_itemId = display_item_ids::RollPreview(k);
        previews_[k]->m_mods = choices_.choices[k];
        // The preview stands for one outcome, so it does not keep the roll choices copied from the
        // real item.
        previews_[k]->m_rollChoices.reset();
    }
    if (tooltipB_ != nullptr)
        tooltipB_->SetItem(display_item_ids::RollPreview(k));
    ShowTooltips();
}

// Sends the roll's index and hides the window at once, without waiting for an answer.
void NeurobindingOptionsManager::PickRoll(int32_t k)
{
    if (shipId_ != 0 && itemId_ != 0)
    {
        CSMNeuroRollPick(shipId_, itemId_, static_cast<uint8_t>(k)).Send();
        SetDialogVisible(host_, L"neuroWorkshopOptionsDialog", false);
    }
    // A pick without ids keeps the window open: nothing was chosen.
}

// Reverses ShowAtOnce: the kept-open state is lifted before hiding. The tooltips themselves are
// kept for the next roll.
void NeurobindingOptionsManager::onHideNBO()
{
    for (FloatingTooltip* tooltip : {tooltipA_, tooltipB_})
        if (tooltip != nullptr)
        {
            tooltip->SetKeptOpen(false);
            tooltip->Hide();
        }
}

// --- the neurobinding window ----------------------------------------------------------------------------------

const qvgui::WindowDeclaration& NeurobindingManager::Window()
{
    return kNeurobindingWindow;
}

NeurobindingManager::NeurobindingManager(qvgui::BindingRegistry& registry, InventoryHost& host)
    : host_(host), registry_(registry), kit_(registry, kNeurobindingWindow, this), options_(registry, host)
{
    // The registry holds the address of modRows_, so the destructor must remove it while the
    // member still exists.
    registry.AddSignal({kName, kModRowsValue}, &modRows_);
    Register();
}

NeurobindingManager::~NeurobindingManager()
{
    registry_.RemoveSignal({kName, kModRowsValue}, &modRows_);
    // The logic manager can be gone by the time this window is destroyed, hence the test.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Codes 2 and 4 both close the two windows; only code 2 also asks the server for the mod system
// parameters.
void NeurobindingManager::OnLogicEvent(int32_t code)
{
    if (code != 2 && code != 4)
        return;
    SetDialogVisible(host_, L"neuroWorkshopDialog", false);
    SetDialogVisible(host_, L"neuroWorkshopOptionsDialog", false);
    if (code == 2)
        CSMGetModSystemParameters().Send();
}

// Returns true only for roll choices whose item was found on the player's ship. Item messages
// refresh the window but return false, as does everything else.
bool NeurobindingManager::OnMessage(SCmessage& message, BufIn&)
{
    if (const auto* roll = dynamic_cast<const SCMSendModificationRollChoices*>(&message))
    {
        const Husk* ship = PlayerHusk();
        const Item* item = ship != nullptr ? ship->FindItem(roll->value) : nullptr;
        if (item == nullptr)
            return false;
        options_.SetUpChoices(ship->m_id, item->m_itemId, roll->choices);
        // The choices are stored before the window is shown. Hiding it first means that a window
        // still open from an earlier roll also goes through a change to visible.
        SetDialogVisible(host_, L"neuroWorkshopOptionsDialog", false);
        SetDialogVisible(host_, L"neuroWorkshopOptionsDialog", true);
        return true;
    }
    // Compared with the ship that RefreshCombo last listed, so item messages for other containers
    // cause no rebuild.
    if (const auto* itemMessage = dynamic_cast<const SCMitem*>(&message);
        itemMessage != nullptr && itemMessage->containerId == shipId_)
        RefreshNeurobinding();
    return false;
}

// The combo goes first because it may choose another item, and the mod table is built from that
// choice.
void NeurobindingManager::RefreshNeurobinding()
{
    RefreshCombo();
    RefreshModTable();
}

// Sends names and ids as two parallel lists joined by "|", so the same position in both means the
// same item. With ids 4, 9 and 12 and item 9 chosen, the data is "4|9|12" and the selected
// position 1. If the chosen id is not listed, 12 becomes the choice, at position 2. Without a ship
// nothing changes.
void NeurobindingManager::RefreshCombo()
{
    const Husk* ship = PlayerHusk();
    if (ship == nullptr)
        return;
    shipId_ = ship->m_id;
    std::wstring texts;
    std::wstring data;
    int32_t count = 0;
    int32_t selectedAt = -1;
    int32_t lastId = 0;
    ForListedItems(*ship,
                   [&](const Item& item)
                   {
                       texts += WidenBytes(item.GetName()) + L"|";
                       data += std::to_wstring(item.m_itemId) + L"|";
                       if (item.m_itemId == selectedItemId_)
                           selectedAt = count;
                       lastId = item.m_itemId;
                       ++count;
                   });
    // Drops the trailing separator; the test is needed because pop_back on an empty string is
    // undefined.
    if (count > 0)
    {
        texts.pop_back();
        data.pop_back();
    }
    kit_.EmitText("comboNeuroWorkshopItemText", texts.c_str());
    kit_.EmitText("comboNeuroWorkshopItemData", data.c_str());
    if (selectedItemId_ != 0 && selectedAt >= 0)
    {
        kit_.EmitText("comboSetSelected", std::to_wstring(selectedAt).c_str());
        return;
    }
    // The chosen item left the list (or none was chosen): the last listed item is chosen.
    selectedItemId_ = lastId;
    // An empty list gives position -1 and a chosen id of 0, with which RollMod sends nothing.
    kit_.EmitText("comboSetSelected", std::to_wstring(count - 1).c_str());
}

// One row per mod of the chosen item. Without a ship or a matching item the list is empty, and
// emitting that still replaces the old rows.
qvgui::QVGUITable::RowList NeurobindingManager::BuildModRows() const
{
    qvgui::QVGUITable::RowList rows;
    const Husk* ship = PlayerHusk();
    const Item* item = ship != nullptr ? ship->FindItem(selectedItemId_) : nullptr;
    if (item == nullptr)
        return rows;
    for (const int64_t mod : item->m_mods.ModList())
    {
        qvgui::QVGUITable::Row& row = rows.emplace_back();
        row.cells.reserve(4);
        const auto add = [&row](uint32_t colour, const std::wstring& text)
        {
            qvgui::QVGUITableCell& cell = row.cells.emplace_back();
            cell.color = irr::video::SColor(colour);
            cell.sortValue = 255;
            cell.text = text.c_str();
        };
        // The colour has alpha 0, unlike the opaque grey of the two cells after it.
        add(0x00000000, L"2");
        add(kModNameColour, ModNameText(mod));
        // Only the forged mod is described with the forge level; the others get 0. The test for a
        // non-zero mod keeps a 0 entry from matching an item whose forgedMod is 0, meaning none.
        const int16_t plusLevel = mod != 0 && mod == item->m_mods.forgedMod ? item->m_mods.forgeLevel : 0;
        std::ostringstream described;
        ModContainer::Instance().ModDescription(item->m_kind, item->m_techLevel, mod, described, plusLevel);
        add(kModNameColour, WidenBytes(described.str()));
    }
    return rows;
}

void NeurobindingManager::RefreshModTable()
{
    qvgui::QVGUITable::RowList rows = BuildModRows();
    modRows_.emit(rows);
}

// Takes the item id as decimal text and rebuilds the mod table for it. Text that does not start
// with a number, or a number outside 32 bits, sets the id to -1 and leaves the table alone.
void NeurobindingManager::SetSelectedItemData(const irr::core::stringw& text)
{
    const std::string digits = NarrowToLowBytes(std::wstring(text.c_str(), text.size()));
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
    // good number.
    errno = 0;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // Both range tests are needed: where long has 32 bits only ERANGE reports an overflow, and
    // where it has 64 bits a value such as 3000000000 parses without error yet does not fit an
    // int32_t. An unmoved end pointer means no digits were read, as with empty text.
    if (end == digits.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
    {
        selectedItemId_ = -1;
        std::cerr << "Failed to set ID";
        return;
    }
    selectedItemId_ = static_cast<int32_t>(value);
    RefreshModTable();
}

// An id of 0 means no ship listed or no item chosen, and then nothing is sent. The window itself
// does not change here; OnMessage opens the options when the roll choices arrive.
void NeurobindingManager::RollMod()
{
    if (shipId_ != 0 && selectedItemId_ != 0)
        CSMNeuroRoll(shipId_, selectedItemId_).Send();
}
