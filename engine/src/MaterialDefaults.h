// Process-wide defaults that every new material and texture layer starts from. The game's
// graphics settings write them; the scene manager puts its own in place when it is created and
// the settings have not set them.

#ifndef __QV_MATERIAL_DEFAULTS_H_INCLUDED__
#define __QV_MATERIAL_DEFAULTS_H_INCLUDED__

#include "irrTypes.h"

namespace irr
{
namespace video
{

struct MaterialDefaults
{
	//! Bits of E_ANTI_ALIASING_MODE.
	u8 AntiAliasing;
	bool GouraudShading;
	//! Whether the graphics settings wrote these records.
	bool SetBySettings;
};

struct TextureLayerDefaults
{
	bool BilinearFilter;
	bool TrilinearFilter;
	u8 AnisotropicFilter;
};

//! The records, read and written in place. They are constant-initialised, so materials built
//! during static initialisation (the engine's identity material) read them safely.
MaterialDefaults& getMaterialDefaults();
TextureLayerDefaults& getTextureLayerDefaults();

//! Puts both records in place at once: what the graphics settings call when they are applied.
void setMaterialDefaults(const MaterialDefaults& material, const TextureLayerDefaults& layer);

} // end namespace video
} // end namespace irr

#endif
