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
