// Two small scene nodes for things that lie flat under space objects. CPreventRotationsNode follows its
// parent's position but neither its rotation nor its scale, so what hangs under it keeps its own
// orientation while the object turns; it draws nothing. CFlatPlaneSceneNode is one of them that draws a
// single textured square in its local x-z plane (the target markers and selection rings).
#pragma once

#include <ISceneNode.h>
#include <S3DVertex.h>
#include <SMaterial.h>

namespace irr::scene
{

class CPreventRotationsNode : public ISceneNode
{
public:
    CPreventRotationsNode(ISceneNode* parent, ISceneManager* manager);

    void OnRegisterSceneNode() override;
    void render() override;
    const core::aabbox3d<f32>& getBoundingBox() const override { return box_; }
    void updateAbsolutePosition() override;
    // 'p', 'r', 'o', 't' from the lowest byte up.
    ESCENE_NODE_TYPE getType() const override { return static_cast<ESCENE_NODE_TYPE>(0x746F7270); }

protected:
    core::aabbox3d<f32> box_;
};

class CFlatPlaneSceneNode : public CPreventRotationsNode
{
public:
    // Made without a parent; the creator hangs it where it belongs.
    CFlatPlaneSceneNode(ISceneManager* manager, f32 halfSize);

    void OnRegisterSceneNode() override;
    void render() override;
    u32 getMaterialCount() const override { return 1; }
    video::SMaterial& getMaterial(u32) override { return material_; }
    f32 halfSize() const { return halfSize_; }

private:
    // Opaque white: the texture shows as it is.
    video::SColor vertexColour_{0xFFFFFFFF};
    video::SMaterial material_;
    f32 halfSize_;
};

} // namespace irr::scene
