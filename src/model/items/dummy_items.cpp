/*
 * Keeps tooltip items by id and hands out negative ids for project items.
 */
#include "model/items/dummy_items.h"

#include <limits>

int32_t display_item_ids::NextProjectId()
{
    // RollPreview(3) is -1000 - 3 = -1003, one below the last preview, -1002.
    constexpr int32_t kFirst = RollPreview(kRollPreviews);
    static int32_t next = kFirst;
    const int32_t id = next;
    // Counting below the minimum would overflow, so the ids restart at -1003.
    next = next == std::numeric_limits<int32_t>::min() ? kFirst : next - 1;
    return id;
}

DummyItems& DummyItems::Instance()
{
    static DummyItems items;
    return items;
}

void DummyItems::Insert(std::shared_ptr<Item> item)
{
    const int32_t id = item->m_itemId;
    items_[id] = std::move(item);
}

std::shared_ptr<Item> DummyItems::FindByName(const std::string& name) const
{
    // The map runs in id order, so the lowest id wins among equal names.
    for (const auto& [id, item] : items_)
        if (item->m_name == name)
            return item;
    return nullptr;
}

std::shared_ptr<Item> DummyItems::Find(int32_t itemId) const
{
    auto found = items_.find(itemId);
    return found != items_.end() ? found->second : nullptr;
}
