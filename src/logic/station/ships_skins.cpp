// The ships page's paint-job window: a ship's skins five to a page, entry 0 the stock look, each slot with
// its preview, name and its select and buy buttons.
#include "logic/station/ships_manager.h"

#include "game/game_status.h"
#include "hud/item_preview.h"
#include "logic/station/station_texts.h"
#include "model/objects/space_object.h"
#include "net/client_messages/station_messages.h"
#include "visage/visage_skin.h"

#include <IGUIElement.h>

#include <glog/logging.h>

#include <algorithm>

namespace
{

// The quotation marks are part of the text shown. BeginSkinSelection sets it again for each
// selection, so a slogan left from an earlier one does not carry over.
constexpr const wchar_t* kSlogan = L"\"Show your style to the universe.\"";

// What CSMSelectSkins asks.
constexpr int32_t kApplySkin = 1;
// Sent by BuySkin with the skin's name; SelectSkin sends kApplySkin through the same message, so
// the number alone tells the two requests apart.
constexpr int32_t kBuySkin = 2;

// The names of a slot's values, slot 0 to 4.
std::string SlotValue(int32_t slot, const char* suffix)
{
    // Slots count from 0 but the layout's names count from 1: slot 0 with "b_visible" gives
    // "button_skin1b_visible", slot 4 with "_text" gives "button_skin5_text".
    return "button_skin" + std::to_string(slot + 1) + suffix;
}

} // namespace

// Appends one skin after the stock entry that BeginSkinSelection put in, so that call must come
// first. skins_ takes the pointer over. Nothing is redrawn here: the entry appears with the next
// ShowSkinPage.
void ShipsManager::AddOwnedSkin(VisageSkin* skin, uint8_t flag)
{
    // skins_ and skinOwned_ are parallel lists read with the same index, so an entry must be added
    // to both or to neither.
    skins_.emplace_back(skin);
    skinOwned_.push_back(flag != 0);
}

// Resets the window to a list holding just the stock entry and shows its first page. The visage id
// is kept for the previews of later pages.
void ShipsManager::BeginSkinSelection(int16_t visageId)
{
    skinRequestPending_ = false;
    skins_.clear();
    skinOwned_.clear();
    kit_.EmitFlag("skinselect_visible", true);
    skinWindowOpen_ = true;
    skinPage_ = 0;
    // Entry 0 is the stock look and holds a null skin, which keeps real skins at index 1 and up.
    // Code that reads an entry's name has to step over index 0.
    skins_.emplace_back();
    skinOwned_.push_back(false);
    previewVisageId_ = visageId;
    slogan_ = kSlogan;
    ShowSkinPage();
}

// Reuses BeginSkinSelection to drop the skins and the pending request. That call also opens the
// window, so the flag and skinWindowOpen_ are turned off after it, not before. Visage id 0 leaves
// the slots without a preview.
void ShipsManager::CloseSkinWindow()
{
    BeginSkinSelection(0);
    kit_.EmitFlag("skinselect_visible", false);
    skinWindowOpen_ = false;
}

// Emits one page from skinPage_. With 7 entries, page 1 starts at entry 5 and shows 2, in slots 0
// and 1; slots 2 to 4 are then hidden.
void ShipsManager::ShowSkinPage()
{
    const auto count = static_cast<int32_t>(skins_.size());
    const int32_t first = kSkinSlots * skinPage_;
    kit_.EmitText("skin_slogan_text", slogan_.c_str());
    kit_.EmitFlag("button_offsetdec_visible", skinPage_ > 0);
    // The division lets the page go one past a full list: 5 entries give 5 / 5 = 1, so page 1 can
    // be reached and is empty.
    kit_.EmitFlag("button_offsetinc_visible", skinPage_ < count / kSkinSlots);
    const SpaceObject* compared = FindShip(skinComparisonShipId);
    const VisageSkin* appliedSkin = compared != nullptr ? compared->GetVisageSkin() : nullptr;
    const int32_t shown = std::min(count - first, kSkinSlots);
    for (int32_t entry = first; entry < first + shown; ++entry)
    {
        const int32_t slot = entry % kSkinSlots;
        if (entry == 0)
        {
            kit_.EmitFlag(SlotValue(slot, "s_visible"), true);
            kit_.EmitFlag(SlotValue(slot, "b_visible"), false);
            kit_.EmitFlag(SlotValue(slot, "_visible"), true);
            kit_.EmitText(SlotValue(slot, "_text"), L"Stock");
            // The stock look counts as current only when the compared ship was found and wears no
            // skin. An unknown ship gets the plain caption.
            kit_.EmitText(SlotValue(slot, "Select_text"),
                          compared != nullptr && appliedSkin == nullptr ? L"Current Paint Job" : L"Stock Paint Job");
            ShowSkinPreview(slot, previewVisageId_, nullptr);
            continue;
        }
        const VisageSkin* skin = skins_[static_cast<size_t>(entry)].get();
        if (skin == nullptr)
            break;
        kit_.EmitFlag(SlotValue(slot, "s_visible"), true);
        if (skinOwned_[static_cast<size_t>(entry)])
        {
            kit_.EmitFlag(SlotValue(slot, "b_visible"), false);
            // The ship's skin and the list's entry are matched by name, not by pointer.
            const bool current = appliedSkin != nullptr && appliedSkin->SkinName() == skin->SkinName();
            kit_.EmitText(SlotValue(slot, "Select_text"), current ? L"Current Paint Job" : L"Select Paint Job");
        }
        else
        {
            kit_.EmitFlag(SlotValue(slot, "b_visible"), true);
            kit_.EmitText(SlotValue(slot, "Select_text"), L"Try Paint Job");
            kit_.EmitText(SlotValue(slot, "Buy_text"), (L" Buy for " + std::to_wstring(skin->Price()) + L" SP").c_str());
        }
        kit_.EmitFlag(SlotValue(slot, "_visible"), true);
        kit_.EmitText(SlotValue(slot, "_text"), WideText(skin->DisplayName()));
        ShowSkinPreview(slot, previewVisageId_, skin);
    }
    // Clears what an earlier page left in the unused slots. The lower bound of 0 guards the slot
    // numbers should the page start beyond the list's end.
    for (int32_t slot = std::max(shown, 0); slot < kSkinSlots; ++slot)
    {
        kit_.EmitFlag(SlotValue(slot, "s_visible"), false);
        kit_.EmitFlag(SlotValue(slot, "b_visible"), false);
        kit_.EmitFlag(SlotValue(slot, "_visible"), false);
        ShowSkinPreview(slot, 0, nullptr);
    }
}

