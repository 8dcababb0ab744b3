// What the windows' hosts reach of the client application above them: the dialog factory, the GUI, the
// engine's driver and fonts, the event timer and the application's own steps. The client fills the table in
// InstallWindowHooks (src/app/client_hooks.cpp) at set-up; in a program without the client every hook is
// empty, and the accessors below answer none (or do nothing), so a host skips the step.
#pragma once

#include <cstdint>
#include <string>

namespace irr::video
{
class IVideoDriver;
}
namespace qvgui
{
class QVGUIEnvironment;
class QVGUIFactory;
} // namespace qvgui
class EventTimer;
namespace input
{
class InputDeviceManager;
}

struct WindowHooks
{
    qvgui::QVGUIFactory* (*dialogFactory)() = nullptr;
    qvgui::QVGUIEnvironment* (*guiEnvironment)() = nullptr;
    irr::video::IVideoDriver* (*videoDriver)() = nullptr;
    // Reloads the interface fonts for the base size (0 Standard, 1 Larger, 2 Largest).
    void (*loadFonts)(int32_t fontBaseSize) = nullptr;
    // The main loop's timer of window events; none before the engine device exists.
    EventTimer* (*eventTimer)() = nullptr;
    // The keyboard, mouse and joystick devices the key bindings read and set; none before the device exists.
    input::InputDeviceManager* (*inputDevices)() = nullptr;
    // Back to the login screen (showLogin: with its dialog shown), and the client's orderly end.
    void (*resetToLoginScreen)(bool showLogin) = nullptr;
    void (*shutdownAndExit)() = nullptr;
};
WindowHooks& GetWindowHooks();

// The hooks' answers; none when the hook is empty or answers none.
qvgui::QVGUIFactory* WindowDialogFactory();
qvgui::QVGUIEnvironment* WindowGuiEnvironment();
irr::video::IVideoDriver* WindowVideoDriver();
EventTimer* WindowEventTimer();
input::InputDeviceManager* WindowInputDevices();
// A string-table text of the dialog factory; the id itself without a factory.
std::wstring WindowString(const char* id);
// The mouse cursor in window pixels: where the interface saw it last (the point of the click that opens a
// menu); (0, 0) without an interface.
void WindowCursorPosition(int32_t& x, int32_t& y);
