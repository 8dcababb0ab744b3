// The controller binding table: which input drives each action. Read from and written to the `controller`
// element of the settings (`button` and `axis` children).
#pragma once

#include <cstdint>
#include <map>
#include <string>

class Config;
class TiXmlElement;

namespace input
{

enum DeviceType : int32_t
{
    kKeyboard = 1,
    kMouse = 2,
    kJoystick = 3,
};

// One input: a key, a mouse button, a joystick button or one direction of a joystick axis.
struct InputRecord
{
    int32_t deviceType = kKeyboard;
    int32_t joystickIndex = 0;
    // Key code, mouse button (0 left, 1 right, 2 middle), joystick button or axis. Keyboard 0: unbound.
    int32_t code = 0;
    // Joystick axes only: -1 or +1, the direction that holds the action; 0 for a button.
    int32_t axisDirection = 0;

    bool operator==(const InputRecord&) const = default;
};

struct ActionBinding
{
    InputRecord input;
    std::wstring displayName;
};

struct ControllerBindingTable
{
    // By action id.
    std::map<int32_t, ActionBinding> actions;
};

// The process-wide table. Main thread only.
ControllerBindingTable& ControllerBindings();

// Inserts or replaces the action's binding in the table.
void SetActionBinding(ControllerBindingTable& table, int32_t actionId, const InputRecord& input,
                      const std::wstring& displayName);

// Every action of the action table on its default key.
ControllerBindingTable DefaultControllerBindings();

// The table the element describes, over the defaults: each child names an action and its input; a child with
// an unknown action, device, code or joystick index is skipped and logged.
ControllerBindingTable ReadControllerBindings(const TiXmlElement& controller);
// Replaces the element's `button` and `axis` children with the process-wide table.
void WriteControllerBindings(TiXmlElement& controller);
// Start-up: the process-wide table from the settings' `controller` element; an element without bindings
// gets the defaults written into it and the settings file is written at once.
void LoadControllerBindings(Config& config);
// The same for any table.
void WriteControllerBindings(TiXmlElement& controller, const ControllerBindingTable& table);

} // namespace input
