// Two textured quads drawn straight through the driver by their owners: a sprite that turns to face the
// camera at a world position, and a six-vertex quad from (-1, -1) to (1, 1) placed by its owner (screen
// effects draw it in normalized device coordinates).
#pragma once

#include <irrlicht.h>

class CSimpleSprite
{
public:
    CSimpleSprite();

    // Faces the camera; nothing without a driver or a camera.
    void Draw(irr::video::IVideoDriver* driver, irr::scene::ICameraSceneNode* camera);
    // The facing transformation at the position, as Draw uses it.
    static irr::core::matrix4 FacingMatrix(const irr::core::vector3df& cameraPosition,
                                           const irr::core::vector3df& cameraTarget,
                                           const irr::core::vector3df& up, const irr::core::vector3df& position);

    irr::core::vector3df position;
    irr::core::vector3df scale{1.0f, 1.0f, 1.0f};
    // About the facing axis, in radians.
    float rotation = 0.0f;
    irr::video::SMaterial material;
    irr::video::S3DVertex vertices[4];
    irr::u16 indices[6] = {0, 2, 1, 0, 3, 2};
};

class CSprite
{
public:
    CSprite();
    virtual ~CSprite() = default;
    virtual irr::video::SMaterial& getMaterial() { return material; }
    // Draws at position, turned by rotation (degrees) and scaled by x, y and the depth scale, with no view or
    // projection (normalized device coordinates).
    void DrawScreenSpace(irr::video::IVideoDriver* driver);

    irr::video::S3DVertex vertices[6];
    irr::video::SMaterial material;
    irr::core::vector3df position;
    irr::core::vector3df rotation;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float depthScale = 0.0f;
};
