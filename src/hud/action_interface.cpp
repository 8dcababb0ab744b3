/*
 * Maps action tags to interfaces and balances their reference counts, moving the generation on
 * changes so that callers can tell when a kept look-up is stale.
 */
#include "hud/action_interface.h"

namespace qvgui
{

IActionInterface::~IActionInterface()
{
    guard_[0] = kDead;
    guard_[1] = kDead;
}

const irr::core::stringw& IActionInterface::NoText()
{
    static const irr::core::stringw empty;
    return empty;
}

ActionRegistry& ActionRegistry::Get()
{
    static ActionRegistry registry;
    return registry;
}

IActionInterface* ActionRegistry::Find(const std::string& tag) const
{
    if (tag.empty())
        return nullptr;
    // Set accepts a null interface, so a tag can be contained and still find nothing.
    const auto found = entries_.find(tag);
    if (found == entries_.end() || found->second == nullptr || !found->second->IsAlive())
        return nullptr;
    return found->second;
}

void ActionRegistry::Set(const std::string& tag, IActionInterface* action)
{
    ++generation_;
    IActionInterface*& entry = entries_[tag];
    if (entry == action)
    {
        // The caller's reference is one too many.
        if (action)
            action->drop();
        return;
    }
    // The new interface is in place before the old one is dropped, so a destructor that looks up
    // the tag meets the new one.
    IActionInterface* old = entry;
    entry = action;
    if (old)
        old->drop();
}

void ActionRegistry::Remove(const std::string& tag)
{
    const auto found = entries_.find(tag);
    if (found == entries_.end())
        return;
    ++generation_;
    IActionInterface* action = found->second;
    entries_.erase(found);
    if (action)
        action->drop();
}

void ActionRegistry::Clear()
{
    ++generation_;
    std::map<std::string, IActionInterface*> entries;
    // Dropping from a local map keeps the loop valid even if a destructor calls Remove.
    entries.swap(entries_);
    for (auto& [tag, action] : entries)
        if (action)
            action->drop();
}

} // namespace qvgui
