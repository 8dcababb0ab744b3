// The binding registry: named slot holders, named signals and named slot connectors, and the bindings
// between them, made as soon as both ends exist. It owns none of them: each owner removes its own names
// before it goes away. Main thread only.
#pragma once

#include "gui/bound_values/bound_values.h"
#include "core/sigslot.h"
#include "gui/toolkit/held_reference.h"

#include <map>
#include <set>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qvgui
{

using SignalKey = bound::SignalKey;
// A holder name and a slot name.
using SlotKey = std::pair<std::string, std::string>;
using SlotHolder = sigslot::has_slots<sigslot::multi_threaded_local>;

// Connects a signal of one exact type to one member operation of one holder class; refuses (false,
// nothing connected) a signal of any other type or a holder of another class.
class IConnectionSignalToSlot
{
public:
    virtual bool connect(sigslot::_signal_base* signal, SlotHolder* holder) = 0;

protected:
    ~IConnectionSignalToSlot() = default;
};

// The connector of Holder's member operation taking Args: the signal's dynamic type must be exactly the
// signal of Args (a compatible argument type is not enough); the holder may be Holder or derived from it.
template <class Holder, class... Args> class MemberConnector : public IConnectionSignalToSlot
{
public:
    using Member = void (Holder::*)(Args...);
    using Signal = sigslot::_signal<sigslot::multi_threaded_local, Args...>;

    explicit constexpr MemberConnector(Member member) : member_(member) {}

    bool connect(sigslot::_signal_base* signal, SlotHolder* holder) override
    {
        if (!signal || !holder || typeid(*signal) != typeid(Signal))
            return false;
        auto* target = dynamic_cast<Holder*>(holder);
        if (!target)
            return false;
        static_cast<Signal*>(signal)->connect(target, member_);
        return true;
    }

private:
    Member member_;
};

// Declares the connector class of the named slot Slot, named after it with a final C (hideC for "hide"):
// it binds Holder's member operation Member, which takes Args (of an overloaded name, the form taking
// Args). Every named slot is declared this way, in the header or source of the class it serves; slotOf
// gives its one shared instance under the slot name (docs/named-slots.md).
#define QVGUI_SLOT_CONNECTOR(Slot, Holder, Member, ...)                                                      \
    class Slot##C final : public ::qvgui::MemberConnector<Holder __VA_OPT__(, ) __VA_ARGS__>                 \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char* kSlotName = #Slot;                                                      \
        Slot##C() : MemberConnector(Member) {}                                                               \
    };

// A slot name and the connector registered under it.
struct NamedSlot
{
    const char* name;
    IConnectionSignalToSlot* connector;
};

// The one instance of a connector class: a connector keeps nothing but its member operation, so every
// holder of the class and every registry share it, for the whole program.
template <class Connector> Connector sharedConnector{};

// The shared connector of a class declared with QVGUI_SLOT_CONNECTOR, under its slot name.
template <class Connector> constexpr NamedSlot slotOf()
{
    return {Connector::kSlotName, &sharedConnector<Connector>};
}

// A binding that waits for a missing end.
struct PendingBinding
{
    std::string signalOwner;
    std::string signalName;
    std::string holderName;
    std::string slotName;

    auto operator<=>(const PendingBinding&) const = default;
};

class BindingRegistry : public bound::ISignalRegistry
{
public:
    // Each stores under a free name only (the first registration wins) and answers whether it stored.
    // A stored holder or signal makes the pending bindings that name it, with the connectors registered
    // at that moment.
    bool AddSlot(const std::string& slotName, IConnectionSignalToSlot* connector);
    bool AddHolder(const std::string& holderName, SlotHolder* holder);
    bool AddSignal(const SignalKey& key, sigslot::_signal_base* signal) override;
    // Adds each slot in order, as AddSlot does. The connectors of a widget class are added so by every
    // widget of the class and never removed: they are static and serve any widget of the class.
    void AddSlots(std::span<const NamedSlot> slots);

    void RemoveSlot(const std::string& slotName);
    void RemoveHolder(const std::string& holderName);
    // The signal that was registered under the key, or null.
    sigslot::_signal_base* RemoveSignal(const SignalKey& key);
    // Remove the entry only while it points at the given object, so a second object of the same name
    // cannot remove the first one's entry.
    void RemoveSlot(const std::string& slotName, const IConnectionSignalToSlot* connector);
    void RemoveHolder(const std::string& holderName, const SlotHolder* holder);
    void RemoveSignal(const SignalKey& key, const sigslot::_signal_base* signal);

