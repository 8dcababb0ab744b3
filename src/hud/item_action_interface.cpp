/*
 * Stands behind an action button: it remembers which item a slot holds and answers the button's
 * questions about icon, charge, quantity and state. The slot keeps a copy of the item, while the
 * answers mostly come from the live item that ResolveItem finds on the player's ship. A slot with
 * a quick key of 0 or more mirrors a shared hotkey record: changes are written there, sent to the
 * server and announced, and every interface on that key reloads from the record. A negative quick
 * key means a private slot without a record. Resolving can itself change the slot, when a lost or
 * worn item is replaced by another of its type.
 */
#include "hud/item_action_interface.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/ship_actions.h"
#include "gui/input/controller_bindings.h"
#include "gui/input/input_device_manager.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "hud/action_button.h"
#include "hud/hud_hooks.h"
#include "hud/space_panel.h"
#include "model/items/mod_container.h"
#include "model/objects/husk.h"
#include "net/client_messages/item_messages.h"
#include "services/game_values.h"

#include <IGUIElement.h>

namespace qvgui
{

namespace
{

constexpr const char* kItemIconBank = "items_medium";
// The key actions "HOTKEY 1" to "HOTKEY 10" and "HOTKEY 11" to "HOTKEY 20".
constexpr int32_t kFirstHotkeyAction = 31;
constexpr int32_t kEleventhHotkeyAction = 57;

Husk* PlayerHusk()
{
    SpaceObject* ship = GetPlayerShip();
    return ship && ship->IsHusk() ? static_cast<Husk*>(ship) : nullptr;
}

int64_t Now()
{
    return GameClock;
}

// Added to the search times below so that the searches of many slots drift apart instead of
// falling in the same frame.
int64_t RandomSpreadMs()
{
    return FastRandomNext() % 1000;
}

// True also guards the division in ResolveAnew: a maximum below 1 never reaches it.
bool HasNoDurability(const Item& item)
{
    return item.m_durability < 0 || item.m_maxDurability < 1;
}

// The forge level counts only when there is a forged mod: with forgedMod 0 on both sides, levels 0
// and 3 still match.
bool SameMods(const ItemModSet& a, const ItemModSet& b)
{
    return a.mods == b.mods && a.forgedMod == b.forgedMod && (a.forgedMod == 0 || a.forgeLevel == b.forgeLevel) &&
           a.xtraForge == b.xtraForge;
}

} // namespace

ItemActionInterface::ItemActionInterface(int32_t quickKey) : quickKey_(quickKey)
{
    HotkeyChanged().connect(this, &ItemActionInterface::OnQuickKeyChanged);
    RefreshFromQuickKey();
}

ItemActionInterface::~ItemActionInterface()
{
    if (held_ || quickKey_ >= 0)
        if (GetHudHooks().hideItemTooltip)
            GetHudHooks().hideItemTooltip(quickKey_);
}

// --- the slot ---------------------------------------------------------------------------------------------

void ItemActionInterface::SetItem(const Item* item)
{
    // Forgets the answer remembered for this frame, which belonged to the previous content.
    resolvedScope_ = 0;
    if (item)
    {
        item_ = *item;
        held_ = true;
        slotChanged_ = Now();
    }
    else
    {
        if (held_)
            slotChanged_ = Now();
        held_ = false;
    }
    StoreQuickKey();
}

// The item must be found on the player's ship: if it is not, ResolveItem gives null and the slot
// is emptied.
void ItemActionInterface::SetItemByIdAndType(int32_t itemId, int32_t itemTypeId)
{
    if (itemId > 0 || itemTypeId > 0)
        SetItem(ResolveItem(itemId, itemTypeId));
    else
        SetItem(nullptr);
}

// Unlike SetItem with null, this restarts the slot's age even when it was already empty.
void ItemActionInterface::ClearSlot()
{
    resolvedScope_ = 0;
    slotChanged_ = Now();
    held_ = false;
    StoreQuickKey();
}

void ItemActionInterface::StoreQuickKey()
{
    if (quickKey_ < 0)
        return;
    QuickKeyRecord& record = GetHotkeySlot(quickKey_);
    static const ItemModSet kNoMods;
    if (held_)
    {
        record.itemId = item_.m_itemId;
        record.itemTypeId = static_cast<uint16_t>(item_.m_typeId);
        record.name = item_.GetName();
        record.kind = item_.m_kind;
        record.typeCode = item_.m_type;
        record.mods = {item_.m_mods.mods, static_cast<uint64_t>(item_.m_mods.forgedMod),
                       static_cast<uint16_t>(item_.m_mods.forgeLevel), static_cast<uint16_t>(item_.m_mods.xtraForge)};
    }
    else
    {
        record = QuickKeyRecord{};
    }
    CSMsetquickkey(static_cast<uint16_t>(quickKey_), held_ ? item_.m_itemId : 0,
                   held_ ? static_cast<int32_t>(item_.m_typeId) : 0, held_ ? &item_.m_mods : &kNoMods)
        .Send();
    // Must follow the writing of the record, because the listeners, this object among them, reload
    // from it at once.
    HotkeyChanged().emit(quickKey_);
}

void ItemActionInterface::RefreshFromQuickKey()
{
    if (quickKey_ < 0)
        return;
    resolvedScope_ = 0;
    const QuickKeyRecord& record = GetHotkeySlot(quickKey_);
    item_.m_itemId = record.itemId;
    item_.m_typeId = static_cast<int16_t>(record.itemTypeId);
    item_.m_name = record.name;
    item_.m_kind = record.kind;
    item_.m_type = record.typeCode;
    item_.m_mods.mods = record.mods.modMask;
    item_.m_mods.forgedMod = static_cast<int64_t>(record.mods.forgedMod);
    item_.m_mods.forgeLevel = static_cast<int16_t>(record.mods.forgedLevel);
    item_.m_mods.xtraForge = static_cast<int16_t>(record.mods.xtraForgeId);
    // Only an item id makes the slot count as held; a record with just a type id is treated as
    // empty.
    held_ = record.itemId > 0;
}

// A negative index means that all keys changed.
void ItemActionInterface::OnQuickKeyChanged(int32_t index)
{
    if (quickKey_ >= 0 && (index < 0 || index == quickKey_))
        RefreshFromQuickKey();
}

// With both ids 0 this asks for the held item, and only that answer is remembered, null included.
// A scope of 0 means no shared frame, so every question then searches anew. The returned item
// belongs to the ship.
Item* ItemActionInterface::ResolveItem(int32_t itemId, int32_t itemTypeId)
{
    // The button's questions of one frame share the held item's look-up: it changed nothing, and nothing
    // else has run since.
    const std::uint64_t scope = ActionQueryScope::Current();
    const bool held = itemId == 0 && itemTypeId == 0;
    if (held && scope != 0 && resolvedScope_ == scope)
        return resolved_;
    resolvedScope_ = 0;
    Item* result = ResolveAnew(itemId, itemTypeId);
    // An answer that moved a search time or replaced the item is not remembered, so the next
    // question resolves again from the new state.
    if (held && !changedState_)
    {
        resolvedScope_ = scope;
        resolved_ = result;
    }
    return result;
}

// Looks for the item by id first, and by type when the id is not aboard or the item is worn. Ids
// of 0 or less are filled in from the held item. If the search settles on a different item, the
// slot is switched to it, which also updates the record and the server.
Item* ItemActionInterface::ResolveAnew(int32_t itemId, int32_t itemTypeId)
{
    changedState_ = false;
    Husk* ship = PlayerHusk();
    if (!ship)
        return nullptr;
    if (held_)
    {
        if (itemId <= 0)
            itemId = item_.m_itemId;
        if (itemTypeId <= 0)
            itemTypeId = item_.m_typeId;
    }
    const int64_t now = Now();
    Item* result = nullptr;
    bool decided = false;
    if (itemId > 0)
    {
        if (Item* found = ship->FindItem(itemId))
        {
            // An item without durability, one in good condition, or one compared recently is taken
            // as it is.
            if (HasNoDurability(*found) ||
                static_cast<double>(found->m_durability) / found->m_maxDurability >= kLowDurability ||
                now - nextIdRecheck_ <= kSearchGateMs)
            {
                result = found;
                decided = true;
            }
            else
            {
                // Worn out: compare it with the others of its type now and then.
                nextIdRecheck_ = now + RandomSpreadMs();
                changedState_ = true;
            }
        }
    }
    // Walking the whole cargo is limited in rate, except for a slot that has just changed, which
    // may search at once. Between searches an item that is no longer aboard gives null.
    if (!decided && itemTypeId > 0 &&
        !(now - nextTypeSearch_ <= kSearchGateMs && now - slotChanged_ >= kFreshSlotMs))
    {
        nextTypeSearch_ = now + RandomSpreadMs();
        changedState_ = true;
        struct Best
        {
            Item* item = nullptr;
            int32_t score = 0;
            void Offer(Item* candidate, int32_t candidateScore)
            {
                // A strict comparison, so the first of equal candidates stays; the first one
                // offered is taken even with score 0.
                if (!item || candidateScore > score)
                {
                    item = candidate;
                    score = candidateScore;
                }
            }
        } best, equipped, sameMods;
        for (const std::unique_ptr<Item>& entry : ship->Items())
        {
            Item* candidate = entry.get();
            // Both sides are cut to 16 bits, so a type passed as 40000 matches one stored as
            // -25536.
            if (static_cast<int16_t>(candidate->m_typeId) != static_cast<int16_t>(itemTypeId) ||
                !candidate->IsCounting())
                continue;
            // The fixed high score puts items that cannot wear out ahead of ordinary durability
            // values.
            const int32_t score = HasNoDurability(*candidate) ? 10000 : candidate->m_durability;
            best.Offer(candidate, score);
            if (candidate->IsEquipped() && candidate->GetQuantity() != 0)
            {
                equipped.Offer(candidate, score);
                if (SameMods(candidate->m_mods, item_.m_mods))
                    sameMods.Offer(candidate, score);
            }
        }
        // Prefers an equipped item with the same mods and some durability left, then the best
        // equipped one, then the best of all. With a matching equipped item at 40, another
        // equipped at 900 and an unequipped one at 10000, the first wins; were it at 0, the second
        // would.
        result = sameMods.item && sameMods.score > 0 ? sameMods.item
                 : equipped.item                      ? equipped.item
                                                      : best.item;
    }
    // Only a search by type (which has marked the change) finds another id.
    if (result && result->m_itemId != itemId)
        SetItem(result);
    return result;
}

// --- the button's questions -------------------------------------------------------------------------------

float ItemActionInterface::ChargeFraction(Item& item) const
{
    // Brings the charge up to date before it is read, so asking changes the live item. A negative
    // maximum gives -1, meaning no charge to show, and a maximum of 0 is caught before the
    // division.
    item.UpdateCharge();
    if (item.m_maxCapacitance < 0)
        return -1.f;
    if (item.m_maxCapacitance == 0)
        return 0.f;
    return static_cast<float>(item.m_capacitance / item.m_maxCapacitance);
}

int32_t ItemActionInterface::getSegmentCount()
{
    Item* item = ResolveItem(0, 0);
    if (!item)
        return 0;
    // For drones and weapons the segments are the stack's quantity; other items use their extra
    // value, with negatives shown as 0.
    if (item->m_kind == kItemKindDrone || item->m_kind == kItemKindWeapon)
        return item->GetQuantity();
    return item->m_extraInt > 0 ? item->m_extraInt : 0;
}

float ItemActionInterface::getProgress()
{
    Item* item = ResolveItem(0, 0);
    return item ? ChargeFraction(*item) : -1.f;
}

bool ItemActionInterface::isReady()
{
    Item* item = ResolveItem(0, 0);
    // An empty slot counts as ready.
    return !item || ChargeFraction(*item) == 1.f;
}

bool ItemActionInterface::getTintColor(irr::video::SColor& color)
{
    // On false the caller's colour is left untouched.
    if (!isActive())
        return false;
    color = irr::video::SColor(0xFFFFFFFF);
    return true;
}

const char* ItemActionInterface::getIconSpriteBankName()
{
    return item_.m_type >= 0 ? kItemIconBank : nullptr;
}

int32_t ItemActionInterface::getIconSpriteIndex()
{
    // A type code beyond the table's row has no icon.
    if (item_.m_type < 0 || item_.m_type >= kItemIconRowSize)
        return -1;
    // Reads the table's second row: type code 3 is entry kItemIconRowSize + 3.
    return IconIndexTable[kItemIconRowSize + item_.m_type];
}

const irr::core::stringw& ItemActionInterface::getTopLeftText()
{
    const int64_t now = Now();
    // The flag makes the first call look the name up whatever the clock says. An empty label, from
    // a missing binding for instance, is kept just as long as a found one.
    if (labelEverRefreshed_ && now - labelRefreshed_ <= kKeyLabelMs)
        return keyLabel_;
    labelEverRefreshed_ = true;
    labelRefreshed_ = now;
    keyLabel_ = L"";
    input::InputDeviceManager* devices = input::GetInputDeviceManager();
    if (quickKey_ < 0 || quickKey_ > 19 || !devices)
        return keyLabel_;
    // The two groups of ten actions are not adjacent: quick key 9 gives 31 + 9 = 40, and quick key
    // 12 gives 57 + 12 - 10 = 59.
    const int32_t action = quickKey_ < 10 ? kFirstHotkeyAction + quickKey_ : kEleventhHotkeyAction + quickKey_ - 10;
    const auto& bindings = input::ControllerBindings().actions;
    const auto found = bindings.find(action);
    std::wstring name;
    if (found != bindings.end() && devices->GetBindingName(found->second.input, name))
        keyLabel_ = name.c_str();
    return keyLabel_;
}

const irr::core::stringw& ItemActionInterface::getTopRightText()
{
    Item* item = ResolveItem(0, 0);
    std::optional<int32_t> quantity;
    // A single item shows no number unless m_useSome is set, in which case even 1 or 0 is shown.
    if (item && (item->GetQuantity() > 1 || item->m_useSome != 0))
        quantity = item->GetQuantity();
    // The text is rebuilt only when the number changes; the empty optional keeps "no number" apart
    // from a quantity of 0.
    if (quantity != shownQuantity_)
    {
        shownQuantity_ = quantity;
        quantityText_ = quantity ? irr::core::stringw(*quantity) : irr::core::stringw();
    }
    return quantityText_;
}

bool ItemActionInterface::isEnabled()
{
    Item* item = ResolveItem(0, 0);
    // A private slot is never enabled, matching activate, which does nothing without a quick key.
    return quickKey_ >= 0 && item && (item->m_equippable != 0 || (item->IsUsable() && item->GetQuantity() >= 1));
}

bool ItemActionInterface::isActive()
{
    Item* item = ResolveItem(0, 0);
    return item && item->IsEquipped() && item->GetQuantity() > 0;
}

// --- what the player does ---------------------------------------------------------------------------------

void ItemActionInterface::activate()
{
    if (quickKey_ >= 0)
        UseHotkey(quickKey_);
}

void ItemActionInterface::activateSecondary()
{
    if (Item* item = ResolveItem(0, 0))
        if (GetHudHooks().openItemContextMenu)
            GetHudHooks().openItemContextMenu(*item);
}

// Passes ids rather than the item, and answers false when there is nothing to show or no hook to
// show it.
bool ItemActionInterface::ShowTooltip(bool fadeIn)
{
    Item* item = ResolveItem(0, 0);
    SpaceObject* ship = GetPlayerShip();
    if (!item || !ship || ship->m_id < 1 || !GetHudHooks().showItemTooltip)
        return false;
    GetHudHooks().showItemTooltip(quickKey_, item->m_itemId, ship->m_id, fadeIn);
    return true;
}

void ItemActionInterface::onHoverEnter()
{
    ShowTooltip(false);
}

void ItemActionInterface::onMousePaused()
{
    ShowTooltip(true);
}

void ItemActionInterface::onHoverLeave()
{
    if (GetHudHooks().hideItemTooltip)
        GetHudHooks().hideItemTooltip(quickKey_);
}

void ItemActionInterface::onDragStart(QVGUIActionButton* /*button*/)
{
    if (held_ && GetHudHooks().showItemDragIcon)
        GetHudHooks().showItemDragIcon(item_);
}

// Called on the slot the drag began from; dropped is the element under the release. True means the
// drop was handled, even if nothing moved.
bool ItemActionInterface::onDrop(QVGUIActionButton* /*button*/, irr::gui::IGUIElement* dropped)
{
    if (!held_ || !dropped)
        return false;
    const s32 type = static_cast<s32>(dropped->getType());
    if (type == kSpacePanelType)
    {
        ClearSlot();
        return true;
    }
    if (type != kActionButtonType)
        return false;
    // The type check above permits the static cast. The dynamic cast gives null for a button bound
    // to another kind of interface, and then both slots stay as they are.
    auto* other = dynamic_cast<ItemActionInterface*>(static_cast<QVGUIActionButton*>(dropped)->boundInterface());
    if (!other || other == this)
        return true;
    if (other->held_)
    {
        // Saved first, because setting the other slot overwrites its item.
        const int32_t otherId = other->item_.m_itemId;
        const int32_t otherType = other->item_.m_typeId;
        other->SetItemByIdAndType(item_.m_itemId, item_.m_typeId);
        SetItemByIdAndType(otherId, otherType);
        return true;
    }
    // The other slot is set before this one is cleared, since clearing a slot with a quick key
    // reloads item_ from the emptied record.
    other->SetItemByIdAndType(item_.m_itemId, item_.m_typeId);
    ClearSlot();
    return true;
}

} // namespace qvgui
