// The window kit: a window manager declares its named slots and bound values once, in two tables, and one
// WindowKit member registers them with itself as holder and removes them when the manager goes
// (docs/window-managers.md shows the whole pattern with the key-binding window):
//
//     #define KEYS_MANAGER_SLOTS(SLOT) SLOT(OnCreateKeys, &KeysManager::OnCreateKeys) ...
//     QVGUI_SLOT_TABLE(kKeysSlots, KEYS_MANAGER_SLOTS)
//     constexpr qvgui::BoundValueName kKeysValues[] = {{"static_info_text", Text}, ...};
//     constexpr qvgui::WindowDeclaration kKeysWindow{KeysManager::kName, kKeysSlots, kKeysValues};
//
// Each SLOT row gives the name the layout binds, the member it calls and, from the name, the connector class
// <Name>C. A value is emitted by its name; a name the declaration lacks is a programming error (logged).
#pragma once

#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/binding_registry.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qvgui
{

// The argument and holder types of a member operation of a holder, read from its pointer type.
template <class Member> struct MemberTraits;
template <class Holder, class... Args> struct MemberTraits<void (Holder::*)(Args...)>
{
    using Connector = MemberConnector<Holder, Args...>;
};

// The connector of one member operation (an overloaded name needs a static_cast to the wanted form).
template <auto Member> class BoundMemberConnector : public MemberTraits<decltype(Member)>::Connector
{
public:
    constexpr BoundMemberConnector() : MemberTraits<decltype(Member)>::Connector(Member) {}
};

// The two expansions of a slot table's rows: the connector class <Slot>C, then its entry in the table.
#define QVGUI_SLOT_TABLE_CONNECTOR(Slot, Member)                                                             \
    class Slot##C final : public ::qvgui::BoundMemberConnector<Member>                                       \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char* kSlotName = #Slot;                                                      \
    };
#define QVGUI_SLOT_TABLE_ENTRY(Slot, Member) ::qvgui::slotOf<Slot##C>(),

// Declares the connector of every row of ROWS (a macro taking the row macro, one SLOT(Name, &Holder::Member)
// per slot) and the table `Table` of their named slots, in row order.
#define QVGUI_SLOT_TABLE(Table, ROWS)                                                                        \
    ROWS(QVGUI_SLOT_TABLE_CONNECTOR)                                                                         \
    constexpr ::qvgui::NamedSlot Table[] = {ROWS(QVGUI_SLOT_TABLE_ENTRY)};

using IndexValue = sigslot::signal1<int32_t>;

// The payload kinds of a window's bound values: a text, a flag, an event without payload, an index.
enum class ValueKind
{
    Text,
    Flag,
    Event,
    Index,
};

// A bound value's name and kind: a text unless another kind is given.
struct BoundValueName
{
    std::string_view name;
    ValueKind kind = ValueKind::Text;
};

// What a window manager registers: the holder name (also the owner of its values), its slots and its values.
struct WindowDeclaration
{
    const char* holderName;
    std::span<const NamedSlot> slots;
    std::span<const BoundValueName> values;

    // The value names of one kind, in declaration order.
    std::vector<std::string> ValueNames(ValueKind kind) const;
    // Every value name, in declaration order.
    std::vector<std::string> ValueNames() const;
};

// The registration of one window manager: its slots, itself as holder, then its values, each under a free
// name only; it removes exactly what it stored when it goes or is cleared. The registry must outlive it.
class WindowKit
{
public:
    WindowKit(BindingRegistry& registry, const WindowDeclaration& declaration, SlotHolder* holder);
    ~WindowKit() { clear(); }
    WindowKit(const WindowKit&) = delete;
    WindowKit& operator=(const WindowKit&) = delete;

    // Removes the slots, the holder and the values this kit stored (a destructor that may release the
    // registry's environment calls it first).
    void clear();

    void EmitText(std::string_view name, const irr::core::stringw& text);
    void EmitFlag(std::string_view name, bool flag);
    void EmitEvent(std::string_view name);
    void EmitIndex(std::string_view name, int32_t index);

    // The value of the name and kind; null (logged) when the declaration has none.
    bound::TextValue* Text(std::string_view name) { return Find<bound::TextValue>(name); }
    bound::FlagValue* Flag(std::string_view name) { return Find<bound::FlagValue>(name); }
    bound::NoneValue* Event(std::string_view name) { return Find<bound::NoneValue>(name); }
    IndexValue* Index(std::string_view name) { return Find<IndexValue>(name); }

private:
    using Value = std::variant<bound::TextValue, bound::FlagValue, bound::NoneValue, IndexValue>;

    template <class Signal> Signal* Find(std::string_view name)
    {
        const auto found = values_.find(name);
        if (found != values_.end())
            if (auto* value = std::get_if<Signal>(&found->second))
                return value;
        ReportMissing(name);
        return nullptr;
    }
    void ReportMissing(std::string_view name) const;
    static sigslot::_signal_base* Signal(Value& value);

    BindingRegistry* registry_;
    std::string owner_;
    BindingRegistration registration_;
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace qvgui
