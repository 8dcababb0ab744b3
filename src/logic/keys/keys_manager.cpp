/*
 * Lets the player rebind controls on a working copy and applies the result only on request. The
 * constructor copies the live bindings into editedBindings and builds keyNames, the readable names
 * that RefreshActionTable sends to the table. SetButtonInfo captures a new input for one action
 * and changes both, while the live bindings stay as they were. ChangeKeyController then copies the
 * edits over the live bindings and writes them to the settings.
 */
#include "logic/keys/keys_manager.h"

#include "core/config.h"
#include "gui/input/input_device_manager.h"

#include <glog/logging.h>

namespace
{

// The named slots: the name the layout binds and the member it calls.
#define KEYS_MANAGER_SLOTS(SLOT)                                                                              \
    SLOT(OnCreateKeys, &KeysManager::OnCreateKeys)                                                           \
    SLOT(ChangeKeyController, &KeysManager::ChangeKeyController)                                             \
    SLOT(SetButtonInfo, &KeysManager::SetButtonInfo)
QVGUI_SLOT_TABLE(kKeysSlots, KEYS_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The names passed to Emit must appear here with the Text kind.
constexpr qvgui::BoundValueName kKeysValues[] = {
    {"static_info_text", Text},
    {"table_action_text", Text},
    {"table_action_data", Text},
    {KeysManager::kSelectedValue, Index},
};

constexpr qvgui::WindowDeclaration kKeysWindow{KeysManager::kName, kKeysSlots, kKeysValues};

} // namespace

const qvgui::WindowDeclaration& KeysManager::Window()
{
    return kKeysWindow;
}

KeysManager::KeysManager(qvgui::BindingRegistry& registry, KeysHost& host)
    : host_(host), kit_(registry, kKeysWindow, this)
{
    editedBindings = input::ControllerBindings();
    const input::InputDeviceManager* devices = host_.InputDevices();
    // Without devices the inputs cannot be named, so keyNames stays empty, though editedBindings
    // is already filled.
    if (devices == nullptr)
    {
        LOG(ERROR) << "No input device manager present.";
        return;
    }
    for (const auto& [id, binding] : editedBindings.actions)
    {
        std::wstring name;
        // An input without a name still gets an entry, so its action appears in the table with an
        // empty key column.
        if (!devices->GetBindingName(binding.input, name))
            name.clear();
        keyNames[binding.displayName] = name;
    }
}

KeysManager::~KeysManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void KeysManager::Emit(std::string_view name, const std::wstring& text)
{
    kit_.EmitText(name, irr::core::stringw(text.c_str()));
}

void KeysManager::RefreshActionTable()
{
    std::wstring table;
    std::wstring data;
    // Both strings are built in the same pass, so the nth action in the data belongs to the nth
    // pair in the text: "Fire|Space|" goes with "Fire|".
    for (const auto& [action, input] : keyNames)
    {
        table += action + L"|" + input + L"|";
        data += action + L"|";
    }
    Emit("table_action_text", table);
    Emit("table_action_data", data);
}

void KeysManager::SetButtonInfo(const irr::core::stringw& actionName)
{
    const std::wstring wanted(actionName.c_str(), actionName.size());
    input::InputDeviceManager* devices = host_.InputDevices();
    if (devices == nullptr)
        return;
    auto action = editedBindings.actions.begin();
    // The layout hands over the display name, not the id, so the actions are searched by that
    // name. An unknown name ends the call before any text changes.
    while (action != editedBindings.actions.end() && action->second.displayName != wanted)
        ++action;
    if (action == editedBindings.actions.end())
        return;

    Emit("static_info_text", host_.GetString("id_key_wait"));
    // Modal: the capture runs the device loop until a key or joystick button is pressed and released.
    input::InputRecord captured = action->second.input;
    if (devices->CaptureInput(captured, host_.CaptureLoop()))
    {
        // An input another action uses already stays bound to both.
        const int32_t id = action->first;
        // The name is copied, so the call below does not receive a reference into the very
        // bindings it changes.
        const std::wstring displayName = action->second.displayName;
        input::SetActionBinding(editedBindings, id, captured, displayName);
        std::wstring name;
        if (devices->GetBindingName(captured, name) && !name.empty())
        {
            keyNames[displayName] = name;
            RefreshActionTable();
        }
    }
    // Sent after a cancelled capture too, or the window would go on asking for a key.
    Emit("static_info_text", host_.GetString("id_key_info"));
}

void KeysManager::ChangeKeyController()
{
    // The edits take effect before saving is tried, so they hold for the running game even if
    // there is no settings element or the write fails.
    input::ControllerBindings() = editedBindings;
    Config* config = host_.GetConfig();
    TiXmlElement* controller = config != nullptr ? config->GetControllerElement() : nullptr;
    if (controller == nullptr)
        return;
    input::WriteControllerBindings(*controller);
    if (!config->WriteDocument())
        LOG(ERROR) << "The key bindings could not be saved to the settings file";
}
