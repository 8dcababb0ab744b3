// A scene manager of the engine's own factory over a driver the test chooses (a recording or fake one), so
// that what the scene draws reaches that driver.
#pragma once

#include <irrlicht.h>

namespace irr::scene
{
ISceneManager* createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fs,
                                  gui::ICursorControl* cursor, gui::IGUIEnvironment* gui);
} // namespace irr::scene

// The caller drops the scene manager.
inline irr::scene::ISceneManager* CreateSceneOver(irr::video::IVideoDriver* driver,
                                                  irr::io::IFileSystem* files)
{
    return irr::scene::createSceneManager(driver, files, nullptr, nullptr);
}
