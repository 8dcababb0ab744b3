/*
 * Connects signals to slots by name, whichever of signal and holder turns up first. Slots, holders
 * and signals are looked up in separate maps; a binding that cannot be made yet is kept as a
 * pending record, indexed by signal and by holder, and AddSignal and AddHolder try the records
 * that name the newcomer. AddSlot does not try them, so a slot has to be registered before the
 * later of its signal and holder. BindingRegistration ties a group of slots and a holder to one
 * object that can take them out again, and ReadBindingsFile feeds bindings in from XML.
 */
#include "gui/toolkit/binding_registry.h"

#include <tinyxml.h>

namespace qvgui
{

bool BindingRegistry::AddSlot(const std::string& slotName, IConnectionSignalToSlot* connector)
{
    // A name already taken keeps its first connector, and the result is false.
    return slots_.emplace(slotName, connector).second;
}

void BindingRegistry::AddSlots(std::span<const NamedSlot> slots)
{
    for (const NamedSlot& slot : slots)
        AddSlot(slot.name, slot.connector);
}

bool BindingRegistry::AddHolder(const std::string& holderName, SlotHolder* holder)
{
    // A refused holder stops here, so pending bindings are not connected to an object the registry
    // does not know by that name.
    if (!holders_.emplace(holderName, holder).second)
        return false;
    auto [first, last] = pendingByHolder_.equal_range(holderName);
    for (auto it = first; it != last; ++it)
    {
        // The record stays after it is connected, so a holder removed and added again under the
        // same name is connected anew.
        const PendingBinding& record = pending_[it->second];
        auto signal = signals_.find({record.signalOwner, record.signalName});
        auto connector = slots_.find(record.slotName);
        // A missing signal is no failure: the record waits, and AddSignal makes the connection
        // when the signal arrives. Since the connection is made by whichever side comes second, it
        // is made once.
        if (signal != signals_.end() && connector != slots_.end())
            connector->second->connect(signal->second, holder);
    }
    return true;
}

bool BindingRegistry::AddSignal(const SignalKey& key, sigslot::_signal_base* signal)
{
    if (!signals_.emplace(key, signal).second)
        return false;
    auto [first, last] = pendingBySignal_.equal_range(key);
    for (auto it = first; it != last; ++it)
    {
        // The mirror of the loop in AddHolder, with the holder looked up and the signal given.
        const PendingBinding& record = pending_[it->second];
        auto holder = holders_.find(record.holderName);
        auto connector = slots_.find(record.slotName);
        if (holder != holders_.end() && connector != slots_.end())
            connector->second->connect(signal, holder->second);
    }
    return true;
}

void BindingRegistry::RemoveSlot(const std::string& slotName)
{
    // Erases whatever connector holds the name; the overload that also takes a connector erases
    // only that one.
    slots_.erase(slotName);
}

void BindingRegistry::RemoveHolder(const std::string& holderName)
{
    holders_.erase(holderName);
}

sigslot::_signal_base* BindingRegistry::RemoveSignal(const SignalKey& key)
{
    auto it = signals_.find(key);
    if (it == signals_.end())
        return nullptr;
    sigslot::_signal_base* signal = it->second;
    // Only the entry goes: connections already made are not undone here, and the pointer is handed
    // back to the caller.
    signals_.erase(it);
    return signal;
}

void BindingRegistry::RemoveSlot(const std::string& slotName, const IConnectionSignalToSlot* connector)
{
    auto it = slots_.find(slotName);
    // The name may have passed to another connector since; comparing the pointer keeps a late
    // removal from taking out the newer entry. The holder and signal overloads below do the same.
    if (it != slots_.end() && it->second == connector)
        slots_.erase(it);
}

void BindingRegistry::RemoveHolder(const std::string& holderName, const SlotHolder* holder)
{
    auto it = holders_.find(holderName);
    if (it != holders_.end() && it->second == holder)
        holders_.erase(it);
}

void BindingRegistry::RemoveSignal(const SignalKey& key, const sigslot::_signal_base* signal)
{
    auto it = signals_.find(key);
    if (it != signals_.end() && it->second == signal)
        signals_.erase(it);
}

sigslot::_signal_base* BindingRegistry::FindSignal(const SignalKey& key) const
{
    auto it = signals_.find(key);
    return it == signals_.end() ? nullptr : it->second;
}

std::vector<std::string> BindingRegistry::SignalsOf(const std::string& owner) const
{
    std::vector<std::string> names;
    // Keys sort by owner and then by name, and an empty name sorts before any other, so the walk
    // starts at the owner's first signal and ends at the next owner. The names come out sorted.
    for (auto it = signals_.lower_bound({owner, std::string()}); it != signals_.end() && it->first.first == owner;
         ++it)
        names.push_back(it->first.second);
    return names;
}

bool BindingRegistry::Connect(sigslot::_signal_base* signal, const SlotKey& slot)
{
    auto holder = holders_.find(slot.first);
    if (holder == holders_.end())
        return false;
    return ConnectToHolder(signal, holder->second, slot.second);
}

bool BindingRegistry::ConnectToHolder(sigslot::_signal_base* signal, SlotHolder* holder,
                                      const std::string& slotName)
{
    auto connector = slots_.find(slotName);
    // False either when the slot name is unknown or when the connector itself refuses the pair.
    return connector != slots_.end() && connector->second->connect(signal, holder);
}

bool BindingRegistry::ConnectSignalToNamedSlot(const SignalKey& key, SlotHolder* holder,
                                               const std::string& slotName)
{
    auto signal = signals_.find(key);
    return signal != signals_.end() && ConnectToHolder(signal->second, holder, slotName);
}

bool BindingRegistry::ConnectByName(const SignalKey& key, const SlotKey& slot, bool keepPending)
{
    auto signal = signals_.find(key);
    // Both names are tried at once; a binding made here is not recorded, so it is not repeated if
    // the holder or signal is registered again later.
    const bool made = signal != signals_.end() && Connect(signal->second, slot);
    if (made || !keepPending)
        return made;
    PendingBinding record{key.first, key.second, slot.first, slot.second};
    // The set lets the same binding in once. Without it, reading one bindings file twice would
    // connect the signal twice when its holder arrives.
    if (pendingSet_.insert(record).second)
    {
        // The indexes hold positions rather than pointers, because the vector may move its records
        // as it grows.
        const std::size_t index = pending_.size();
        pending_.push_back(std::move(record));
        pendingBySignal_.emplace(key, index);
        pendingByHolder_.emplace(slot.first, index);
    }
    // True here means that the binding is kept, not that it is connected.
    return true;
}

BindingRegistration::BindingRegistration(BindingRegistry& registry, std::span<const NamedSlot> slots,
                                         std::string holderName, SlotHolder* holder)
    : registry_(&registry)
{
    // Slots go in before the holder, because AddHolder connects pending bindings at once and needs
    // their connectors. Only accepted slots are remembered: if another registration already holds
    // the same name and connector, clearing this one must not remove that entry.
    for (const NamedSlot& slot : slots)
        if (registry.AddSlot(slot.name, slot.connector))
            slots_.push_back(slot);
    if (holder && registry.AddHolder(holderName, holder))
    {
        holderName_ = std::move(holderName);
        holder_ = holder;
    }
}

BindingRegistration::BindingRegistration(BindingRegistration&& other) noexcept
    : registry_(std::exchange(other.registry_, nullptr)), slots_(std::move(other.slots_)),
      holderName_(std::move(other.holderName_)), holder_(std::exchange(other.holder_, nullptr))
{
    // A moved-from vector is only promised to be valid, not empty, so it is emptied explicitly.
    other.slots_.clear();
}

BindingRegistration& BindingRegistration::operator=(BindingRegistration&& other) noexcept
{
    if (this != &other)
    {
        // What this object registered has to leave its registry before the fields are overwritten,
        // or nothing would remember to remove it.
        clear();
        registry_ = std::exchange(other.registry_, nullptr);
        slots_ = std::move(other.slots_);
        other.slots_.clear();
        holderName_ = std::move(other.holderName_);
        holder_ = std::exchange(other.holder_, nullptr);
    }
    return *this;
}

void BindingRegistration::clear()
{
    // A null registry marks an object that was moved from or already cleared, so a repeated call
    // does nothing.
    if (!registry_)
        return;
    if (holder_)
        registry_->RemoveHolder(holderName_, holder_);
    for (const NamedSlot& slot : slots_)
        registry_->RemoveSlot(slot.name, slot.connector);
    registry_ = nullptr;
    slots_.clear();
    holderName_.clear();
    holder_ = nullptr;
}

bool ReadBindingsFile(BindingRegistry& registry, const std::string& path)
{
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return false;
    TiXmlElement* bindings = document.FirstChildElement("bindings");
    if (!bindings)
        return false;
    for (TiXmlElement* binding = bindings->FirstChildElement("binding"); binding;
         binding = binding->NextSiblingElement("binding"))
    {
        const char* signal = binding->Attribute("signal");
        const char* owner = binding->Attribute("signalID");
        const char* slot = binding->Attribute("slot");
        const char* holder = binding->Attribute("slotID");
        // A binding with an attribute missing is skipped. The rest are kept when they cannot be
        // made yet, so the file can be read before its signals and holders exist. In both keys the
        // owning object comes first: signal "clicked" of "ok" is {"ok", "clicked"}.
        if (signal && owner && slot && holder)
            registry.ConnectByName({owner, signal}, {holder, slot}, true);
    }
    return true;
}

} // namespace qvgui
