#include "MaterialDefaults.h"

namespace irr
{
namespace video
{
namespace
{
// Aggregates with constant initialisers: set before any dynamic initialisation runs.
MaterialDefaults TheMaterialDefaults = {1, false, false};
TextureLayerDefaults TheTextureLayerDefaults = {true, false, 0};
} // end namespace

MaterialDefaults& getMaterialDefaults()
{
	return TheMaterialDefaults;
}

TextureLayerDefaults& getTextureLayerDefaults()
{
	return TheTextureLayerDefaults;
}

void setMaterialDefaults(const MaterialDefaults& material, const TextureLayerDefaults& layer)
{
	TheMaterialDefaults = material;
	TheTextureLayerDefaults = layer;
}

} // end namespace video
} // end namespace irr
