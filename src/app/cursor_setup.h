// The game's mouse pointers in the client: loaded once the device exists, drawn after every frame, and
// reached by the device options window and the drag box through their hooks.
#pragma once

namespace irr
{
class IrrlichtDevice;
}

// Attaches the pointers to the device and loads game_data/cursors.xml of the content package.
void LoadGameCursors(irr::IrrlichtDevice& device);
void InstallCursorHooks();
