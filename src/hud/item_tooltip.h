// The item tooltip: one item in detail (a large preview, the name in its rarity's colour, rarity and type,
// kind, tech level, the description and the item's mods, flags, weight, size and durability as lines with
// icons, and where it lies). It asks the server once per item type for the type's description and shows
// "Retrieving item stats..." until it arrives. The content is rebuilt only on frames with pending rebuilds;
// each rebuild reports the size the content needs.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "model/items/item.h"

#include <optional>
#include <string>
#include <vector>

namespace qvgui
{

class QVGUIItemPreview;
class QVGUIListBox;
class QVGUIStaticText;

constexpr s32 kItemTooltipType = 141;

// One detail line: its text, icon of the "item_tooltip_sprites" bank and colours.
struct ItemDetailLine
{
    std::wstring text;
    s32 icon;
    irr::video::SColor textColor;
    irr::video::SColor iconColor;
    bool operator==(const ItemDetailLine&) const = default;
};

// The detail lines of an item, in order, with the description first when there is one.
std::vector<ItemDetailLine> ItemDetailLines(const Item& item, const std::wstring& description);
// The colour of a rarity's name and the rarity's name ("Quality Tier Error" outside 0 to 7).
irr::video::SColor RarityColor(int32_t rarity);
const wchar_t* RarityName(int32_t rarity);

class QVGUIItemTooltip : public QVGUIElement
{
public:
    static constexpr s32 kImageSize = 72;
    static constexpr const char* kSpriteBank = "item_tooltip_sprites";

    QVGUIItemTooltip(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUIItemTooltip() override;

    const c8* getTypeName() const override { return "itemtooltip"; }
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // What to show; each new value adds a rebuild.
    void setItemId(int32_t itemId);
    // Shows a copy of the item, found by no look-up and with no location; another id forgets it.
    void setItem(const Item& item);
    void setContainerId(int32_t containerId);
    int32_t itemId() const { return ItemId; }
    int32_t containerId() const { return ContainerId; }
    // The per-frame slot: a size change, or an arrived description, adds rebuilds; one is done per frame.
    void onNewFrame();
    // The server sent the item again (ItemChangedSignal): the shown item is rebuilt on three frames and
    // taken from the container named now.
    void onItemUpdated(int32_t itemId, int32_t containerId);
    void rebuild();
    s32 pendingRebuilds() const { return PendingRebuilds; }
    bool hasItem() const { return HaveItem; }

    // Emitted after each rebuild with the size the content needs.
    sigslot::signal1<const irr::core::dimension2di&> content_size;

    QVGUIStaticText* nameText() const { return NameText; }
    QVGUIStaticText* rarityText() const { return RarityText; }
    QVGUIStaticText* kindText() const { return KindText; }
    QVGUIListBox* detailList() const { return Details; }
    QVGUIItemPreview* preview() const { return Preview; }

private:
    void locate();
    void layOut();

    int32_t ItemId = 0;
    int32_t ContainerId = 0;
    bool HaveItem = false;
    s32 PendingRebuilds = 3;
    // The preview's side; 0 for good once an item with its own description was shown.
    s32 ImageSize = kImageSize;
    s32 BuiltWidth = 0;
    s32 BuiltHeight = 0;
    // Set while the rebuild waits for the type's description.
    bool AwaitingDescription = false;
    Item Shown;
    std::optional<Item> Given;
    std::wstring Location;
    QVGUIItemPreview* Preview = nullptr;
    QVGUIStaticText* NameText = nullptr;
    QVGUIStaticText* RarityText = nullptr;
    QVGUIStaticText* KindText = nullptr;
    QVGUIStaticText* TechLabel = nullptr;
    QVGUIStaticText* TechNumber = nullptr;
    QVGUIListBox* Details = nullptr;
    QVGUIStaticText* LocationLine = nullptr;
};

QVGUI_SLOT_CONNECTOR(ItemTooltipNewFrame, QVGUIItemTooltip, &QVGUIItemTooltip::onNewFrame)

} // namespace qvgui
