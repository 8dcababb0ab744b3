/*
 * Fills the vertices of two textured quads and draws them with transforms set on the driver
 * directly. The constructors prepare vertices and material; the owner then sets position, rotation
 * and scale, which each draw call combines into one world matrix. One quad takes view and
 * projection from the camera, the other sets both to identity. Both draws leave their transforms
 * and material set on the driver.
 */
#include "rendering/sprites.h"

#include "rendering/extended_billboard_node.h"
#include "rendering/frame_steps.h"

namespace
{

using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

void PrepareMaterial(irr::video::SMaterial& material)
{
    // With lighting off, the white vertex colours go through unchanged and the normals play no
    // part.
    material.Lighting = false;
    material.ZWriteEnable = false;
}

} // namespace

CSimpleSprite::CSimpleSprite()
{
    PrepareMaterial(material);
    const vector3df side(0.5f, 0.0f, 0.0f);
    const vector3df up(0.0f, 0.5f, 0.0f);
    const vector3df corners[4] = {side + up, side - up, -side - up, -side + up};
    const float uv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        vertices[i] = S3DVertex(corners[i], vector3df(0, 0, -1), SColor(0xFFFFFFFF), {uv[i][0], uv[i][1]});
}

irr::core::matrix4 CSimpleSprite::FacingMatrix(const vector3df& cameraPosition, const vector3df& cameraTarget,
                                               const vector3df& up, const vector3df& position)
{
    return rendering::BuildFacingMatrix(cameraPosition, cameraTarget, up, position);
}

void CSimpleSprite::Draw(irr::video::IVideoDriver* driver, irr::scene::ICameraSceneNode* camera)
{
    if (driver == nullptr || camera == nullptr)
        return;
    rendering::ProfiledStep step(driver, "CSimpleSprite->1", true);
    irr::core::matrix4 rotate;
    rotate.setRotationRadians(vector3df(0, 0, rotation));
    irr::core::matrix4 scaling;
    scaling.setScale(scale);
    // Irrlicht applies the rightmost matrix first: the quad is scaled, turned in its own plane,
    // then faced to the camera and moved. Scaling after the turn would skew a quad with unequal x
    // and y scales.
    const irr::core::matrix4 world =
        FacingMatrix(camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector(), position) * rotate *
        scaling;
    rendering::ProfiledStep draw(driver, "CSimpleSprite->1.1", true);
    driver->setTransform(irr::video::ETS_PROJECTION, camera->getProjectionMatrix());
    driver->setTransform(irr::video::ETS_VIEW, camera->getViewMatrix());
    driver->setTransform(irr::video::ETS_WORLD, world);
    driver->setMaterial(material);
    driver->drawIndexedTriangleList(vertices, 4, indices, 2);
}

CSprite::CSprite()
{
    PrepareMaterial(material);
    const float corners[6][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0},
                                 {1, -1, 1, 1},  {-1, -1, 0, 1}, {1, 1, 1, 0}};
    for (int i = 0; i < 6; ++i)
        vertices[i] = S3DVertex(vector3df(corners[i][0], corners[i][1], 0), vector3df(0, 0, 0), SColor(0xFFFFFFFF),
                                {corners[i][2], corners[i][3]});
}

void CSprite::DrawScreenSpace(irr::video::IVideoDriver* driver)
{
    if (driver == nullptr)
        return;
    static const irr::u16 kIndices[6] = {0, 1, 2, 3, 4, 5};
    // The driver fits its viewport to the bound render target, so -1..1 spans the target at any size.
    irr::core::matrix4 scaling;
    scaling.setScale(vector3df(scaleX, scaleY, depthScale));
    irr::core::matrix4 rotate;
    rotate.setRotationDegrees(rotation);
    // Here the turn comes first, so the default depthScale of 0 presses a tilted quad flat onto
    // one depth. The translation is written in afterwards and is neither turned nor scaled.
    irr::core::matrix4 world = scaling * rotate;
    world.setTranslation(position);
    driver->setTransform(irr::video::ETS_PROJECTION, irr::core::IdentityMatrix);
    driver->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    driver->setTransform(irr::video::ETS_WORLD, world);
    driver->setMaterial(material);
    driver->drawIndexedTriangleList(vertices, 6, kIndices, 2);
}