    sigslot::_signal_base* FindSignal(const SignalKey& key) const;
    // The names of the signals registered under the owner, and whether a holder has the name.
    std::vector<std::string> SignalsOf(const std::string& owner) const;
    bool HasHolder(const std::string& holderName) const { return holders_.count(holderName) != 0; }
    bool HasSlot(const std::string& slotName) const { return slots_.count(slotName) != 0; }

    // Connects a signal the caller holds to a named slot of a named holder; nothing waits.
    bool Connect(sigslot::_signal_base* signal, const SlotKey& slot);
    // Connects a signal the caller holds to the named slot of a holder the caller holds.
    bool ConnectToHolder(sigslot::_signal_base* signal, SlotHolder* holder, const std::string& slotName);
    // Connects a named signal to the named slot of a holder the caller holds.
    bool ConnectSignalToNamedSlot(const SignalKey& key, SlotHolder* holder, const std::string& slotName);
    // Connects when all three names exist and the connector accepts; otherwise, with keepPending, the
    // binding waits (answer true) and is made whenever its signal or its holder is registered anew.
    bool ConnectByName(const SignalKey& key, const SlotKey& slot, bool keepPending);

    // The waiting bindings in the order they were stored.
    const std::vector<PendingBinding>& Pending() const { return pending_; }

private:
    std::map<std::string, SlotHolder*> holders_;
    std::map<SignalKey, sigslot::_signal_base*> signals_;
    std::map<std::string, IConnectionSignalToSlot*> slots_;

    // Pending records are kept (a dialog built again gets its bindings again) but each only once, so
    // building and removing dialogs does not grow them without bound.
    std::vector<PendingBinding> pending_;
    std::set<PendingBinding> pendingSet_;
    std::multimap<SignalKey, std::size_t> pendingBySignal_;
    std::multimap<std::string, std::size_t> pendingByHolder_;
};

// What one owner stores in a binding registry: its slot connectors and, when it names one, itself as a
// slot holder (after its slots, so the bindings waiting for the holder find them). A name is stored only
// when free (the first registration wins). The owner keeps the registration as a member, or clears it
// where it must leave the registry; then it removes exactly the entries it stored, never another owner's.
// The registry must outlive it: an owner that may release the registry's owner in its own destructor
// clears the registration first.
class BindingRegistration
{
public:
    BindingRegistration() = default;
    BindingRegistration(BindingRegistry& registry, std::span<const NamedSlot> slots,
                        std::string holderName = {}, SlotHolder* holder = nullptr);
    ~BindingRegistration() { clear(); }
    BindingRegistration(BindingRegistration&& other) noexcept;
    BindingRegistration& operator=(BindingRegistration&& other) noexcept;

    // Whether the holder was stored under its name (false when the name was taken or none was given).
    bool holderStored() const { return holder_ != nullptr; }
    // Removes what this registration stored; it is empty afterwards.
    void clear();

private:
    BindingRegistry* registry_ = nullptr;
    std::vector<NamedSlot> slots_;
    std::string holderName_;
    SlotHolder* holder_ = nullptr;
};

// Reads the bindings file (UI/XML/bindings.xml): every "binding" of its "bindings" element that names
// "signal", "signalID", "slot" and "slotID" becomes a binding that waits for its ends. False when the
// file is missing, does not parse or has no "bindings" element.
bool ReadBindingsFile(BindingRegistry& registry, const std::string& path);

// Lets an argument-less signal reach a slot that takes one argument: binding the argument-less signal to
// `fire` emits `signal` with the fixed argument. The element whose signal it adapts owns it.
template <class T> class SignalAdapterVoid1 : public SlotHolder
{
public:
    SignalAdapterVoid1(T argument, SignalKey key) : argument(std::move(argument)), key(std::move(key)) {}

    void fire()
    {
        // A slot may destroy the owner, and the adapter with it, while the signal is emitted.
        if (owner == nullptr)
        {
            signal.emit(argument);
            return;
        }
        const HeldReference hold(owner);
        signal.emit(argument);
    }

    sigslot::signal1<const T&> signal;
    T argument;
    // The owner and signal names under which `signal` is registered.
    SignalKey key;
    // The object that owns the adapter, held while it fires; none: nothing is held.
    const irr::IReferenceCounted* owner = nullptr;
};

} // namespace qvgui
