// Interim: the shader step until the effect shader callbacks land beside it.
#include "rendering/materials/custom_materials.h"

namespace materials
{

void CustomMaterials::RegisterShaderMaterials()
{
}

} // namespace materials
