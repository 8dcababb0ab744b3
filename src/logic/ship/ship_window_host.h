// What the ship windows need of the application: their dialogs' state. Tests put doubles here.
#pragma once

#include <optional>

class ShipWindowHost
{
public:
    virtual ~ShipWindowHost() = default;
    // Whether the dialog (instance 1) is shown; none while it is not built.
    virtual std::optional<bool> DialogVisible(const char* dialog) = 0;
};
