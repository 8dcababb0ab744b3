/*
 * Supplies the key-binding manager with its access to the client by forwarding each KeysHost
 * request to a window hook or the global settings getter.
 */
#include "logic/keys/keys_window.h"

#include "core/config.h"
#include "logic/keys/keys_manager.h"
#include "logic/window_hooks.h"

namespace
{

class ClientKeysHost final : public KeysHost
{
public:
    std::wstring GetString(const char* id) override { return WindowString(id); }
    Config* GetConfig() override { return ::GetConfig(); }
    input::InputDeviceManager* InputDevices() override { return WindowInputDevices(); }
};

} // namespace

std::unique_ptr<ILogicHandler> CreateKeysManager(qvgui::BindingRegistry& registry)
{
    // KeysManager keeps a reference to its host, so the host is static and outlives every manager
    // made here.
    static ClientKeysHost host;
    return std::make_unique<KeysManager>(registry, host);
}
