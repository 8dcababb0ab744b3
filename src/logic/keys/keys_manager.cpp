#include "logic/keys/keys_manager.h"

#include "core/config.h"
#include "gui/input/input_device_manager.h"

#include <glog/logging.h>

namespace
{

constexpr std::string_view kTextValues[] = {"static_info_text", "table_action_text", "table_action_data"};

QVGUI_SLOT_CONNECTOR(OnCreateKeys, KeysManager, &KeysManager::OnCreateKeys)
QVGUI_SLOT_CONNECTOR(ChangeKeyController, KeysManager, &KeysManager::ChangeKeyController)
QVGUI_SLOT_CONNECTOR(SetButtonInfo, KeysManager, &KeysManager::SetButtonInfo, const irr::core::stringw&)

constexpr qvgui::NamedSlot kKeysSlots[] = {
    qvgui::slotOf<OnCreateKeysC>(), qvgui::slotOf<ChangeKeyControllerC>(), qvgui::slotOf<SetButtonInfoC>()};

} // namespace

std::span<const std::string_view> KeysManager::TextValueNames()
{
    return kTextValues;
}

std::span<const qvgui::NamedSlot> KeysManager::Slots()
{
    return kKeysSlots;
}

KeysManager::KeysManager(qvgui::BindingRegistry& registry, KeysHost& host)
    : host_(host), registry_(registry), values_(kName, {std::begin(kTextValues), std::end(kTextValues)}, {})
{
    values_.Register(registry);
    registry.AddSignal({kName, std::string(kSelectedValue)}, &selected_);
    registration_ = qvgui::BindingRegistration(registry, kKeysSlots, kName, this);

    editedBindings = input::ControllerBindings();
    const input::InputDeviceManager* devices = host_.InputDevices();
    if (devices == nullptr)
    {
        LOG(ERROR) << "No input device manager present.";
        return;
    }
    for (const auto& [id, binding] : editedBindings.actions)
    {
        std::wstring name;
        if (!devices->GetBindingName(binding.input, name))
            name.clear();
        keyNames[binding.displayName] = name;
    }
}

KeysManager::~KeysManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
    registration_.clear();
    values_.Unregister(registry_);
    registry_.RemoveSignal({kName, std::string(kSelectedValue)}, &selected_);
}

void KeysManager::Emit(std::string_view name, const std::wstring& text)
{
    values_.EmitText(name, irr::core::stringw(text.c_str()));
}

void KeysManager::RefreshActionTable()
{
    std::wstring table;
    std::wstring data;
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
        const std::wstring displayName = action->second.displayName;
        input::SetActionBinding(editedBindings, id, captured, displayName);
        std::wstring name;
        if (devices->GetBindingName(captured, name) && !name.empty())
        {
            keyNames[displayName] = name;
            RefreshActionTable();
        }
    }
    Emit("static_info_text", host_.GetString("id_key_info"));
}

void KeysManager::ChangeKeyController()
{
    input::ControllerBindings() = editedBindings;
    Config* config = host_.GetConfig();
    TiXmlElement* controller = config != nullptr ? config->GetControllerElement() : nullptr;
    if (controller == nullptr)
        return;
    input::WriteControllerBindings(*controller);
    if (!config->WriteDocument())
        LOG(ERROR) << "The key bindings could not be saved to the settings file";
}
