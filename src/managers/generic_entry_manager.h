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

    // Opens a text prompt with its caption and initial text, lines tall and width pixels wide, and
    // connects its OK signal (the edited text) to the named slot of the target (none: nothing is told).
    // Each prompt is a dialog of its own; several may be open at once, and each answers once.
    virtual void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                           const std::string& slotName, int32_t lines, int32_t width) = 0;
    // Opens the quantity entry with the prompt and the initial amount (decimal text) between the limits;
    // the entry itself reaches the target's named slot when the player confirms or cancels it.
    virtual void OpenQuantityEntry(const std::wstring& prompt, const std::wstring& initial, ILogicHandler* target,
                                   const std::string& slotName, const std::wstring& confirm, int64_t minimum,
                                   int64_t maximum) = 0;
};

} // namespace managers
