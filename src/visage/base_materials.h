// The material of the meshes of stations, bases and drones: the post processor's ship material when the
// graphics level allows it, else the plain transparent solid one, blended by vertex and texture alpha.
#pragma once

#include <cstdint>

namespace irr::scene
{
class ISceneNode;
}

// Every material of the node gets the type, the blend, the colours, depth writing and the device's texture
// filters; the texture (and its normal map on layer 1) only when it loads. textureFile may be null.
void SetupBaseMaterials(irr::scene::ISceneNode* node, const char* textureFile, float shininess,
                        uint32_t specularColour);
