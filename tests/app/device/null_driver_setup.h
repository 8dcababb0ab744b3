// The manager's set-up on the engine's null driver with the project's data folder.
#pragma once

#include "app/irrlicht_manager.h"

inline DeviceSetup NullDriverSetup()
{
    DeviceSetup setup;
    setup.graphics.driverType = kDriverNull;
    setup.dataFolder = QV_DATA_DIR;
    return setup;
}
