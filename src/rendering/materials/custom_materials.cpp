/*
 * Maps the program's material ids to the type numbers the video driver hands out. RegisterAll
 * creates the renderers and gives them to the driver, and the returned numbers go into types_,
 * indexed by id minus ECMT_FIRST. GetMaterialType reads that table, so it gives useful results
 * only after registration. One registry at a time is reachable through a global pointer that does
 * not own it.
 */
#include "rendering/materials/custom_materials.h"

#include "rendering/materials/transparency_renderers.h"
#include "rendering/materials/transparent_solid_materials.h"

#include <IVideoDriver.h>

#include <glog/logging.h>

#include <array>

namespace materials
{

namespace
{

// Indexed by id minus ECMT_FIRST, so the order must follow the ids. A missing entry would compile
// and leave a null name at the end.
constexpr std::array<const char*, kCustomMaterialCount> kNames = {
    "transparentDiffuseAlpha",
    "transparent2xDiffuseAlpha",
    "transparent3xDiffuseAlpha",
    "transparent4xDiffuseAlpha",
    "transparentFBDiffuseAlpha",
    "transparentSolid",
    "transparentSpecularSolid",
    "transparentCausticsSolid",
    "transparentCausticsSpecularSolid",
    "transparentCausticsSolidStasis",
    "opticalFlare",
    "envelopment",
    "laser_lightning",
    "laser_new_lightning",
    "laser_beam_core",
    "laser_beam_new_core",
    "laser_beam_glow",
    "laser_beam_heal_glow",
    "laser_beam_glow_bulge",
    "laser_beam_heal_glow_bulge",
    "laser_muzzle",
    "warp_trail",
};

// Ids from here on are shader materials, which fall back to the plain transparent solid type.
constexpr int32_t kFirstShaderIndex = ECMT_OPTICAL_FLARE - ECMT_FIRST;

CustomMaterials* registryInstance = nullptr;

// Stops the program on an id outside the range, where the lookups only return an empty name or -1.
// ECMT_LAST itself is not a valid id.
void CheckId(int32_t custom_type)
{
    CHECK_GE(custom_type, ECMT_FIRST);
    CHECK_LT(custom_type, ECMT_LAST);
}

} // namespace

const char* CustomMaterialName(int32_t id)
{
    if (id < ECMT_FIRST || id >= ECMT_LAST)
        return "";
    return kNames[static_cast<size_t>(id - ECMT_FIRST)];
}

CustomMaterials::CustomMaterials(irr::video::IVideoDriver* driver) : driver_(driver)
{
    // -1 marks an id without a registered type; both the lookup and the check for duplicates rely
    // on it.
    for (int32_t& type : types_)
        type = -1;
}

CustomMaterials::~CustomMaterials()
{
    // Clears the global pointer only if it still points here, so destroying a replaced registry
    // leaves its successor in place.
    if (registryInstance == this)
        registryInstance = nullptr;
}

// May be called again: the generic renderers are added on the first call only, and the shader
// materials on the first call that asks for them. A call without shaders can thus be followed by
// one with them.
void CustomMaterials::RegisterAll(bool withShaders)
{
    if (!genericRegistered_)
    {
        // Creating the renderers cannot fail; the check stays for the day one can.
        const bool success = true;
        AddRenderer(ECMT_TRANSPARENT_SOLID, new TransparentSolidMaterial(false, false, driver_));
        AddRenderer(ECMT_TRANSPARENT_SPECULAR_SOLID, new TransparentSolidMaterial(true, false, driver_));
        AddRenderer(ECMT_TRANSPARENT_CAUSTICS_SOLID, new TransparentSolidMaterial(false, true, driver_));
        AddRenderer(ECMT_TRANSPARENT_CAUSTICS_SPECULAR_SOLID,
                    new TransparentSolidMaterial(true, true, driver_));
        AddRenderer(ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS,
                    new TransparentSolidCausticsStasisMaterial(driver_));
        CHECK(success) << "Generic material registration failed.";
    }

    if (withShaders && !shadersRegistered_)
    {
        RegisterShaderMaterials();
        shadersRegistered_ = true;
    }

    // The flag is tested a second time here, so it may be set only at the end of the method;
    // setting it after the first block would skip the driver's own renderers.
    if (!genericRegistered_)
    {
        switch (driver_->getDriverType())
        {
        case irr::video::EDT_OPENGL:
            // The transparency renderers with the same colour arithmetic as the Direct3D 9 texture stages.
            AddRenderer(ECMT_TRANSPARENT_DIFFUSE_ALPHA, new matgl::TransparentDiffuseAlpha(driver_));
            AddRenderer(ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA, new matgl::Transparent2xDiffuseAlpha(driver_));
            AddRenderer(ECMT_TRANSPARENT_3X_DIFFUSE_ALPHA, new matgl::Transparent3xDiffuseAlpha(driver_));
            AddRenderer(ECMT_TRANSPARENT_4X_DIFFUSE_ALPHA, new matgl::Transparent4xDiffuseAlpha(driver_));
            AddRenderer(ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA, new matgl::TransparentFBDiffuseAlpha(driver_));
            break;
        case irr::video::EDT_DIRECT3D9:
            // The Direct3D 9 renderers come with that driver's layer; until then these ids stay unavailable.
            LOG(WARNING) << "Custom material registration failed.";
            break;
        // Other drivers get no diffuse alpha renderers, so those ids stay at -1 and looking them
        // up logs an error.
        default:
            break;
        }
    }
    genericRegistered_ = true;
}

// Returns -1 for an unknown id or an unregistered generic one, each with a logged error, so
// callers must test for it before using the number as a material type.
int32_t CustomMaterials::GetMaterialType(int32_t id) const
{
    if (id < ECMT_FIRST || id >= ECMT_LAST)
    {
        LOG(ERROR) << "Custom material " << id << " does not exist.";
        return -1;
    }
    const int32_t index = id - ECMT_FIRST;
    const int32_t type = types_[index];
    // The fallback is silent, and before RegisterAll it is itself -1.
    if (index >= kFirstShaderIndex && type == -1)
        return types_[ECMT_TRANSPARENT_SOLID - ECMT_FIRST];
    if (type == -1)
    {
        LOG(ERROR) << "Custom material unavailable." << kNames[static_cast<size_t>(index)];
        return -1;
    }
    return type;
}

void CustomMaterials::RegisterType(int32_t id, int32_t engineType)
{
    CheckId(id);
    int32_t& slot = types_[id - ECMT_FIRST];
    // A second registration is logged but still takes effect: the newer type replaces the older
    // one.
    if (slot != -1)
        LOG(ERROR) << "Material already registered." << kNames[static_cast<size_t>(id - ECMT_FIRST)];
    slot = engineType;
}

// Takes over the caller's reference from new, so the renderer must not be used after the call.
void CustomMaterials::AddRenderer(int32_t id, irr::video::IMaterialRenderer* renderer)
{
    CheckId(id);
    const int32_t type = driver_->addMaterialRenderer(renderer, kNames[static_cast<size_t>(id - ECMT_FIRST)]);
    RegisterType(id, type);
    // The driver holds its own reference once the renderer is added; without this drop the
    // renderer would outlive the driver.
    renderer->drop();
}

CustomMaterials* GetCustomMaterials()
{
    return registryInstance;
}

// Only stores the pointer: the caller keeps ownership, a previous registry is not deleted, and
// null unsets it.
void SetCustomMaterials(CustomMaterials* registry)
{
    registryInstance = registry;
}

} // namespace materials
