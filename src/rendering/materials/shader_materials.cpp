// The shader step of the custom material registry: the twelve effect materials compiled through the
// shader loader.
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/effect_shader_callbacks.h"
#include "rendering/materials/shader_loader.h"

#include <IGPUProgrammingServices.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

namespace materials
{

void CustomMaterials::RegisterShaderMaterials()
{
    // A driver without GPU programming services ends the program here, since a failed glog CHECK
    // aborts.
    const bool success = driver_->getGPUProgrammingServices() != nullptr;
    CHECK(success) << "Shader material registration failed.";
    irr::scene::ISceneManager* scene = GraphSceneManager();
    // Without a scene the file system stays null, and the loader then reads from disk.
    irr::io::IFileSystem* files = scene != nullptr ? scene->getFileSystem() : nullptr;
    for (const ShaderMaterialEntry& entry : ShaderMaterialTable())
    {
        irr::video::IShaderConstantSetCallBack* callback = NewShaderMaterialCallback(entry.id);
        RegisterType(entry.id, AddShaderMaterialFromFile(driver_, files, entry.program, callback,
                                                         irr::video::EMT_ONETEXTURE_BLEND, 0));
        // Gives up the reference held here. The engine's material renderer keeps its own, so the
        // callback lives on with the material. If compiling failed, RegisterType was passed a
        // negative type.
        callback->drop();
    }
}

} // namespace materials
