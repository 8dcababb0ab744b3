// The game set-up's custom material registry: made once with the engine driver and registered again when
// saved device options change the graphics configuration.
#pragma once

struct ClientParts;

// Makes the registry with the parts' driver, sets the process-wide pointer and registers the materials
// (nothing without a driver); fills the base materials' normal-map hook.
void CreateCustomMaterials(ClientParts& parts);

// Registers what is still missing, the shader materials only above the graphics level LOW.
void RegisterCustomMaterials();

// Clears the process-wide pointer and deletes the registry.
void DestroyCustomMaterials(ClientParts& parts);
