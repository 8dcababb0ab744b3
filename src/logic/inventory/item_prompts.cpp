/*
 * Yes/No questions for tossing and dissolving items, all put through one modal message box helper.
 * A caller tests with the weight check whether a toss needs asking at all, then asks; the dissolve
 * question also hands back the ids and quantities it showed, so the caller can act on them without
 * the item pointers, which may be stale once the box closes.
 */
#include "logic/inventory/item_prompts.h"

#include "core/wide_text_rules.h"
#include "model/items/item.h"
#include "services/message_box.h"

namespace
{

constexpr int32_t kKindMission = 15;
constexpr int64_t kWeightyTossValue = 100000;
constexpr int32_t kTossStyle = 2;

// The item record carries no unit value: each unit counts as worth 0, so only mission items and equipped
// items make a toss weighty.
int64_t UnitValue(const Item&)
{
    return 0;
}

} // namespace

bool ConfirmYes(const std::wstring& caption, const std::wstring& text, int32_t style)
{
    return ShowMessageBox({.text = text, .caption = caption, .buttons = kMessageBoxYes | kMessageBoxNo,
                           .style = style}) == kMessageBoxAnsweredYes;
}

bool WeightyToss(const std::vector<Item*>& items)
{
    int64_t worth = 0;
    for (const Item* item : items)
    {
        // An equipped item with quantity 0 does not count here, while a mission item counts at any
        // quantity.
        if (item->m_kind == kKindMission || (item->IsEquipped() && item->m_quantity > 0))
            return true;
        worth += static_cast<int64_t>(item->m_quantity) * UnitValue(*item);
    }
    return worth >= kWeightyTossValue;
}

bool ConfirmToss(const std::vector<Item*>& items)
{
    // No items means no box and a refusal, which also keeps front() below valid.
    if (items.empty())
        return false;
    // Three items read "these 3 items?", a single one "your 'name'?".
    const std::wstring text = L"Are you sure you want to toss " +
                              (items.size() >= 2 ? L"these " + std::to_wstring(items.size()) + L" items?"
                                                 : L"your '" + WidenBytes(items.front()->GetName()) + L"'?");
    return ConfirmYes(L"Toss item(s)?", text, kTossStyle);
}

bool ConfirmDissolve(const std::vector<Item*>& items, std::vector<std::pair<int32_t, int32_t>>& listed)
{
    std::wstring text = L"Are you sure you want to dissolve the following items?\n";
    // Emptied first because the line break below depends on it: the first listed item gets none.
    listed.clear();
    for (const Item* item : items)
    {
        if ((item->IsEquipped() && item->m_quantity > 0) || !item->IsDissolvable())
            continue;
        // One line per item: the list reads as a list.
        if (!listed.empty())
            text += L"\n";
        text += L"- " + std::to_wstring(item->m_quantity) + L" x " + WidenBytes(item->GetName());
        listed.emplace_back(item->m_itemId, item->m_quantity);
    }
    // The list is filled before the answer is known, so it holds entries after a No as well.
    return ConfirmYes(L"", text, 0);
}
