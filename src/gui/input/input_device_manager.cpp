/*
 * Keeps the state of keyboard, mouse and joysticks from the engine's events, tells whether a bound
 * input is held, and captures a new binding from the player. OnEvent records what is down and also
 * latches each fresh key or mouse press until ForgetSeenPresses, so a tap that begins and ends
 * between two queries still reads as held. CaptureInput turns the device loop itself and depends
 * on that loop feeding OnEvent. Meanwhile MouseInputGate gives false if the capturing manager is
 * the current one.
 */
#include "gui/input/input_device_manager.h"

#include <IrrlichtDevice.h>

#include <glog/logging.h>

#include <array>

#include <map>
#include <optional>

namespace input
{
namespace
{

// Borrowed, not owned: it must be replaced or set to null before the manager it points to goes
// away.
InputDeviceManager* current = nullptr;

// Names of the keys whose code is not their character.
const std::map<int32_t, std::wstring>& NamedKeys()
{
    static const std::map<int32_t, std::wstring> names = {
        {0x08, L"Backspace"},  {0x09, L"Tab"},         {0x0D, L"Enter"},       {0x10, L"Shift"},
        {0x11, L"Control"},    {0x12, L"Alt"},         {0x13, L"Pause"},       {0x14, L"Caps Lock"},
        {0x1B, L"Escape"},     {0x20, L"Space"},       {0x21, L"Page Up"},     {0x22, L"Page Down"},
        {0x23, L"End"},        {0x24, L"Home"},        {0x25, L"Left"},        {0x26, L"Up"},
        {0x27, L"Right"},      {0x28, L"Down"},        {0x2D, L"Insert"},      {0x2E, L"Delete"},
        {0x6A, L"Num *"},      {0x6B, L"Num +"},       {0x6D, L"Num -"},       {0x6E, L"Num ."},
        {0x6F, L"Num /"},      {0x90, L"Num Lock"},    {0x91, L"Scroll Lock"}, {0xA0, L"Left Shift"},
        {0xA1, L"Right Shift"}, {0xA2, L"Left Control"}, {0xA3, L"Right Control"}, {0xA4, L"Left Alt"},
        {0xA5, L"Right Alt"},  {0xBA, L";"},           {0xBB, L"="},           {0xBC, L","},
        {0xBD, L"-"},          {0xBE, L"."},           {0xBF, L"/"},           {0xC0, L"`"},
        {0xDB, L"["},          {0xDC, L"\\"},          {0xDD, L"]"},           {0xDE, L"'"},
    };
    return names;
}

// Indexed by mouse button code, in the same order as the bits OnEvent sets in mouseButtons_.
constexpr const wchar_t* kMouseButtonNames[] = {L"Left Mouse Button", L"Right Mouse Button",
                                                L"Middle Mouse Button"};

} // namespace

// Digits and letters are their own codes, and the numpad digits and function keys are worked out
// from their ranges: 0x62 gives "Num 2", 0x74 gives "F5" (0x74 - 0x70 + 1). Other keys come from
// the table; a code without a name, such as 0, gives an empty string.
std::wstring KeyName(int32_t keyCode)
{
    if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z'))
        return std::wstring(1, static_cast<wchar_t>(keyCode));
    if (keyCode >= 0x60 && keyCode <= 0x69)
        return L"Num " + std::to_wstring(keyCode - 0x60);
    if (keyCode >= 0x70 && keyCode <= 0x87)
        return L"F" + std::to_wstring(keyCode - 0x70 + 1);
    auto found = NamedKeys().find(keyCode);
    return found != NamedKeys().end() ? found->second : std::wstring();
}

// Without a device, or when joysticks cannot be activated, the joystick list stays empty and
// joystick bindings read as not held.
InputDeviceManager::InputDeviceManager(irr::IrrlichtDevice* device) : device_(device)
{
    if (device_ == nullptr)
        return;
    irr::core::array<irr::SJoystickInfo> infos;
    if (!device_->activateJoysticks(infos))
        return;
    // The engine's order must be kept: OnEvent uses the joystick number of an event as the index
    // into this list.
    for (irr::u32 i = 0; i < infos.size(); ++i)
    {
        joysticks_.push_back(Joystick{infos[i].Name.c_str()});
        LOG(INFO) << "Joystick " << i << ": " << infos[i].Name.c_str() << " (" << infos[i].Buttons << " buttons, "
                  << infos[i].Axes << " axes)";
    }
}

// Takes the joystick list from the caller and does not activate any on the device.
InputDeviceManager::InputDeviceManager(irr::IrrlichtDevice* device, const std::vector<std::string>& joystickNames)
    : device_(device)
{
    for (const std::string& name : joystickNames)
        joysticks_.push_back(Joystick{name});
}

void InputDeviceManager::OnEvent(const irr::SEvent& event)
{
    switch (event.EventType)
    {
    case irr::EET_KEY_INPUT_EVENT:
        if (event.KeyInput.Key < kKeyStates)
        {
            // Only a key that was up goes down: the window's repeats of a held key are no new presses.
            if (event.KeyInput.PressedDown && !keys_[event.KeyInput.Key])
                pressedKeys_[event.KeyInput.Key] = true;
            // Must follow the latch test above, which needs the key's former state.
            keys_[event.KeyInput.Key] = event.KeyInput.PressedDown;
        }
        // The X11 device names the left or right modifier only; bindings name the modifier itself (Shift,
        // Control, Alt), held while either side is.
        for (const auto& [either, left, right] : {std::array<size_t, 3>{irr::KEY_SHIFT, irr::KEY_LSHIFT, irr::KEY_RSHIFT},
                                                   std::array<size_t, 3>{irr::KEY_CONTROL, irr::KEY_LCONTROL, irr::KEY_RCONTROL},
                                                   std::array<size_t, 3>{irr::KEY_MENU, irr::KEY_LMENU, irr::KEY_RMENU}})
            if (event.KeyInput.Key == left || event.KeyInput.Key == right)
            {
                // Latches only when neither side was down before, so pressing right Shift while
                // left Shift is held is no new press of Shift.
                if (!keys_[either] && (keys_[left] || keys_[right]))
                    pressedKeys_[either] = true;
                // Releasing one side keeps the modifier down while the other is still held.
                keys_[either] = keys_[left] || keys_[right];
            }
        break;
    case irr::EET_MOUSE_INPUT_EVENT:
    {
        mouse_ = irr::core::position2di(event.MouseInput.X, event.MouseInput.Y);
        const std::bitset<3> before = mouseButtons_;
        mouseButtons_[0] = event.MouseInput.isLeftPressed();
        mouseButtons_[1] = event.MouseInput.isRightPressed();
        mouseButtons_[2] = event.MouseInput.isMiddlePressed();
        // Adds the buttons that went down with this event: with left held before (001) and left
        // and right now (011), only right (010) is latched. Earlier latches stay.
        pressedMouseButtons_ |= mouseButtons_ & ~before;
        break;
    }
    case irr::EET_JOYSTICK_INPUT_EVENT:
    {
        const irr::u8 index = event.JoystickEvent.Joystick;
        if (index >= joysticks_.size())
        {
            // Logged five times at most, as joystick events can arrive continuously.
            LOG_FIRST_N(WARNING, 5) << "An event of joystick " << int(index) << ", which was not opened, skipped";
            break;
        }
        Joystick& joystick = joysticks_[index];
        // Joystick state is simply replaced and never latched, so WasPressed is false for
        // joysticks.
        joystick.buttons = event.JoystickEvent.ButtonStates;
        for (size_t axis = 0; axis < joystick.axes.size(); ++axis)
            joystick.axes[axis] = event.JoystickEvent.Axis[axis];
        break;
    }
    default:
        break;
    }
}

// A latched press counts as down even after the release. Code 0, an unbound key, is never down.
bool InputDeviceManager::IsKeyDown(int32_t keyCode) const
{
    return keyCode > 0 && keyCode < kKeyStates &&
           (keys_[static_cast<size_t>(keyCode)] || pressedKeys_[static_cast<size_t>(keyCode)]);
}

bool InputDeviceManager::WasPressed(const InputRecord& input) const
{
    switch (input.deviceType)
    {
    case kKeyboard:
        return input.code > 0 && input.code < kKeyStates && pressedKeys_[static_cast<size_t>(input.code)];
    case kMouse:
        return input.code >= 0 && input.code < 3 && pressedMouseButtons_[static_cast<size_t>(input.code)];
    default:
        return false;
    }
}

// Clears the latches but not the held state: a key still down keeps reading as down, and latches
// again only after a release and a new press.
void InputDeviceManager::ForgetSeenPresses()
{
    pressedKeys_.reset();
    pressedMouseButtons_.reset();
}

bool InputDeviceManager::IsInputHeld(const InputRecord& input) const
{
    switch (input.deviceType)
    {
    case kKeyboard:
        return IsKeyDown(input.code);
    case kMouse:
        return (input.code >= 0 && input.code < 3 && mouseButtons_[static_cast<size_t>(input.code)]) ||
               WasPressed(input);
    case kJoystick:
    {
        if (input.joystickIndex < 0 || input.joystickIndex >= JoystickCount())
            return false;
        const Joystick& joystick = joysticks_[static_cast<size_t>(input.joystickIndex)];
        // The range test must come first, as shifting a 32-bit value by 32 or more is undefined.
        if (input.axisDirection == 0)
            return input.code >= 0 && input.code < 32 && (joystick.buttons & (1u << input.code)) != 0;
        if (input.code < 0 || input.code >= static_cast<int32_t>(joystick.axes.size()))
            return false;
        // Multiplying by the direction lets one comparison serve both ways, with the threshold at
        // about half deflection. An axis at -20000 gives 20000 for direction -1, which is held,
        // and -20000 for direction +1, which is not.
        return joystick.axes[static_cast<size_t>(input.code)] * input.axisDirection > 16384;
    }
    default:
        return false;
    }
}

// Blocks until a key or joystick button is pressed and let go again; mouse buttons and axes are
// not scanned. Returns true and fills input only on success; if the player presses Escape or the
// loop stops, input keeps its old value. An empty runDevice means the manager's own device, and
// without a device the capture ends at once.
bool InputDeviceManager::CaptureInput(InputRecord& input, const std::function<bool()>& runDevice)
{
    const std::function<bool()> run =
        runDevice ? runDevice : std::function<bool()>([this] { return device_ != nullptr && device_->run(); });
    // Set before the first turn of the loop and reset at the only exit; a return in between would
    // leave MouseInputGate shut.
    capturing_ = true;
    // Only a press that starts during the capture counts: what was held when it began is ignored. A key
    // pressed and released within one turn of a slow device loop is latched, so a quick tap is not lost.
    const std::bitset<kKeyStates> heldAtStart = keys_;
    ForgetSeenPresses();
    std::vector<uint32_t> buttonsAtStart;
    for (const Joystick& joystick : joysticks_)
        buttonsAtStart.push_back(joystick.buttons);
    std::optional<InputRecord> pressed;
    bool ok = false;
    while (!pressed)
    {
        if (!run())
            break;
        // The lowest code wins when several are down. Left Shift sets both 0xA0 and 0x10, so the
        // scan finds 0x10 first and binds plain Shift, which either side triggers.
        for (int32_t code = 1; code < kKeyStates && !pressed; ++code)
            if (pressedKeys_[static_cast<size_t>(code)] ||
                (keys_[static_cast<size_t>(code)] && !heldAtStart[static_cast<size_t>(code)]))
                pressed = InputRecord{kKeyboard, 0, code, 0};
        for (size_t j = 0; j < joysticks_.size() && !pressed; ++j)
        {
            // Bits set now but not at the start: 0101 before and 0111 now leave 0010, button 1.
            const uint32_t fresh = joysticks_[j].buttons & ~buttonsAtStart[j];
            for (int32_t button = 0; button < 32 && !pressed; ++button)
                if ((fresh & (1u << button)) != 0)
                    pressed = InputRecord{kJoystick, static_cast<int32_t>(j), button, 0};
        }
    }
    if (pressed)
    {
        // Held now, not latched: the capture's own press is no key action's.
        bool running = true;
        ForgetSeenPresses();
        // Waits for the release, so that the new binding does not act while its key is still down.
        // IsInputHeld also counts latches, so they must be cleared on each turn or the wait would
        // not end.
        while (IsInputHeld(*pressed) && (running = run()))
            ForgetSeenPresses();
        // The wait can also end because the loop stopped, which cancels the capture. Escape always
        // cancels, so it cannot be bound this way.
        ok = running && !(pressed->deviceType == kKeyboard && pressed->code == kEscape);
        if (ok)
            input = *pressed;
    }
    capturing_ = false;
    return ok;
}

// False means there is no name to show: an unknown device, a joystick that is not present, or a
// code without a name.
bool InputDeviceManager::GetBindingName(const InputRecord& input, std::wstring& name) const
{
    switch (input.deviceType)
    {
    case kKeyboard:
        name = KeyName(input.code);
        break;
    case kMouse:
        name = input.code >= 0 && input.code < 3 ? kMouseButtonNames[input.code] : L"";
        break;
    case kJoystick:
        if (input.joystickIndex < 0 || input.joystickIndex >= JoystickCount())
            return false;
        // Indexes count from 0 but are shown from 1: joystick 0, axis 1, direction -1 reads
        // "Joystick 1 Axis 2-".
        if (input.axisDirection != 0)
            name = L"Joystick " + std::to_wstring(input.joystickIndex + 1) + L" Axis " +
                   std::to_wstring(input.code + 1) + (input.axisDirection > 0 ? L"+" : L"-");
        else
            name = L"Joystick " + std::to_wstring(input.joystickIndex + 1) + L" Button " +
                   std::to_wstring(input.code + 1);
        break;
    default:
        return false;
    }
    return !name.empty();
}

InputDeviceManager* GetInputDeviceManager()
{
    return current;
}

void SetInputDeviceManager(InputDeviceManager* manager)
{
    current = manager;
}

// True also when no manager is set, so mouse input does not depend on one.
bool MouseInputGate()
{
    return current == nullptr || !current->IsCapturing();
}

} // namespace input
