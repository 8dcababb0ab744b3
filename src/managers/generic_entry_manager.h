// The text-entry prompt.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

class GenericEntryManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "GenericEntryManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static GenericEntryManager* Find() { return LogicManager::Find<GenericEntryManager>(kName); }

    // Opens a text entry with a caption and an initial text, lines high and width wide; its OK goes to the
    // named slot of the target (no target: closing it sends nothing anywhere). An entry already open is
    // replaced.
    virtual void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                           const std::string& slot, int32_t lines, int32_t width) = 0;
};

} // namespace managers
