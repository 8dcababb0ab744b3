// The common base of the scene nodes that draw a ray or a spreading front between or around space objects:
// one node type and the post processor's note that the scene is drawn for one of its special passes.
#pragma once

#include "rendering/materials/custom_materials.h"

#include <ISceneNode.h>
#include <IVideoDriver.h>

namespace irr::scene
{

class IRayNode : public ISceneNode
{
public:
    static constexpr ESCENE_NODE_TYPE kType = static_cast<ESCENE_NODE_TYPE>(MAKE_IRR_ID('r', 'a', 'y', 'g'));

    IRayNode(ISceneNode* parent, ISceneManager* sceneManager, s32 id)
        : ISceneNode(parent, sceneManager, id, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0),
                     core::vector3df(1, 1, 1))
    {
    }

    ESCENE_NODE_TYPE getType() const override { return kType; }
    // True while the post processor draws the scene with its additive-colour material.
    virtual void setPostProcessPass(bool active) = 0;

protected:
    // The custom material's engine type, the blend material when the registry lacks it.
    static s32 CustomType(const materials::CustomMaterials* registry, s32 id)
    {
        const s32 type = registry != nullptr ? registry->GetMaterialType(id) : -1;
        return type >= 0 ? type : video::EMT_ONETEXTURE_BLEND;
    }
};

} // namespace irr::scene
