/*
 * Converts between the process-wide binding table and the XML children of the settings' controller
 * element. At start-up LoadControllerBindings reads existing children over the defaults, or, when
 * there are none, writes the defaults into the element and saves the document. Reading passes each
 * child through ReadChild, which checks it field by field, so a refused child leaves its action's
 * binding as it was. Writing empties the element and adds one child per action, in ascending id.
 * Ids live in memory and names in the settings; the action table translates both ways.
 */
#include "gui/input/controller_bindings.h"

#include "gui/input/input_actions.h"
#include "core/config.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <string_view>

namespace input
{
namespace
{

// Key codes and mouse buttons are bounded by the engine's key table and its three buttons; joysticks by
// what the engine's X11 device can open.
constexpr int32_t kKeyCodeLimit = 512;
constexpr int32_t kMouseButtons = 3;
constexpr int32_t kJoystickLimit = 16;
// One per bit of the 32-bit button mask; InputDeviceManager tests a button by shifting 1 by its
// code.
constexpr int32_t kJoystickButtons = 32;
constexpr int32_t kJoystickAxes = 6;

constexpr const char* kButtonElement = "button";
constexpr const char* kAxisElement = "axis";

// A type outside the enum falls to the default and is written as a keyboard.
const char* DeviceName(int32_t type)
{
    switch (type)
    {
    case kMouse:
        return "mouse";
    case kJoystick:
        return "joystick";
    default:
        return "keyboard";
    }
}

// The match is exact, including case. 0 is no DeviceType, so it marks an unknown name.
int32_t DeviceOfName(std::string_view name)
{
    if (name == "keyboard")
        return kKeyboard;
    if (name == "mouse")
        return kMouse;
    if (name == "joystick")
        return kJoystick;
    return 0;
}

// The reason a child cannot be read, or empty.
std::string ReadChild(const TiXmlElement& child, int32_t& actionId, InputRecord& input)
{
    const char* actionName = child.Attribute("action");
    const ActionInfo* action = actionName != nullptr ? FindActionByName(actionName) : nullptr;
    if (action == nullptr)
        return std::string("unknown action \"") + (actionName ? actionName : "") + "\"";
    // The outputs are filled as the checks pass, so after a failure they may hold half a record;
    // the caller drops it.
    actionId = action->id;
    const bool axis = child.ValueStr() == kAxisElement;
    const char* deviceName = child.Attribute("device");
    // An axis can only belong to a joystick, so its device attribute is not needed and
    // WriteControllerBindings leaves it out.
    input.deviceType = axis ? kJoystick : DeviceOfName(deviceName != nullptr ? deviceName : "");
    if (input.deviceType == 0)
        return std::string("unknown device \"") + (deviceName ? deviceName : "") + "\"";
    int code = -1;
    // Fails for a missing attribute as well as for one that is no number.
    if (child.QueryIntAttribute("code", &code) != TIXML_SUCCESS)
        return "no code";
    input.code = code;
    int joystick = 0;
    if (input.deviceType == kJoystick &&
        (child.QueryIntAttribute("joystick", &joystick) != TIXML_SUCCESS || joystick < 0 ||
         joystick >= kJoystickLimit))
        return "bad joystick index";
    input.joystickIndex = input.deviceType == kJoystick ? joystick : 0;
    // The limits are exclusive: mouse code 2 passes and 3 is refused. Keyboard code 0 passes, as
    // it means unbound.
    int32_t codeLimit = kKeyCodeLimit;
    if (input.deviceType == kMouse)
        codeLimit = kMouseButtons;
    else if (input.deviceType == kJoystick)
        codeLimit = axis ? kJoystickAxes : kJoystickButtons;
    if (code < 0 || code >= codeLimit)
        return "code out of range";
    input.axisDirection = 0;
    if (axis)
    {
        int direction = 0;
        // The result needs no check: a missing direction leaves 0, which is refused below. A 0
        // would turn the record into a button.
        child.QueryIntAttribute("direction", &direction);
        if (direction != -1 && direction != 1)
            return "axis direction is neither -1 nor 1";
        input.axisDirection = direction;
    }
    return {};
}

} // namespace

ControllerBindingTable& ControllerBindings()
{
    // Built on the first call, so the table holds the defaults even before the settings are
    // loaded.
    static ControllerBindingTable table = DefaultControllerBindings();
    return table;
}

void SetActionBinding(ControllerBindingTable& table, int32_t actionId, const InputRecord& input,
                      const std::wstring& displayName)
{
    table.actions[actionId] = ActionBinding{input, displayName};
}

ControllerBindingTable DefaultControllerBindings()
{
    // Actions without a default key get an entry too, with keyboard code 0, so the table covers
    // every action.
    ControllerBindingTable table;
    for (const ActionInfo& action : Actions())
        SetActionBinding(table, action.id, InputRecord{kKeyboard, 0, action.defaultKey, 0},
                         std::wstring(action.displayName));
    return table;
}

ControllerBindingTable ReadControllerBindings(const TiXmlElement& controller)
{
    // Starting from the defaults keeps a default binding for actions that the element does not
    // mention.
    ControllerBindingTable table = DefaultControllerBindings();
    for (const TiXmlElement* child = controller.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (child->ValueStr() != kButtonElement && child->ValueStr() != kAxisElement)
        {
            LOG(WARNING) << "Controller bindings: skipped the unknown element <" << child->ValueStr() << ">";
            continue;
        }
        int32_t actionId = 0;
        InputRecord input;
        if (std::string reason = ReadChild(*child, actionId, input); !reason.empty())
        {
            LOG(WARNING) << "Controller bindings: skipped a <" << child->ValueStr() << "> on line "
                         << child->Row() << ": " << reason;
            continue;
        }
        // FindAction cannot give null here, because ReadChild took the id from the action table.
        // If two children name one action, the later one wins.
        SetActionBinding(table, actionId, input, std::wstring(FindAction(actionId)->displayName));
    }
    return table;
}

void LoadControllerBindings(Config& config)
{
    TiXmlElement* controller = config.GetControllerElement();
    if (controller == nullptr)
        return;
    // Any child element counts, even one that the reader then skips, so the defaults are written
    // only into an element without child elements.
    if (controller->FirstChildElement() != nullptr)
    {
        ControllerBindings() = ReadControllerBindings(*controller);
        return;
    }
    ControllerBindings() = DefaultControllerBindings();
    WriteControllerBindings(*controller);
    // If the write fails, the defaults still apply in memory.
    if (TiXmlDocument* document = config.GetDocument(); document != nullptr && !config.WriteDocument())
        LOG(ERROR) << "Could not write the default controller bindings to " << document->Value();
}

void WriteControllerBindings(TiXmlElement& controller)
{
    WriteControllerBindings(controller, ControllerBindings());
}

void WriteControllerBindings(TiXmlElement& controller, const ControllerBindingTable& table)
{
    // Removes every child node, not just the bindings; the element's own attributes stay.
    controller.Clear();
    for (const auto& [actionId, binding] : table.actions)
    {
        const ActionInfo* action = FindAction(actionId);
        // An id outside the action table has no settings name to write.
        if (action == nullptr)
            continue;
        const InputRecord& input = binding.input;
        // The direction alone tells a joystick axis from a button, as it does in IsInputHeld.
        const bool axis = input.deviceType == kJoystick && input.axisDirection != 0;
        TiXmlElement child(axis ? kAxisElement : kButtonElement);
        // The name is a string_view; the temporary string supplies the terminator that TinyXML
        // needs.
        child.SetAttribute("action", std::string(action->configName).c_str());
        if (!axis)
            child.SetAttribute("device", DeviceName(input.deviceType));
        if (input.deviceType == kJoystick)
            child.SetAttribute("joystick", input.joystickIndex);
        child.SetAttribute("code", input.code);
        if (axis)
            child.SetAttribute("direction", input.axisDirection);
        controller.InsertEndChild(child);
    }
}

} // namespace input
