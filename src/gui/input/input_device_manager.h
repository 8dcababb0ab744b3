// The input devices: the keyboard's and mouse's state from the window's events, the joysticks the engine
// opened, the capture of one input for a rebinding, and the inputs' display names.
#pragma once

#include "gui/input/controller_bindings.h"

#include <IEventReceiver.h>
#include <irrArray.h>
#include <position2d.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace irr
{
class IrrlichtDevice;
}

namespace input
{

class InputDeviceManager
{
public:
    static constexpr int32_t kKeyStates = 512;
    static constexpr int32_t kEscape = 27;

    // Opens the device's joysticks (none without a device).
    explicit InputDeviceManager(irr::IrrlichtDevice* device);
    // With joysticks that are open already, by index (a device that opened them itself, and tests).
    InputDeviceManager(irr::IrrlichtDevice* device, const std::vector<std::string>& joystickNames);
    InputDeviceManager(const InputDeviceManager&) = delete;
    InputDeviceManager& operator=(const InputDeviceManager&) = delete;

    // Takes the state of every keyboard, mouse and joystick event; never consumes one.
    void OnEvent(const irr::SEvent& event);

    // The mouse position in window pixels, as the last mouse event gave it.
    irr::core::position2di GetMousePosition() const { return mouse_; }
    // Held now, or pressed since the frame's key actions last looked (so a press and release between two
    // frames still counts once).
    bool IsKeyDown(int32_t keyCode) const;
    // Whether the input is held now, or for a key or mouse button also pressed since the key actions last
    // looked (a joystick axis: past half its range in the input's direction).
    bool IsInputHeld(const InputRecord& input) const;
    // Whether the key or mouse button went down since the key actions last looked.
    bool WasPressed(const InputRecord& input) const;
    // The frame's key actions have seen the presses: from now on only what is held counts.
    void ForgetSeenPresses();

    // Runs the device loop (runDevice; by default the device's run) until a key or a joystick button is
    // pressed, then until it is released. True with that input; false on Escape or when the loop stops.
    // Mouse buttons are not captured. While it runs the window takes no mouse input.
    bool CaptureInput(InputRecord& input, const std::function<bool()>& runDevice = {});
    bool IsCapturing() const { return capturing_; }

    // The input's display name; false when no device owns it (a joystick that is not open) or it has none.
    bool GetBindingName(const InputRecord& input, std::wstring& name) const;

    int32_t JoystickCount() const { return static_cast<int32_t>(joysticks_.size()); }

private:
    struct Joystick
    {
        std::string name;
        uint32_t buttons = 0;
        std::array<int16_t, 6> axes{};
    };

    irr::IrrlichtDevice* device_;
    std::bitset<kKeyStates> keys_;
    std::bitset<3> mouseButtons_;
    // Went down since ForgetSeenPresses, whether or not released since.
    std::bitset<kKeyStates> pressedKeys_;
    std::bitset<3> pressedMouseButtons_;
    irr::core::position2di mouse_;
    std::vector<Joystick> joysticks_;
    bool capturing_ = false;
};

// The display name of a key code ("W", "Space", "F12"); empty for a code without one.
std::wstring KeyName(int32_t keyCode);

// The manager the window's events reach, or none; the engine-device manager sets it while its device lives.
InputDeviceManager* GetInputDeviceManager();
void SetInputDeviceManager(InputDeviceManager* manager);

// Whether the game window takes mouse input now: not while a capture for a rebinding runs.
bool MouseInputGate();

} // namespace input
