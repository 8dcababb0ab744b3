// Loads the driver's textures again from their files: for trying out changed art without a restart.
#pragma once

namespace irr::video
{
class IVideoDriver;
} // namespace irr::video

namespace rendering
{

// Every texture that was read from a file that is still there gives its device memory back and reads
// the file again (at the size it had). Render targets, textures made in memory and textures that may
// not be unloaded stay as they are. Main thread only. Returns how many textures were read again.
int ReloadTexturesFromFiles(irr::video::IVideoDriver& driver);

} // namespace rendering
