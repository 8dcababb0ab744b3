// The text-entry dialog that server prompts open.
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

    // The manager when the logic manager holds one under kName; else null.
    static GenericEntryManager* Find() { return LogicManager::Find<GenericEntryManager>(kName); }

    // Opens the entry dialog with its caption and initial text, lines tall and width pixels wide, and
    // connects its OK signal (the edited text) to the named slot of the target (none: nothing is told). An
    // entry already open is replaced, so only the latest entry answers.
    virtual void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                           const std::string& slotName, int32_t lines, int32_t width) = 0;
};

} // namespace managers
