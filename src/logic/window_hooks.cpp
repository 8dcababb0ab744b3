#include "logic/window_hooks.h"

#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_factory.h"

WindowHooks& GetWindowHooks()
{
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
    const irr::core::stringw text = factory != nullptr ? factory->GetString(id) : qvgui::widen(id);
    return std::wstring(text.c_str(), text.size());
}
