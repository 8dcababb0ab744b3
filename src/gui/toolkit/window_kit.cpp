/*
 * Builds one signal per declared value, puts their addresses in the binding registry and sends
 * emits to them by name. The constructor and clear mirror each other: slots and holder are handled
 * through registration_ first, the values after them. Each emit looks its signal up by name and
 * kind, so a mismatch in either is logged and nothing is sent.
 */
#include "gui/toolkit/window_kit.h"

#include <glog/logging.h>

namespace qvgui
{

std::vector<std::string> WindowDeclaration::ValueNames(ValueKind kind) const
{
    std::vector<std::string> names;
    for (const BoundValueName& value : values)
        if (value.kind == kind)
            names.emplace_back(value.name);
    return names;
}

std::vector<std::string> WindowDeclaration::ValueNames() const
{
    std::vector<std::string> names;
    for (const BoundValueName& value : values)
        names.emplace_back(value.name);
    return names;
}

WindowKit::WindowKit(BindingRegistry& registry, const WindowDeclaration& declaration, SlotHolder* holder)
    : registry_(&registry), owner_(declaration.holderName),
      registration_(registry, declaration.slots, declaration.holderName, holder)
{
    // A name declared twice keeps its first kind, because try_emplace leaves an existing entry
    // alone.
    for (const BoundValueName& value : declaration.values)
    {
        const std::string name(value.name);
        switch (value.kind)
        {
        case ValueKind::Text:
            values_.try_emplace(name, std::in_place_type<bound::TextValue>);
            break;
        case ValueKind::Flag:
            values_.try_emplace(name, std::in_place_type<bound::FlagValue>);
            break;
        case ValueKind::Event:
            values_.try_emplace(name, std::in_place_type<bound::NoneValue>);
            break;
        case ValueKind::Index:
            values_.try_emplace(name, std::in_place_type<IndexValue>);
            break;
        }
    }
    // Map nodes do not move, so the addresses registered here stay valid as long as values_ keeps
    // its entries.
    for (auto& [name, value] : values_)
        registry.AddSignal({owner_, name}, Signal(value));
}

sigslot::_signal_base* WindowKit::Signal(Value& value)
{
    // The explicit return type gives every alternative the same base pointer type, as std::visit
    // requires.
    return std::visit([](auto& signal) -> sigslot::_signal_base* { return &signal; }, value);
}

void WindowKit::clear()
{
    // A null registry marks a kit already cleared, so the destructor may follow an explicit clear.
    if (registry_ == nullptr)
        return;
    registration_.clear();
    // Removes only the entries that still point at these values.
    for (auto& [name, value] : values_)
        registry_->RemoveSignal({owner_, name}, Signal(value));
    registry_ = nullptr;
}

void WindowKit::EmitText(std::string_view name, const irr::core::stringw& text)
{
    if (bound::TextValue* value = Text(name))
        value->emit(text);
}

void WindowKit::EmitFlag(std::string_view name, bool flag)
{
    if (bound::FlagValue* value = Flag(name))
        value->emit(flag);
}

void WindowKit::EmitEvent(std::string_view name)
{
    if (bound::NoneValue* value = Event(name))
        value->emit();
}

void WindowKit::EmitIndex(std::string_view name, int32_t index)
{
    if (IndexValue* value = Index(name))
        value->emit(index);
}

void WindowKit::ReportMissing(std::string_view name) const
{
    LOG(ERROR) << owner_ << " has no bound value " << name << " of that kind";
}

} // namespace qvgui
