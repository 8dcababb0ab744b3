// A KeysHost for the key-binding manager's tests: string-table texts as "<id>" (or from `strings`), the
// settings a test gives, input devices without an engine device, and a device loop that hands them one
// scripted event per turn and stops when the script ends.
#pragma once

#include "gui/input/input_device_manager.h"
#include "logic/keys/keys_manager.h"

#include <cstring>
#include <deque>
#include <functional>
#include <string>

// A key going down or up, as the device reports it.
inline irr::SEvent KeyStroke(int32_t code, bool down)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = static_cast<irr::EKEY_CODE>(code);
    event.KeyInput.PressedDown = down;
    return event;
}

class FakeKeysHost final : public KeysHost
{
public:
    std::wstring GetString(const char* id) override
    {
        return strings ? strings(id) : L"<" + std::wstring(id, id + std::strlen(id)) + L">";
    }
    Config* GetConfig() override { return config; }
    input::InputDeviceManager* InputDevices() override { return &devices; }
    std::function<bool()> CaptureLoop() override
    {
        return [this]
        {
            ++turns;
            if (events.empty())
                return false;
            devices.OnEvent(events.front());
            events.pop_front();
            return true;
        };
    }
    // A key pressed and released in the capture.
    void Press(int32_t code)
    {
        events.push_back(KeyStroke(code, true));
        events.push_back(KeyStroke(code, false));
    }

    std::function<std::wstring(const char*)> strings;
    Config* config = nullptr;
    input::InputDeviceManager devices{nullptr, {}};
    std::deque<irr::SEvent> events;
    int turns = 0;
};
