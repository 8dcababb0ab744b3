// Connects the graphics settings to the engine's material and texture-layer default records.
#pragma once

// Installs the settings' hook so that applying graphics settings writes the engine's records. Call once at
// start-up, before the settings load.
void ConnectEngineMaterialDefaults();
