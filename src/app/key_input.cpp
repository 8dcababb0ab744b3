#include "app/key_input.h"

#include "game/ship_actions.h"
#include "gui/bound_values/bound_values.h"
#include "gui/input/controller_bindings.h"
#include "gui/input/input_device_manager.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "hud/quantity_entry.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <algorithm>

KeyCommandStateRecord KeyCommandState;
bool mPREVIOUSMODIFIER = false;

namespace
{

// The held state of every action by id, as of the last ProcessKeyActions.
std::array<bool, input::kActionSlots> held{};

} // namespace

bool KeyCommandStateRecord::operator[](std::string_view name) const
{
    const auto names = input::CommandNames();
    auto found = std::find(names.begin(), names.end(), name);
    return found != names.end() && commands[static_cast<size_t>(found - names.begin())];
}

bool IsActionActive(int32_t actionId)
{
    return actionId >= 0 && actionId < input::kActionSlots && held[static_cast<size_t>(actionId)];
}

namespace
{
// The interface hidden by a press of the hide key while it toggles.
bool hiddenByToggle = false;
} // namespace

bool InterfaceHiddenByKey()
{
    return HideInterfaceToggles ? hiddenByToggle : held[static_cast<size_t>(input::kHideUi)];
}

void ProcessKeyActions()
{
    input::InputDeviceManager* devices = input::GetInputDeviceManager();
    // Whatever this frame does with them, the presses latched since the last frame have been seen.
    struct ForgetPresses
    {
        input::InputDeviceManager* devices;
        ~ForgetPresses()
        {
            if (devices != nullptr)
                devices->ForgetSeenPresses();
        }
    } forget{devices};
    if (GetKeyActionHooks().typingActive && GetKeyActionHooks().typingActive())
    {
        // A command is for the frame its key went down: it must not repeat while the keys type.
        for (int32_t command = 0; command < input::kCommandCount; ++command)
            if (input::ActionOfCommand(command) != input::kHideUi)
                KeyCommandState.commands[static_cast<size_t>(command)] = false;
        return;
    }
    ShipInput frame;
    for (const auto& [actionId, binding] : input::ControllerBindings().actions)
    {
        if (actionId < 0 || actionId >= input::kActionSlots)
            continue;
        const auto slot = static_cast<size_t>(actionId);
        const bool now = devices != nullptr && devices->IsInputHeld(binding.input);
        // Released and pressed again since the last frame is a press too.
        frame.pressed[slot] = now && (!held[slot] || devices->WasPressed(binding.input));
        frame.changed[slot] = now != held[slot] || frame.pressed[slot];
        held[slot] = now;
    }
    frame.held = held;
    mPREVIOUSMODIFIER = held[input::kPreviousModifier];
    if (!HideInterfaceToggles)
        hiddenByToggle = false;
    else if (frame.pressed[static_cast<size_t>(input::kHideUi)])
        hiddenByToggle = !hiddenByToggle;
    for (int32_t command = 0; command < input::kCommandCount; ++command)
    {
        const auto slot = static_cast<size_t>(input::ActionOfCommand(command));
        KeyCommandState.commands[static_cast<size_t>(command)] =
            slot == static_cast<size_t>(input::kHideUi) ? InterfaceHiddenByKey() : frame.pressed[slot];
    }
    DispatchShipActions(frame);
}

bool TakesTypedText(const irr::gui::IGUIElement* focus)
{
    return dynamic_cast<const qvgui::IQVGUIEditBox*>(focus) != nullptr ||
           dynamic_cast<const qvgui::quantentry::QVGUIQuantityEntry*>(focus) != nullptr;
}

namespace
{
sigslot::signal0 chatKey;
} // namespace

void RegisterChatKey(bound::ISignalRegistry& registry)
{
    registry.AddSignal({bound::kGameManager, "chat_key"}, &chatKey);
}

bool RouteChatKey(const irr::SEvent& event)
{
    if (event.EventType != irr::EET_KEY_INPUT_EVENT || !event.KeyInput.PressedDown ||
        event.KeyInput.Key != irr::KEY_RETURN)
        return false;
    if (GameState != kGameStateInGame || LoginState.load() != kLoginStateInGame)
        return false;
    chatKey.emit();
    return true;
}
