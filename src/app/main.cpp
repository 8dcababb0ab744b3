// The client's entry point. For now it opens the engine's OpenGL window on the data folder, loads the
// declarations and renders until the window is closed; the client application builds on it.

#include "app/engine_material_defaults.h"
#include "app/load_declarations.h"
#include "core/decls/declaration_registry.h"

#include "core/startup.h"
#include "net/http/http_library.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

// Reads "data <folder>" written after "-", "--" or "/"; returns the folder, or "" when absent.
std::string DataFolderOption(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
    {
        const char* name = argv[i];
        if (std::strncmp(name, "--", 2) == 0)
            name += 2;
        else if (name[0] == '-' || name[0] == '/')
            name += 1;
        else
            continue;
        if (std::strcmp(name, "data") == 0)
            return argv[i + 1];
    }
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else; the crash dump and background loading fill in their hooks when they land.
    RunStartupActions(StartupHooks{});
    // libcurl before any thread can start a download.
    httpdl::InitializeHttp();
    ConnectEngineMaterialDefaults();

    std::string data = DataFolderOption(argc, argv);
    if (!data.empty() && !std::filesystem::is_directory(data))
    {
        std::fprintf(stderr, "quorvane: the data folder %s does not exist\n", data.c_str());
        return 1;
    }

    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(1024, 768);
    params.Vsync = true;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device)
    {
        std::fprintf(stderr,
                     "quorvane: could not create the OpenGL window (is a display with GLX available?)\n");
        return 1;
    }
    device->setWindowCaption(L"Quorvane");
    if (!data.empty())
        device->getFileSystem()->changeWorkingDirectoryTo(data.c_str());

    DeclarationRegistry declarations;
    SetDeclarationRegistry(&declarations);
    LoadDeclarations(declarations, *device->getFileSystem());

    irr::video::IVideoDriver* driver = device->getVideoDriver();
    while (device->run())
    {
        driver->beginScene(true, true, irr::video::SColor(255, 8, 12, 24));
        driver->endScene();
    }
    device->drop();
    SetDeclarationRegistry(nullptr);
    return 0;
}
