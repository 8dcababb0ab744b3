#pragma once

#include <cstdint>

namespace irr::video
{
class IMaterialRenderer;
class IVideoDriver;
}

namespace materials
{

// The client's own material ids. The engine numbers its renderers in the order they are added, so
// nobody stores engine types: everyone asks the registry for the type of one of these ids.
enum ECustomMaterialType : int32_t
{
    ECMT_FIRST = 1000,
    ECMT_TRANSPARENT_DIFFUSE_ALPHA = 1000,
    ECMT_TRANSPARENT_2X_DIFFUSE_ALPHA = 1001,
    ECMT_TRANSPARENT_3X_DIFFUSE_ALPHA = 1002,
    ECMT_TRANSPARENT_4X_DIFFUSE_ALPHA = 1003,
    ECMT_TRANSPARENT_FB_DIFFUSE_ALPHA = 1004,
    ECMT_TRANSPARENT_SOLID = 1005,
    ECMT_TRANSPARENT_SPECULAR_SOLID = 1006,
    ECMT_TRANSPARENT_CAUSTICS_SOLID = 1007,
    ECMT_TRANSPARENT_CAUSTICS_SPECULAR_SOLID = 1008,
    ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS = 1009,
    ECMT_OPTICAL_FLARE = 1010,
    ECMT_ENVELOPMENT = 1011,
    ECMT_LASER_LIGHTNING = 1012,
    ECMT_LASER_NEW_LIGHTNING = 1013,
    ECMT_LASER_BEAM_CORE = 1014,
    ECMT_LASER_BEAM_NEW_CORE = 1015,
    ECMT_LASER_BEAM_GLOW = 1016,
    ECMT_LASER_BEAM_HEAL_GLOW = 1017,
    ECMT_LASER_BEAM_GLOW_BULGE = 1018,
    ECMT_LASER_BEAM_HEAL_GLOW_BULGE = 1019,
    ECMT_LASER_MUZZLE = 1020,
    ECMT_WARP_TRAIL = 1021,
    ECMT_LAST = 1022,
};

constexpr int32_t kCustomMaterialCount = ECMT_LAST - ECMT_FIRST;

// The name an id's renderer is added under ("transparentSolid" for 1005).
const char* CustomMaterialName(int32_t id);

// The one registry of custom material types; the game set-up creates it and sets the process-wide
// pointer. Main thread only.
class CustomMaterials
{
public:
    explicit CustomMaterials(irr::video::IVideoDriver* driver);
    virtual ~CustomMaterials();

    CustomMaterials(const CustomMaterials&) = delete;
    CustomMaterials& operator=(const CustomMaterials&) = delete;

    // Registers what is still missing: the generic renderers and the driver's own once, the shader
    // materials once withShaders is true.
    void RegisterAll(bool withShaders);

    // The engine type of the custom material id; -1, with an error logged, for an unavailable material
    // below the shader ids and for an id outside ECMT_FIRST to ECMT_LAST - 1.
    int32_t GetMaterialType(int32_t id) const;
    void RegisterType(int32_t id, int32_t engineType);
    // Adds the renderer to the driver under the id's name, keeps the type and drops the renderer.
    void AddRenderer(int32_t id, irr::video::IMaterialRenderer* renderer);

    irr::video::IVideoDriver* Driver() const { return driver_; }

private:
    // The shader step: compiles the twelve shader materials 1010 to 1021 with their callbacks
    // (defined beside the effect shader callbacks).
    void RegisterShaderMaterials();

    irr::video::IVideoDriver* driver_;
    int32_t types_[kCustomMaterialCount];
    bool genericRegistered_ = false;
    bool shadersRegistered_ = false;
};

// The process-wide registry (null before the game set-up made it).
CustomMaterials* GetCustomMaterials();
void SetCustomMaterials(CustomMaterials* registry);

} // namespace materials
