// The prompts' manager as a test double: each prompt opened is kept as one line of its arguments joined by
// "|" (text prompt: caption, text, slot, lines, width; quantity prompt: prompt, initial, slot, confirm,
// minimum, maximum).
#pragma once

#include "managers/generic_entry_manager.h"

#include <string>
#include <vector>

struct RecordingPrompts final : managers::GenericEntryManager
{
    void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler*, const std::string& slot,
                   int32_t lines, int32_t width) override
    {
        opened.push_back(caption + L"|" + text + L"|" + std::wstring(slot.begin(), slot.end()) + L"|" +
                         std::to_wstring(lines) + L"|" + std::to_wstring(width));
    }
    void OpenQuantityEntry(const std::wstring& prompt, const std::wstring& initial, ILogicHandler*,
                           const std::string& slot, const std::wstring& confirm, int64_t minimum,
                           int64_t maximum) override
    {
        opened.push_back(prompt + L"|" + initial + L"|" + std::wstring(slot.begin(), slot.end()) + L"|" + confirm +
                         L"|" + std::to_wstring(minimum) + L"|" + std::to_wstring(maximum));
    }
    std::vector<std::wstring> opened;
};
