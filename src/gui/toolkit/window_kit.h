// The bound values of one window manager, by name: registered under the manager's name in the binding
// registry and emitted by name. A name the manager does not register is a programming error (logged).
#pragma once

#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/binding_registry.h"

#include <glog/logging.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class BoundValueTable
{
public:
    BoundValueTable(std::string owner, const std::vector<std::string_view>& textNames,
                    const std::vector<std::string_view>& flagNames)
        : owner_(std::move(owner))
    {
        for (const std::string_view name : textNames)
            texts_.try_emplace(std::string(name));
        for (const std::string_view name : flagNames)
            flags_.try_emplace(std::string(name));
    }
    BoundValueTable(const BoundValueTable&) = delete;
    BoundValueTable& operator=(const BoundValueTable&) = delete;

    void Register(qvgui::BindingRegistry& registry)
    {
        for (auto& [name, signal] : texts_)
            registry.AddSignal({owner_, name}, &signal);
        for (auto& [name, signal] : flags_)
            registry.AddSignal({owner_, name}, &signal);
    }
    // Removes only the entries that still point at these values.
    void Unregister(qvgui::BindingRegistry& registry)
    {
        for (auto& [name, signal] : texts_)
            registry.RemoveSignal({owner_, name}, &signal);
        for (auto& [name, signal] : flags_)
            registry.RemoveSignal({owner_, name}, &signal);
    }

    void EmitText(std::string_view name, const irr::core::stringw& text)
    {
        if (bound::TextValue* value = Text(name))
            value->emit(text);
    }
    void EmitFlag(std::string_view name, bool flag)
    {
        if (bound::FlagValue* value = Flag(name))
            value->emit(flag);
    }
    bound::TextValue* Text(std::string_view name)
    {
        const auto found = texts_.find(name);
        if (found != texts_.end())
            return &found->second;
        LOG(ERROR) << owner_ << " has no text value " << name;
        return nullptr;
    }
    bound::FlagValue* Flag(std::string_view name)
    {
        const auto found = flags_.find(name);
        if (found != flags_.end())
            return &found->second;
        LOG(ERROR) << owner_ << " has no flag value " << name;
        return nullptr;
    }

private:
    std::string owner_;
    std::map<std::string, bound::TextValue, std::less<>> texts_;
    std::map<std::string, bound::FlagValue, std::less<>> flags_;
};
