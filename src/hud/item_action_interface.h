// The action interface of an item quick key: it binds one action button to one slot of the quick-key
// table, follows the item placed there on the player's ship (by id, else by type), answers the button's
// questions (icon, quantity, key label, charge, enabled, active), uses the item on a click and moves or
// swaps slots on a drop. Every change of the slot is stored in the table and sent as CSMsetquickkey.
#pragma once

#include "core/sigslot.h"
#include "hud/action_interface.h"
#include "model/items/item.h"

#include <cstdint>
#include <optional>

namespace qvgui
{

class ItemActionInterface final : public IActionInterface, public sigslot::has_slots<sigslot::multi_threaded_local>
{
public:
    // Ms between the searches by type, before the random spread; the window after a slot change in
    // which the search runs on every call; the durability fraction under which another item is preferred.
    static constexpr int64_t kSearchGateMs = 5000;
    static constexpr int64_t kFreshSlotMs = 30000;
    static constexpr double kLowDurability = 0.2;
    static constexpr int64_t kKeyLabelMs = 500;

    // Below 0: bound to no quick key (never stored, sent or used).
    explicit ItemActionInterface(int32_t quickKey);
    ~ItemActionInterface() override;

    int32_t getSegmentCount() override;
    float getProgress() override;
    bool isReady() override;
    bool getTintColor(irr::video::SColor& color) override;
    const char* getIconSpriteBankName() override;
    int32_t getIconSpriteIndex() override;
    const irr::core::stringw& getTopLeftText() override;
    const irr::core::stringw& getTopRightText() override;
    void activate() override;
    void activateSecondary() override;
    void onHoverEnter() override;
    void onHoverLeave() override;
    void onMousePaused() override;
    void onDragStart(QVGUIActionButton* button) override;
    bool onDrop(QVGUIActionButton* button, irr::gui::IGUIElement* dropped) override;
    bool isEnabled() override;
    bool isActive() override;

    // Puts a copy of the item on the slot (none clears it), stores and sends the quick key.
    void SetItem(const Item* item);
    // The ship's item for the pair (0 or less: the held copy's), or clears as SetItem(none) does.
    void SetItemByIdAndType(int32_t itemId, int32_t itemTypeId);
    // The ship's item for the pair, following another of the type when the id is gone or worn; adopts
    // a different item it finds.
    Item* ResolveItem(int32_t itemId, int32_t itemTypeId);
    void StoreQuickKey();
    void RefreshFromQuickKey();
    void OnQuickKeyChanged(int32_t index);

    int32_t QuickKey() const { return quickKey_; }
    bool Holds() const { return held_; }
    const Item& HeldItem() const { return item_; }

private:
    // ResolveItem without the frame's shared look-up; sets changedState_ when it drew a random number or
    // adopted an item.
    Item* ResolveAnew(int32_t itemId, int32_t itemTypeId);
    // The charge fraction of the resolved item: -1 without a charge mechanism, 0 when empty.
    float ChargeFraction(Item& item) const;
    void ClearSlot();
    bool ShowTooltip(bool fadeIn);

    int32_t quickKey_;
    bool held_ = false;
    Item item_;
    int64_t nextIdRecheck_ = 0;
    int64_t nextTypeSearch_ = 0;
    int64_t slotChanged_ = 0;
    irr::core::stringw keyLabel_;
    // The quantity shown top right and its text, formatted again only when it changes (none: no text).
    std::optional<int32_t> shownQuantity_;
    irr::core::stringw quantityText_;
    int64_t labelRefreshed_ = 0;
    bool labelEverRefreshed_ = false;
    // The last ResolveItem(0, 0) that changed nothing, and the query scope it ran in (0: none).
    std::uint64_t resolvedScope_ = 0;
    Item* resolved_ = nullptr;
    bool changedState_ = false;
};

// The item of the slot's kind on the ship: Weapon and Drone count their quantity as segments.
inline constexpr int32_t kItemKindDrone = 12;

} // namespace qvgui