// Shows a ship in one preview of the dialog, or empties and hides it for a visage id of 0 or less.
// A missing dialog or element is logged and skipped, while an element of another type ends the
// program through CHECK.
void ShowPaintJobPreview(irr::gui::IGUIElement* skinDialog, int32_t slot, int32_t visageId, const VisageSkin* skin)
{
    if (skinDialog == nullptr)
    {
        LOG(ERROR) << "Failed to get selectSkinDialog.";
        return;
    }
    irr::gui::IGUIElement* element = skinDialog->getElementFromId(ShipsManager::kFirstPreviewId + slot, false);
    if (element == nullptr)
    {
        LOG(ERROR) << "Failed to get characterPreview.";
        return;
    }
    auto* preview = dynamic_cast<qvgui::QVGUIItemPreview*>(element);
    CHECK(preview != nullptr) << "element->getType() == qvgui::EQVGUIET_ITEM_PREVIEW ";
    if (visageId > 0)
    {
        preview->setVisible(true);
        preview->setPreview(-1, nullptr);
        // The cast is there because setPreview takes a pointer to a non-const skin.
        preview->setPreview(visageId, const_cast<VisageSkin*>(skin));
    }
    else
    {
        preview->clearPreview();
        preview->setVisible(false);
    }
}

// Settles which visage is shown before handing over to the host. A visage id of 0 means an empty
// slot and is left at 0, so a replacing skin cannot bring a preview back.
void ShipsManager::ShowSkinPreview(int32_t slot, int32_t visageId, const VisageSkin* skin)
{
    // A skin that shows another visage shows it in the preview too.
    if (const auto* replacing = dynamic_cast<const VisageSkinReplaceVisage*>(skin);
        replacing != nullptr && visageId != 0 && replacing->visageId != 0)
        visageId = replacing->visageId;
    if (slot >= kSkinSlots)
        return;
    host_.ShowSkinPreview(slot, visageId, skin);
}

// Asks the server to apply the entry in a slot: slot 2 on page 1 is entry 7. Choosing what the
// ship already wears just closes the window and sends nothing.
void ShipsManager::SelectSkin(int32_t slot)
{
    const int32_t index = slot + kSkinSlots * skinPage_;
    if (index >= static_cast<int32_t>(skins_.size()))
        return;
    const SpaceObject* compared = FindShip(skinComparisonShipId);
    const VisageSkin* applied = compared != nullptr ? compared->GetVisageSkin() : nullptr;
    std::string name;
    if (index > 0)
    {
        // Entry 0 never gets here, since its pointer is null; for the stock look the name stays as
        // constructed.
        name = skins_[static_cast<size_t>(index)]->SkinName();
        if (applied != nullptr && applied->SkinName() == name)
        {
            CloseSkinWindow();
            return;
        }
    }
    else if (compared != nullptr && applied == nullptr)
    {
        CloseSkinWindow();
        return;
    }
    // OnShipSkinChanged closes the window only while this is set, so a skin change nobody asked
    // for here leaves it open.
    skinRequestPending_ = true;
    CSMSelectSkins(skinShipId, name, kApplySkin).Send();
}

void ShipsManager::BuySlot(int32_t slot)
{
    const int32_t index = kSkinSlots * skinPage_ + slot;
    // Index 0 is the stock look, which cannot be bought and has no skin object for BuySkin to
    // read.
    if (index > 0)
        BuySkin(index);
}

// Expects an index above 0, as BuySlot ensures; an index past the end is ignored. The window stays
// open until the ship's skin changes.
void ShipsManager::BuySkin(int32_t index)
{
    if (index >= static_cast<int32_t>(skins_.size()))
        return;
    skinRequestPending_ = true;
    CSMSelectSkins(skinShipId, skins_[static_cast<size_t>(index)]->SkinName(), kBuySkin).Send();
}

// The page moves only within the list (the last page may be empty) and is shown at once.
void ShipsManager::OnIncButtonClick()
{
    if (skinPage_ >= static_cast<int32_t>(skins_.size()) / kSkinSlots)
        return;
    ++skinPage_;
    ShowSkinPage();
}

void ShipsManager::OnDecButtonClick()
{
    if (skinPage_ <= 0)
        return;
    --skinPage_;
    ShowSkinPage();
}

// The answer to a request shows as a skin change of the ship it was made for. Changes of other
// ships, or after undocking, leave the window alone.
void ShipsManager::OnShipSkinChanged(int32_t shipId)
{
    if (GetDockedBase() != nullptr && skinRequestPending_ && shipId == skinShipId)
        CloseSkinWindow();
}

// Closes the window once the player is no longer docked. The list and the pending flag are left as
// they are, and the next BeginSkinSelection clears them.
void ShipsManager::NewFrame()
{
    if (skinWindowOpen_ && GetDockedBase() == nullptr)
    {
        kit_.EmitFlag("skinselect_visible", false);
        skinWindowOpen_ = false;
    }
}
