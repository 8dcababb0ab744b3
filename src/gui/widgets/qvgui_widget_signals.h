// A widget's own named signals, registered under its element name beside the element's.
#pragma once

#include "gui/toolkit/binding_registry.h"

#include <string>
#include <vector>

namespace qvgui
{

struct NamedSignal
{
    const char* name;
    sigslot::_signal_base* signal;
};
using NamedSignals = std::vector<NamedSignal>;

inline void addNamedSignals(BindingRegistry& registry, const std::string& owner, const NamedSignals& signals)
{
    for (const NamedSignal& entry : signals)
        registry.AddSignal({owner, entry.name}, entry.signal);
}

// Removes only the entries that still point at these signals.
inline void removeNamedSignals(BindingRegistry& registry, const std::string& owner,
                               const NamedSignals& signals)
{
    for (const NamedSignal& entry : signals)
        registry.RemoveSignal({owner, entry.name}, entry.signal);
}

} // namespace qvgui
