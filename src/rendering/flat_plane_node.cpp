/*
 * Gives what hangs under a turning space object a frame that does not turn with it, and draws flat
 * squares in such a frame. The absolute transform is built from the parent's position alone; the
 * square later draws with whatever transform it holds by then, so positions must be updated before
 * rendering.
 */
#include "rendering/flat_plane_node.h"

#include "core/profiler.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

namespace irr::scene
{

CPreventRotationsNode::CPreventRotationsNode(ISceneNode* parent, ISceneManager* manager)
    : ISceneNode(parent, manager, -1), box_(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f)
{
    IsDrawable = false;
}

void CPreventRotationsNode::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC, 0.f);
    ISceneNode::OnRegisterSceneNode();
}

void CPreventRotationsNode::render()
{
    profiler::Mark("1.6(drawSolidPass)->1.2.3->1", true);
    profiler::Mark("1.6(drawSolidPass)->1.2.3->1", false);
}

void CPreventRotationsNode::updateAbsolutePosition()
{
    if (Parent == nullptr)
    {
        // Without a parent the local transform is already the absolute one.
        AbsoluteTransformation = getRelativeTransformation();
        return;
    }
    // The parent's place without its turn or scale.
    core::matrix4 place;
    place.setTranslation(Parent->getAbsoluteTransformation().getTranslation());
    // Irrlicht applies the right-hand matrix first. With the parent at (100, 50, 0), turned by 90
    // degrees, an offset of (10, 0, 0) still ends at (110, 50, 0).
    AbsoluteTransformation = place * getRelativeTransformation();
}

CFlatPlaneSceneNode::CFlatPlaneSceneNode(ISceneManager* manager, f32 halfSize)
    : CPreventRotationsNode(nullptr, manager), halfSize_(halfSize)
{
    // The square has no height; one unit each way gives the box some volume.
    box_ = core::aabbox3d<f32>(-halfSize, -1.f, -halfSize, halfSize, 1.f, halfSize);
}

void CFlatPlaneSceneNode::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    // This pass draws nodes whether or not they count as drawable.
    SceneManager->registerNodeForRendering(this, ESNRP_SHADOW, 0.f);
    ISceneNode::OnRegisterSceneNode();
}

void CFlatPlaneSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (driver == nullptr)
        return;
    const f32 h = halfSize_;
    const core::vector3df normal(0.f, 0.f, 0.f);
    const video::S3DVertex vertices[4] = {
        {core::vector3df(-h, 0.f, h), normal, vertexColour_, core::vector2df(0.f, 1.f)},
        {core::vector3df(h, 0.f, h), normal, vertexColour_, core::vector2df(1.f, 1.f)},
        {core::vector3df(-h, 0.f, -h), normal, vertexColour_, core::vector2df(0.f, 0.f)},
        {core::vector3df(h, 0.f, -h), normal, vertexColour_, core::vector2df(1.f, 0.f)},
    };
    // Both triangles share the diagonal between vertices 2 and 1.
    static const u16 indices[6] = {2, 1, 3, 2, 0, 1};
    driver->setMaterial(material_);
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    driver->drawIndexedTriangleList(vertices, 4, indices, 2);
}

} // namespace irr::scene
