/*
 * Fills and sizes a tooltip for one item, taken from a copy handed in or searched for by item and
 * container id. The setters and the item-changed signal only record what to show and raise
 * PendingRebuilds; onNewFrame works that counter off, one rebuild per call. A rebuild refreshes
 * Shown, the copy that the texts, list and layout read, asks the server for a missing description,
 * and ends in layOut, which measures the filled texts and announces the size needed through
 * content_size. Until an item has been found, the child elements stay hidden.
 */
#include "hud/item_tooltip.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/bound_values/bound_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/hud_hooks.h"
#include "hud/item_preview.h"
#include "model/items/mod_container.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"
#include "net/client_messages/item_messages.h"

#include <IGUISpriteBank.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <sstream>

namespace qvgui
{

namespace
{

constexpr const wchar_t* kRetrieving = L"Retrieving item stats...";
constexpr s32 kIconInfo = 0;
constexpr s32 kIconMod = 1;
constexpr s32 kIconWeight = 2;
constexpr s32 kIconItem = 3;
constexpr s32 kIconGearGlue = 4;
// The order must match the kIcon constants above: the files are added to the bank in turn, so
// Item.png, at position 3, is the sprite that kIconItem selects.
constexpr const char* kIconFiles[] = {"UI/Images/Items/iconsmall/Info.png", "UI/Images/Items/iconsmall/Mod.png",
                                      "UI/Images/Items/iconsmall/Weight.png", "UI/Images/Items/iconsmall/Item.png",
                                      "UI/Images/Items/iconsmall/Gear-Glue.png"};
constexpr s32 kNameFont = 9;
constexpr s32 kRarityFont = 7;
constexpr s32 kListFont = 6;
constexpr s32 kTextColumnRight = 264;
constexpr s32 kMinimumColumn = 256;
constexpr int32_t kDrone = 12;
constexpr int32_t kDestroyableTypeCode = 33;
// The mod whose text takes the item's own tech level rather than its tier's.
constexpr int64_t kModAtItemTech = 0x20000;
constexpr NamedSlot kTooltipSlots[] = {slotOf<ItemTooltipNewFrameC>()};

const irr::video::SColor kGrey(0xFFC0C0C0);
const irr::video::SColor kWhite(0xFFFFFFFF);
const irr::video::SColor kForged(0xFFFF907F);
const irr::video::SColor kModColour(0xFFF4E157);

std::wstring ModNameOf(int64_t mod)
{
    std::ostringstream name;
    ModContainer::Instance().ModName(mod, name);
    return WidenSignExtendedText(name.str());
}

// The text depends on the item's kind and tech level as well as on the mod. The forged mod passes
// its forge level, the other mods pass 0.
std::wstring ModDisplayText(const Item& item, int16_t techLevel, int64_t mod, int16_t level)
{
    std::ostringstream text;
    ModContainer::Instance().ModDescription(item.m_kind, techLevel, mod, text, level);
    return WidenSignExtendedText(text.str());
}

std::wstring SizeText(const Item& item)
{
    // For an item that is free when equipped, size 8 reads "(0/8)" while it is equipped with a
    // quantity other than 0, and "(8)" otherwise.
    const int32_t size = item.GetModdedSize();
    std::wstring text = std::to_wstring(size);
    // Bit 14 of the item's flag word: a size that counts only while unequipped.
    if (item.IsFreeWhenEquipped())
        text = item.IsEquipped() && item.GetQuantity() != 0 ? L"(0/" + text + L")" : L"(" + text + L")";
    // Cargo counts as at most 5. A plain cargo item of size 8 reads "[5]/8", while one of size 4
    // is not changed by the clamp and reads just "4".
    const int32_t cargoSize = std::clamp(size, 0, 5);
    if (item.IsCargo() && cargoSize != size)
        text = L"[" + std::to_wstring(cargoSize) + L"]/" + text;
    return text;
}

// The lower bound of 1 on the maximum also keeps the percentage in ItemDetailLines from dividing
// by zero. A durability of 0 still counts and shows as 0%.
bool HasDurability(const Item& item)
{
    return item.m_durability >= 0 && item.m_maxDurability >= 1;
}

} // namespace

irr::video::SColor RarityColor(int32_t rarity)
{
    // Tier 1 has no case of its own and is white through the default, as is a tier out of range.
    switch (rarity)
    {
    case 0: return irr::video::SColor(0xFF555555);
    case 2: return irr::video::SColor(0xFF40BF00);
    case 3: return irr::video::SColor(0xFF0080FF);
    case 4: return irr::video::SColor(0xFFFF8000);
    case 5: return irr::video::SColor(0xFF8000BF);
    case 6: return irr::video::SColor(0xFFFF6767);
    case 7: return irr::video::SColor(0xFF00FFFF);
    default: return kWhite;
    }
}

const wchar_t* RarityName(int32_t rarity)
{
    static constexpr const wchar_t* kNames[] = {L"Junk",     L"Common",  L"Uncommon", L"Rare",
                                                L"Exotic",   L"Artifact", L"Exalted",  L"Legendary"};
    // The range test guards the eight-entry array, so an unknown tier gives the error text instead
    // of a read past its end.
    return rarity >= 0 && rarity < 8 ? kNames[rarity] : L"Quality Tier Error";
}

// The order of the lines is the order on screen: description, forged mod, other mods, marks and
// tags, then weight, size and durability. An empty description adds no line.
std::vector<ItemDetailLine> ItemDetailLines(const Item& item, const std::wstring& description)
{
    std::vector<ItemDetailLine> lines;
    if (!description.empty())
    {
        std::wstring text = description;
        if (item.m_rollChoices && item.m_rollChoices->m_totalRollCount > 0)
            text += L"\r\n(? Stored Neuroforge rolls -\r\n select \"Neuroforge\" while docked to choose)";
        lines.push_back({text, kIconInfo, kGrey, kWhite});
    }
    // An item with its own description shows nothing else, neither mods nor weight, size or
    // durability.
    if (item.m_ownDescription != 0)
        return lines;
    const ItemModSet& mods = item.m_mods;
    // Mod texts are computed at the tech level that results from the quality tier, not at the
    // item's plain one, except for the mod handled apart in the loop below.
    const auto tierTech = static_cast<int16_t>(QualityTechLevel(item.m_qualityTier, item.m_techLevel));
    if (mods.forgedMod != 0)
    {
        lines.push_back({L"[" + ModNameOf(mods.forgedMod) + L" +" + std::to_wstring(mods.forgeLevel) + L"]", kIconMod,
                         kForged, kForged});
        lines.push_back({ModDisplayText(item, tierTech, mods.forgedMod, mods.forgeLevel), kIconInfo, kGrey, kForged});
    }
    // The forged mod may be in this list too; it is skipped because its two lines are already
    // there.
    for (const int64_t mod : mods.ModList())
        if (mod != mods.forgedMod)
        {
            lines.push_back({L"[" + ModNameOf(mod) + L"]", kIconMod, kModColour, kModColour});
            const int16_t tech = mod == kModAtItemTech ? item.m_techLevel : tierTech;
            lines.push_back({ModDisplayText(item, tech, mod, 0), kIconInfo, kGrey, kModColour});
        }
    if (mods.xtraForge > 0)
        lines.push_back({L"[xtraForge: " + std::to_wstring(mods.xtraForge) + L"]", kIconMod, kForged, kForged});
    if (item.IsNeurobound())
        lines.push_back({L"[Neurobound]", kIconMod, irr::video::SColor(0xFFAA44CC), irr::video::SColor(0xFFAA44CC)});
    if (item.IsCargo())
    {
        const irr::video::SColor cargo(0xFF80C0FF);
        lines.push_back({L"[Cargo]", kIconMod, cargo, cargo});
        lines.push_back({L"Item is towed cargo. Takes less space.", kIconInfo, kGrey, cargo});
    }
    for (const std::string& set : item.m_tags)
        lines.push_back(
            {L"[" + WidenSignExtendedText(set) + L"]", kIconInfo, irr::video::SColor(0xFF7EB12C), kWhite});
    lines.push_back({L"Weight: " + WidenSignExtendedText(FormatThousands(item.GetModdedWeight())),
                     kIconWeight, kGrey, kWhite});
    lines.push_back({L"Size: " + SizeText(item), kIconItem, kGrey, kWhite});
    // Integer division drops the fraction: 199 of 300 gives 19900 / 300 = 66%, and 1 of 300 reads
    // 0% although some durability is left.
    if (HasDurability(item))
        lines.push_back({L"Durability: " + std::to_wstring(item.m_durability * 100 / item.m_maxDurability) + L"%",
                         kIconGearGlue, kGrey, kWhite});
    return lines;
}

QVGUIItemTooltip::QVGUIItemTooltip(IElementEnvironment* environment, IGUIElement* parent,
                                   const irr::core::recti& rectangle)
    : QVGUIElement(kItemTooltipType, environment, parent, -1, rectangle)
{
    // The environment must be a QVGUIEnvironment, since the child elements are made through this
    // pointer.
    auto* toolkit = dynamic_cast<QVGUIEnvironment*>(environment);
    auto text = [&](irr::gui::EGUI_ALIGNMENT horizontal, irr::gui::EGUI_ALIGNMENT vertical)
    {
        QVGUIStaticText* made = toolkit->addCustomStaticText(L"", irr::core::recti(), false, true, this, -1, false);
        made->setTextAlignment(horizontal, vertical);
        return made;
    };
    NameText = text(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);
    NameText->setFont(kNameFont);
    RarityText = text(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);
    RarityText->setFont(kRarityFont);
    RarityText->setOverrideColor(kGrey);
    KindText = text(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);
    Preview = new QVGUIItemPreview(environment, this, irr::core::recti());
    // The tooltip, as parent, holds its own reference to the preview, so the one from creation is
    // given up and Preview stays valid as long as it is a child.
    Preview->drop();
    TechLabel = text(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT);
    TechLabel->setText(L"Tech");
    TechLabel->setWordWrap(false);
    TechNumber = text(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    TechNumber->setWordWrap(false);
    Details = toolkit->addCustomListBox(irr::core::recti(), this, -1, false, false);
    Details->setSubElement(true);
    Details->setSelected(-1);
    Details->setMousePauseTime(1200);
    Details->setFont(kListFont);
    irr::gui::IGUISpriteBank* bank = toolkit->getSpriteBank(kSpriteBank);
    // The bank is found by name and shared, so only the first tooltip fills it; filling it again
    // would append the same icons a second time.
    if (!bank)
    {
        bank = toolkit->addEmptySpriteBank(kSpriteBank);
        irr::video::IVideoDriver* driver = toolkit->getVideoDriver();
        for (const char* file : kIconFiles)
            if (bank && driver)
                bank->addTextureAsSprite(driver->getTexture(file));
    }
    Details->setSpriteBank(bank);
    LocationLine = toolkit->addCustomStaticText(L"", irr::core::recti(), false, false, this, -1, false);
    getBindingRegistry().AddSlots(kTooltipSlots);
    getBindingRegistry().ConnectToHolder(&bound::NewFrame, this, "ItemTooltipNewFrame");
    ItemChangedSignal.connect(this, &QVGUIItemTooltip::onItemUpdated);
}

QVGUIItemTooltip::~QVGUIItemTooltip()
{
    // Disconnected before the members are destroyed, so a signal cannot reach onItemUpdated on a
    // half-destroyed tooltip.
    disconnect_all();
}

void QVGUIItemTooltip::setItemId(int32_t itemId)
{
    // A copy handed in for another item would win over the new id in locate, so it is dropped. A
    // copy with the same id is kept and goes on being shown.
    if (Given && Given->m_itemId != itemId)
        Given.reset();
    ItemId = itemId;
    ++PendingRebuilds;
}

void QVGUIItemTooltip::setItem(const Item& item)
{
    // Kept as a copy, so the caller's item may change or go away afterwards. The id is stored as
    // well, so that onItemUpdated recognises the item.
    Given = item;
    ItemId = item.m_itemId;
    ++PendingRebuilds;
}

void QVGUIItemTooltip::setContainerId(int32_t containerId)
{
    ContainerId = containerId;
    ++PendingRebuilds;
}

void QVGUIItemTooltip::onItemUpdated(int32_t itemId, int32_t containerId)
{
    // Updates for other items are ignored, and so are those that come before an item has been
    // found.
    if (!HaveItem || itemId != ItemId)
        return;
    // Three rebuilds, spread over the next three frames by onNewFrame. The container is taken from
    // the signal, so the search follows an item that has moved.
    PendingRebuilds += 3;
    ContainerId = containerId;
}

void QVGUIItemTooltip::onNewFrame()
{
    // Compares with the size noted at the start of the last rebuild, so a resize made in answer to
    // content_size brings one more rebuild and then settles once the size stays the same.
    if (AbsoluteRect.getWidth() != BuiltWidth || AbsoluteRect.getHeight() != BuiltHeight)
        ++PendingRebuilds;
    // The description the last rebuild asked for has come.
    if (AwaitingDescription && HaveItem && ItemDescriptionCache::Find(Shown.m_typeId))
    {
        AwaitingDescription = false;
        PendingRebuilds += 2;
    }
    // At most one rebuild per call. If the size changed and the description came in the same
    // frame, the counter goes from 0 to 3: one rebuild now and one in each of the next two frames.
    // Without a parent the count is kept for later.
    if (PendingRebuilds > 0 && Parent)
    {
        rebuild();
        --PendingRebuilds;
    }
}

void QVGUIItemTooltip::locate()
{
    // The copy handed in comes before any search. It has no known place, so the location is
    // emptied and its line hidden.
    if (Given)
    {
        Shown = *Given;
        HaveItem = true;
        Location.clear();
        return;
    }
    Item found;
    std::wstring location;
    // The hook may be unset, so it is tested before the call. It fills found and location itself
    // when it succeeds.
    bool have = GetHudHooks().findListedItem && GetHudHooks().findListedItem(ItemId, ContainerId, found, location);
    if (!have)
    {
        // The docked base's hold, and the player's own ship, which the inventory window would list.
        SpaceBase* base = GetDockedBase();
        auto* ship = dynamic_cast<Husk*>(GetPlayerShip());
        // The docked base is tried before the ship, and holder is null when neither has the wanted
        // container id.
        SpaceObject* holder = base && base->m_id == ContainerId ? static_cast<SpaceObject*>(base)
                              : ship && ship->m_id == ContainerId ? ship
                                                                  : nullptr;
        // A dynamic_cast of null gives null, so a missing holder and a holder that is no container
        // both end as not found.
        auto* items = dynamic_cast<Itemcontainer*>(holder);
        if (Item* item = items ? items->FindItem(ItemId) : nullptr)
        {
            found = *item;
            location = WidenSignExtendedText(holder->GetName());
            have = true;
        }
    }
    // A failed search changes nothing: Shown, HaveItem and Location keep their last values.
    if (!have)
        return;
    Shown = found;
    HaveItem = true;
    Location = location;
}

void QVGUIItemTooltip::rebuild()
{
    // Noted before layOut emits content_size, so that a resize by a listener differs from these
    // values and is noticed by onNewFrame.
    BuiltWidth = AbsoluteRect.getWidth();
    BuiltHeight = AbsoluteRect.getHeight();
    locate();
    if (HaveItem)
        Preview->setItem(&Shown);
    else
        Preview->clearPreview();
    // Shows or hides every child alike; layOut must come later, because it hides again the ones
    // this item does not use.
    for (u32 i = 0; i < Children.size(); ++i)
        Children[i]->setVisible(HaveItem);
    if (!HaveItem)
        return;

    std::wstring name = WidenSignExtendedText(Shown.GetName());
    // The maximum above 0 excludes items without durability, whose 0 would not mean destroyed.
    if (Shown.m_durability == 0 && Shown.m_maxDurability > 0 &&
        (Shown.m_kind == kDrone || Shown.m_type == kDestroyableTypeCode))
        name = L"Destroyed " + name;
    std::wstring kind;
    std::wstring description;
    if (Shown.m_ownDescription != 0)
    {
        // An item made for display (a blueprint, a construction project) brings its own description,
        // which may still be on its way.
        description = Shown.m_statsText.size() > 1 ? WidenSignExtendedText(Shown.m_statsText) : kRetrieving;
        // No description was requested for this type, so onNewFrame must not wait for one.
        AwaitingDescription = false;
        // From now on without the picture.
        ImageSize = 0;
    }
    else if (const ItemDescription* known = ItemDescriptionCache::Find(Shown.m_typeId))
    {
        kind = WidenSignExtendedText(known->caption);
        description = WidenSignExtendedText(known->stats);
        AwaitingDescription = false;
    }
    else
    {
        // Asked again on each rebuild until the answer is there.
        CSMgetitemdesc(Shown.m_typeId).Send();
        // Until the server's caption arrives, the name of the item's kind stands in its place.
        kind = WidenSignExtendedText(ItemKindName(Shown.m_kind));
        description = kRetrieving;
        // Makes onNewFrame watch the cache and rebuild when the answer is there.
        AwaitingDescription = true;
    }
    NameText->setText(name.c_str());
    NameText->setOverrideColor(RarityColor(Shown.m_qualityTier));
    RarityText->setText((std::wstring(RarityName(Shown.m_qualityTier)) + L" " +
                         WidenSignExtendedText(ItemTypeName(Shown.m_type)))
                            .c_str());
    KindText->setText(kind.c_str());
    Preview->setToolTipText(kind.c_str());
    // Emptied first, since each rebuild adds all the lines anew.
    Details->clear();
    for (const ItemDetailLine& line : ItemDetailLines(Shown, description))
    {
        // The colours are set per row, so the index that addItem returns is needed for both calls
        // below.
        const u32 index = static_cast<u32>(Details->addItem(line.text.c_str(), line.icon));
        Details->setItemOverrideColor(index, irr::gui::EGUI_LBC_TEXT, line.textColor);
        Details->setItemOverrideColor(index, irr::gui::EGUI_LBC_ICON, line.iconColor);
    }
    TechNumber->setText(std::to_wstring(Shown.m_techLevel).c_str());
    // Comes last because it measures the texts and list rows set above.
    layOut();
}

// Lays the column out at the standard width and, if the list needs more, once more at a greater
// one. The list starts at x = 4, so its first width is 264 - 4 = 260; rows needing 300 move the
// right edge to 4 + 300 = 304. The texts are then measured again, as wrapping at the new width can
// change their heights. The second pass ends the loop in either case.
void QVGUIItemTooltip::layOut()
{
    const bool ownDescription = Shown.m_ownDescription != 0;
    const s32 P = ImageSize;
    const irr::core::recti preview(0, 0, P, P);
    const irr::core::recti techRow(0, P + 4, P, P + 24);
    s32 columnRight = kTextColumnRight;
    irr::core::recti name, rarity, kind, list;
    for (int pass = 0; pass < 2; ++pass)
    {
        const s32 left = P + 8;
        s32 y = 0;
        for (auto [text, area] : {std::pair{NameText, &name}, std::pair{RarityText, &rarity}, std::pair{KindText, &kind}})
        {
            // The height of 1 is provisional: the text needs its width before getTextHeight can
            // tell how far it wraps.
            text->setRelativePosition(irr::core::recti(left, y, columnRight, y + 1));
            const s32 height = text->getTextHeight();
            *area = irr::core::recti(left, y, columnRight, y + height);
            text->setRelativePosition(*area);
            y += height;
        }
        // The list starts below both columns. With an ImageSize of 64 the tech row ends at 88; if
        // the kind text ends at 50, the choice is between 88 and 54, and the list starts at 88.
        const s32 listTop = std::max(techRow.LowerRightCorner.Y, kind.LowerRightCorner.Y + 4);
        const s32 listLeft = techRow.UpperLeftCorner.X + 4;
        // Again a provisional height, replaced by the measured one when the list gets its final
        // place further down.
        Details->setRelativePosition(irr::core::recti(listLeft, listTop, columnRight, listTop + 10));
        const s32 height = Details->getContentHeight(true);
        list = irr::core::recti(listLeft, listTop, columnRight, listTop + height);
        const s32 required = Details->getContentWidth(true);
        if (pass == 0 && required > list.getWidth())
            columnRight = listLeft + std::max(kMinimumColumn, required);
        else
            break;
    }
    const irr::core::recti location(techRow.UpperLeftCorner.X + 8, list.LowerRightCorner.Y + 4, columnRight,
                                    list.LowerRightCorner.Y + 28);
    const bool showLocation = !Location.empty();
    const s32 bottom = showLocation ? location.LowerRightCorner.Y : list.LowerRightCorner.Y;
    // Listeners run before the children below have their final places, so they may use the size
    // passed to them but not the children's rectangles. The 4 added is a margin: a right edge of
    // 264 gives a width of 268.
    content_size.emit(irr::core::dimension2di(columnRight + 4, bottom + 4));
    Preview->setRelativePosition(preview);
    Preview->setVisible(!ownDescription);
    TechLabel->setVisible(!ownDescription);
    if (!ownDescription)
    {
        // "Tech" fills the row, right-aligned; the number stands beside it.
        TechLabel->setRelativePosition(techRow);
        // The number's box is half as wide as the picture and starts 4 to the right of it, under
        // the text column.
        TechNumber->setRelativePosition(irr::core::recti(techRow.LowerRightCorner.X + 4, techRow.UpperLeftCorner.Y,
                                                         techRow.LowerRightCorner.X + 4 + P / 2,
                                                         techRow.LowerRightCorner.Y));
    }
    Details->setRelativePosition(list);
    LocationLine->setText((L"Location: " + Location).c_str());
    LocationLine->setRelativePosition(location);
    LocationLine->setVisible(showLocation);
}

bool QVGUIItemTooltip::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN)
    {
        // The click is consumed even when there is no item or no menu hook, so it does not pass on
        // to elements behind the tooltip.
        if (HaveItem && GetHudHooks().openItemContextMenu)
            GetHudHooks().openItemContextMenu(Shown);
        return true;
    }
    if (event.EventType == irr::EET_GUI_EVENT &&
        (event.GUIEvent.EventType == irr::gui::EGET_SCROLL_BAR_CHANGED ||
         event.GUIEvent.EventType == EGET_FONTS_CHANGED))
    {
        // Rebuilt at once and not through the counter, because a font change alters the measured
        // heights that the present layout rests on.
        rebuild();
        return true;
    }
    return QVGUIElement::OnEvent(event);
}

void QVGUIItemTooltip::draw()
{
    if (!IsVisible)
        return;
    // The sunken pane is drawn before the children, so the picture lies on top of it. A hidden
    // preview, as with an item that brings its own description, gets no pane.
    if (Preview->isVisible())
        if (auto* skin = Services->getToolkitSkinOfType(kImageSkinType))
        {
            const irr::core::recti clip = Preview->getAbsoluteClippingRect();
            skin->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_3D_FACE), false, true,
                                   Preview->getAbsolutePosition(), &clip, Tint);
        }
    QVGUIElement::draw();
}

} // namespace qvgui
