// The items the server describes for item links (tooltips of items the player does not carry). One item
// per item id: a newer description replaces the older, which lives on while a tooltip still holds it.
// Main thread only.
#pragma once

#include "model/items/item.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Ids of the items windows build only to show them in a tooltip, kept in this cache beside the server's
// items: all negative, in ranges that never meet.
namespace display_item_ids
{
// The construction page's one blueprint item.
constexpr int32_t kBlueprint = -1;
// The neurobinding window's previews of its three rolls: roll k has kFirstRollPreview - k.
constexpr int32_t kFirstRollPreview = -1000;
constexpr int32_t kRollPreviews = 3;
constexpr int32_t RollPreview(int32_t roll) { return kFirstRollPreview - roll; }
// A fresh id for a construction project's item, below every id above; a project's id may be any number,
// so the item's id is counted, not derived from it.
int32_t NextProjectId();
} // namespace display_item_ids

class DummyItems
{
public:
    static DummyItems& Instance();

    void Insert(std::shared_ptr<Item> item);
    // The item whose name (as the server sent it) equals the text, or null.
    std::shared_ptr<Item> FindByName(const std::string& name) const;
    std::shared_ptr<Item> Find(int32_t itemId) const;
    void Remove(int32_t itemId) { items_.erase(itemId); }
    size_t Size() const { return items_.size(); }
    void Clear() { items_.clear(); }

private:
    std::map<int32_t, std::shared_ptr<Item>> items_;
};
