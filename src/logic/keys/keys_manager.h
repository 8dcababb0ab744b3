// The key-binding window's manager: lists every ship-control action with the input bound to it and lets the
// player rebind one by pressing the new key or joystick button. It edits a private copy of the process-wide
// controller binding table, taken once at construction, and writes it back (into the table and the
// settings' "controller" element) only when the changes are applied. The dialog binds to its bound values
// and named slots under the name "KeysManager".
#pragma once

#include "gui/input/controller_bindings.h"
#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class Config;

namespace input
{
class InputDeviceManager;
}

// What the key-binding manager needs of the client application.
class KeysHost
{
public:
    virtual ~KeysHost() = default;
    // A string-table text (the id itself without a table).
    virtual std::wstring GetString(const char* id) = 0;
    virtual Config* GetConfig() = 0;
    // The input devices; none without an engine device.
    virtual input::InputDeviceManager* InputDevices() = 0;
    // One turn of the device loop while an input is captured (false once the device stopped); empty: the
    // device's own loop.
    virtual std::function<bool()> CaptureLoop() { return {}; }
};

class KeysManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "KeysManager";
    using IndexValue = qvgui::IndexValue;
    static constexpr std::string_view kSelectedValue = "table_action_selected";

    // Its named slots and bound values.
    static const qvgui::WindowDeclaration& Window();

    KeysManager(qvgui::BindingRegistry& registry, KeysHost& host);
    ~KeysManager() override;
    KeysManager(const KeysManager&) = delete;
    KeysManager& operator=(const KeysManager&) = delete;

    // Named slots.
    void OnCreateKeys() { RefreshActionTable(); }
    void ChangeKeyController();
    void SetButtonInfo(const irr::core::stringw& actionName);

    void RefreshActionTable();

    // The bindings being edited, and what the table shows: input name by action display name.
    input::ControllerBindingTable editedBindings;
    std::map<std::wstring, std::wstring> keyNames;

private:
    void Emit(std::string_view name, const std::wstring& text);

    KeysHost& host_;
    qvgui::WindowKit kit_;
};
