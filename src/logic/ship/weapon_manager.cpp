/*
 * Refreshes the recharge bar each frame, then compares the ship's equipped weapons with those last
 * seen and emits the list and selection texts only when what is shown has changed. The selection
 * is held twice: SelectedWeaponItemId names the item, and selectedIndex_ is its place in the list,
 * which FindSelectedWeapon works out again after a change. A list click goes from index to item
 * id, a key action from id to index. Both end in SendWeaponSelect, which drops repeats by
 * comparing with lastSentWeapon_.
 */
#include "logic/ship/weapon_manager.h"

#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/profiled_step.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "model/items/item_container.h"
#include "net/client_messages/flight_messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>

namespace
{

#define WEAPON_MANAGER_SLOTS(SLOT)                                                                           \
    SLOT(UpdateWeaponTable, &WeaponManager::UpdateWeaponTable)                                             \
    SLOT(WeaponManagerWeaponListSelectedIndex, &WeaponManager::WeaponManagerWeaponListSelectedIndex)       \
    SLOT(WeaponManagerSafetyLockClicked, &WeaponManager::WeaponManagerSafetyLockClicked)                   \
    SLOT(WeaponBoxRevealed, &WeaponManager::WeaponBoxRevealed)                                             \
    SLOT(WeaponManagerNewFrame, &WeaponManager::WeaponManagerNewFrame)
QVGUI_SLOT_TABLE(kWeaponSlots, WEAPON_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kWeaponValues[] = {
    {"weapon_items_text", Text},     {"weapon_items_icons", Text},    {"selected_weapon_text", Text},
    {"selected_weapon_index", Text}, {"safety_lock_text", Text},      {"show_weapon_list", Event},
    {"recoil_progress_text", Text},  {"recoil_progress_value", Text}, {"recoil_progress_color", Text},
};

constexpr qvgui::WindowDeclaration kWeaponWindow{WeaponManager::kName, kWeaponSlots, kWeaponValues};

// Writes over a kept text (so that a frame allocates nothing once it has grown) the prefix, then what
// snprintf makes into 64 bytes of the format "<lead>%.<precision>f<trail>" (to_chars writes the number as
// printf does in the C locale, which the client keeps), widened byte by byte; the text ends, as the C string
// it is read as, at a 0 in the prefix.
void WriteFixed(irr::core::stringw& text, const std::wstring& prefix, char lead, double value, int precision,
                char trail)
{
    // The assignment stops at the first 0, so a shorter result means the prefix held one and the
    // number must not be added behind it.
    text = prefix.c_str();
    if (text.size() != prefix.size())
        return;
    // Room for the longest double in fixed notation.
    char bytes[400];
    char* end = bytes;
    if (lead != 0)
        *end++ = lead;
    // One byte is held back for the trail. With lead '|', precision 1 and trail 's', the value
    // 2.34 becomes "|2.3s".
    end = std::to_chars(end, bytes + sizeof bytes - 1, value, std::chars_format::fixed, precision).ptr;
    if (trail != 0)
        *end++ = trail;
    // A 64-byte snprintf buffer holds 63 characters and the terminator, hence the cut at 63.
    const auto length = std::min<std::ptrdiff_t>(end - bytes, 63);
    wchar_t wide[63];
    for (std::ptrdiff_t i = 0; i < length; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    text.append(wide, static_cast<irr::u32>(length));
}

// The bar's colour as "%u,%u,%u" makes it; a channel darkened a fifth toward black when charging.
irr::core::stringw ColourText(bool ready)
{
    uint32_t red = 244, green = 140, blue = 40;
    if (!ready)
    {
        // The charging channels come out as 195, 112 and 32, from 195.2, 112 and 32 before
        // rounding.
        red = static_cast<uint32_t>(std::lround(red * 0.8));
        green = static_cast<uint32_t>(std::lround(green * 0.8));
        blue = static_cast<uint32_t>(std::lround(blue * 0.8));
    }
    wchar_t colour[48];
    std::swprintf(colour, 48, L"%u,%u,%u", red, green, blue);
    return colour;
}

} // namespace

// The list is both the previous result and the new one: matching items are written over its
// entries from the front, it grows when they run out, and what is left over is cut off at the end.
// An entry's position is therefore its rank among the matching items, which is what the selection
// index counts.
bool ReadEquippedWeapons(const Itemcontainer& items, std::vector<WeaponHost::Weapon>& weapons)
{
    // Each field is compared before it is written: most reads find what the list held.
    bool changed = false;
    size_t count = 0;
    for (const std::unique_ptr<Item>& item : items.Items())
        if (item->m_kind == kItemKindWeapon && item->IsEquipped() && item->GetQuantity() != 0)
        {
            if (count == weapons.size())
            {
                weapons.emplace_back();
                changed = true;
            }
            WeaponHost::Weapon& weapon = weapons[count++];
            // A type outside the icon row gets -1 instead of reading beyond the table.
            const bool inRow = item->m_type >= 0 && item->m_type < qvgui::kSpecialItemOverlayPosition;
            const int32_t icon = inRow ? qvgui::IconIndexTable[item->m_type] : -1;
            if (weapon.itemId != item->m_itemId || weapon.icon != icon)
            {
                weapon.itemId = item->m_itemId;
                weapon.icon = icon;
                changed = true;
            }
            if (weapon.name != item->m_name)
            {
                weapon.name = item->m_name;
                changed = true;
            }
            if (!item->HasDisplayName(weapon.displayName))
            {
                item->WriteDisplayName(weapon.displayName);
                changed = true;
            }
        }
    // Growth has already set the flag; this catches a list that became shorter, such as 3 entries
    // held and 2 found. It has to come before the resize, which makes both sizes equal.
    changed = changed || count != weapons.size();
    weapons.resize(count);
    return changed;
}

const qvgui::WindowDeclaration& WeaponManager::Window()
{
    return kWeaponWindow;
}

// The three value pointers are taken from kit_, so kit_ must stay declared ahead of them in the
// class.
WeaponManager::WeaponManager(qvgui::BindingRegistry& registry, WeaponHost& host)
    : host_(host), kit_(registry, kWeaponWindow, this), recoilTextValue_(kit_.Text("recoil_progress_text")),
      recoilRatioValue_(kit_.Text("recoil_progress_value")),
      recoilColourValue_(kit_.Text("recoil_progress_color"))
{
    registry.ConnectByName({bound::kGameManager, "new_frame"}, {kName, "WeaponManagerNewFrame"}, true);
}

WeaponManager::~WeaponManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void WeaponManager::EmitSelection()
{
    kit_.EmitText("selected_weapon_text", selectedText_.c_str());
    kit_.EmitText("selected_weapon_index", std::to_wstring(selectedIndex_).c_str());
}

void WeaponManager::UpdateWeaponTable()
{
    if (!host_.PlayerShipId())
        return;
    // Most frames find the same weapons: they are read over the last frame's, and their texts are built
    // only when the list changed.
    if (!host_.EquippedWeapons(lastWeapons_))
        return;
    std::wstring texts;
    std::wstring icons;
    for (const WeaponHost::Weapon& weapon : lastWeapons_)
    {
        // Icons 12 and 7 give "12||7||", and the names Laser and Beam give "|Laser||Beam|".
        icons += std::to_wstring(weapon.icon) + L"||";
        texts += L"|" + WidenBytes(weapon.displayName) + L"|";
    }
    // Weapons that differ only in what the list does not show change nothing.
    if (texts == lastTexts_ && icons == lastIcons_)
        return;
    // A weapon added or removed ahead of the selected one shifts its place, so the index is found
    // again before it is emitted. The list texts go out first, so the index arrives after the
    // entries it counts.
    FindSelectedWeapon();
    lastTexts_ = std::move(texts);
    kit_.EmitText("weapon_items_text", lastTexts_.c_str());
    lastIcons_ = std::move(icons);
    kit_.EmitText("weapon_items_icons", lastIcons_.c_str());
    EmitSelection();
    UpdateRecoilProgress();
}

// Id 0 means that nothing is selected. That case, a missing ship and an id not in the list all
// leave index -1 and an empty text.
void WeaponManager::FindSelectedWeapon()
{
    selectedIndex_ = -1;
    selectedText_.clear();
    if (SelectedWeaponItemId == 0 || !host_.PlayerShipId())
        return;
    // A list of its own is read here, because reading into lastWeapons_ would swallow a change
    // that UpdateWeaponTable has yet to notice.
    std::vector<WeaponHost::Weapon> weapons;
    host_.EquippedWeapons(weapons);
    for (size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i].itemId == SelectedWeaponItemId)
        {
            selectedIndex_ = static_cast<int32_t>(i);
            selectedText_ = WidenBytes(weapons[i].name.empty() ? "Unnamed" : weapons[i].name);
            return;
        }
}

void WeaponManager::WeaponManagerWeaponListSelectedIndex(const irr::core::stringw& index)
{
    selectedText_.clear();
    if (!host_.PlayerShipId())
    {
        selectedIndex_ = -1;
        return;
    }
    // Text that does not start with a number parses as 0, the first weapon.
    selectedIndex_ = static_cast<int32_t>(std::wcstol(index.c_str(), nullptr, 10));
    std::vector<WeaponHost::Weapon> weapons;
    host_.EquippedWeapons(weapons);
    // An index outside the list leaves the text empty and the selected item id as it was.
    if (selectedIndex_ >= 0 && static_cast<size_t>(selectedIndex_) < weapons.size())
    {
        const WeaponHost::Weapon& weapon = weapons[static_cast<size_t>(selectedIndex_)];
        SelectedWeaponItemId = weapon.itemId;
        selectedText_ = WidenBytes(weapon.name.empty() ? "Unnamed" : weapon.name);
    }
    // Only the name is emitted; the index came in through this slot.
    kit_.EmitText("selected_weapon_text", selectedText_.c_str());
    UpdateRecoilProgress();
    SendWeaponSelect();
}

// Expects SelectedWeaponItemId to hold the new id already. Index and name are both emitted, since
// the change did not start in the list.
void WeaponManager::SelectedWeaponChanged()
{
    FindSelectedWeapon();
    UpdateRecoilProgress();
    EmitSelection();
    kit_.EmitEvent("show_weapon_list");
    SendWeaponSelect();
}

void WeaponManager::UpdateRecoilProgress()
{
    if (selectedIndex_ < 0)
    {
        // An empty selection shows a full bar; its colour is not emitted, so the last one stands.
        recoilTextValue_->emit(L"No Weapon");
        recoilRatioValue_->emit(L"1.0");
        return;
    }
    double ratio = 1;
    uint32_t remaining = 0;
    // The selected weapon lends the bar only its name, while ratio and time belong to the slowest
    // weapon. Without a ship or a charge the defaults count as ready.
    if (host_.PlayerShipId())
        if (const std::optional<WeaponHost::Charge> charge = host_.SlowestWeapon())
        {
            ratio = charge->ratio;
            remaining = charge->remainingMs;
        }
    // Ready: orange; charging: the same darkened a fifth toward black. Only two texts: made once.
    static const irr::core::stringw kReadyColour = ColourText(true);
    static const irr::core::stringw kChargingColour = ColourText(false);
    const bool ready = ratio >= 0.999;
    // A ratio such as 0.9995 is shown as a full 1 with no time left, so that text, bar and colour
    // agree.
    if (ready)
    {
        ratio = 1;
        remaining = 0;
    }
    // recoilText_ serves both texts in turn, so the first must be emitted before the second is
    // written over it.
    WriteFixed(recoilText_, selectedText_, '|', remaining / 1000.0, 1, 's');
    recoilTextValue_->emit(recoilText_);
    // Six decimals are written, so a ratio of 0.5 becomes "0.500000".
    WriteFixed(recoilText_, std::wstring(), 0, static_cast<float>(ratio), 6, 0);
    recoilRatioValue_->emit(recoilText_);
    recoilColourValue_->emit(ready ? kReadyColour : kChargingColour);
}

void WeaponManager::WeaponManagerSafetyLockClicked()
{
    // The lock is flipped before anything else, because the message, the label and the floating
    // text all read the new value.
    WeaponSafetyLock = WeaponSafetyLock != 0 ? 0 : 1;
    CSMsafety(WeaponSafetyLock).Send();
    WeaponBoxRevealed();
    kit_.EmitEvent("show_weapon_list");
    host_.ShowSafetyText(WeaponSafetyLock != 0);
}

void WeaponManager::WeaponBoxRevealed()
{
    kit_.EmitText("safety_lock_text", WeaponSafetyLock != 0 ? L"Safety lock engaged" : L"Safety lock disengaged");
}

// The bar is drawn with the index known so far; if the list then turns out to have changed,
// UpdateWeaponTable emits the bar again with the new one.
void WeaponManager::WeaponManagerNewFrame()
{
    const qvgui::ProfiledStep step("(OnBeginRender)->0.1->5");
    UpdateRecoilProgress();
    UpdateWeaponTable();
}

void WeaponManager::SendWeaponSelect()
{
    if (SelectedWeaponItemId == lastSentWeapon_)
        return;
    // The first report after a start or reset is the ship's own choice: no sound.
    if (lastSentWeapon_ != -1)
        host_.PlayEffectSound("WeaponChange.wav");
    lastSentWeapon_ = SelectedWeaponItemId;
    if (const std::optional<int32_t> ship = host_.PlayerShipId())
        CSMpersonaWeaponSelect(*ship, SelectedWeaponItemId).Send();
}

// The kept texts must be cleared along with the shown ones: otherwise the same weapons after a
// reset would compare as unchanged and the list would stay blank.
void WeaponManager::Reset()
{
    lastSentWeapon_ = -1;
    lastWeapons_.clear();
    lastTexts_.clear();
    lastIcons_.clear();
    for (const char* value : {"weapon_items_text", "weapon_items_icons", "selected_weapon_text", "selected_weapon_index"})
        kit_.EmitText(value, L"");
}
