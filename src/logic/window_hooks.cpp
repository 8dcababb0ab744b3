/*
 * Keeps one process-wide table of function pointers and calls through it again on each lookup, so
 * a hook set later, or an object created later, is picked up because no result is cached here. The
 * cursor and string helpers build on the pointer lookups and fall back to a plain value when those
 * give null.
 */
#include "logic/window_hooks.h"

#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit/qvgui_environment.h"

#include <ICursorControl.h>
#include <IrrlichtDevice.h>

WindowHooks& GetWindowHooks()
{
    // Built on the first call, so even code running during static initialisation gets a
    // constructed table with its hooks null.
    static WindowHooks hooks;
    return hooks;
}

qvgui::QVGUIFactory* WindowDialogFactory()
{
    const WindowHooks& hooks = GetWindowHooks();
    return hooks.dialogFactory != nullptr ? hooks.dialogFactory() : nullptr;
}

qvgui::QVGUIEnvironment* WindowGuiEnvironment()
{
    const WindowHooks& hooks = GetWindowHooks();
    return hooks.guiEnvironment != nullptr ? hooks.guiEnvironment() : nullptr;
}

void WindowCursorPosition(int32_t& x, int32_t& y)
{
    qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
    const irr::core::position2di at = gui != nullptr ? gui->getMousePosition() : irr::core::position2di();
    x = at.X;
    y = at.Y;
}

irr::video::IVideoDriver* WindowVideoDriver()
{
    const WindowHooks& hooks = GetWindowHooks();
    return hooks.videoDriver != nullptr ? hooks.videoDriver() : nullptr;
}

EventTimer* WindowEventTimer()
{
    const WindowHooks& hooks = GetWindowHooks();
    return hooks.eventTimer != nullptr ? hooks.eventTimer() : nullptr;
}

input::InputDeviceManager* WindowInputDevices()
{
    const WindowHooks& hooks = GetWindowHooks();
    return hooks.inputDevices != nullptr ? hooks.inputDevices() : nullptr;
}

std::wstring WindowString(const char* id)
{
    qvgui::QVGUIFactory* factory = WindowDialogFactory();
    // Null here means an unset hook or one that answered null; either way "abc" comes back as
    // L"abc".
    const irr::core::stringw text = factory != nullptr ? factory->GetString(id) : qvgui::widen(id);
    return std::wstring(text.c_str(), text.size());
}
