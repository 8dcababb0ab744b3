/*
 * Builds a few coloured vertices from the viewing direction and draws them as indexed triangles in
 * the same call. The glow line keeps its material, indices and vertex buffer in one static object,
 * while the quad uses local vertices and whatever material the driver has set. Both take positions
 * under the current world transformation.
 */
#include "rendering/line_drawing.h"

using irr::f32;
using irr::u16;
using irr::core::vector3df;
using irr::video::S3DVertex;
using irr::video::SColor;

namespace rendering
{

namespace
{

// Shared by every glow line: made on the first call, overwritten by each.
struct GlowLineState
{
    GlowLineState()
    {
        material.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
        material.Lighting = false;
        material.ZWriteEnable = false;
        material.BackfaceCulling = false;
        material.Wireframe = false;
        for (u16 b = 0, i = 0; b < 8; b += 2)
        {
            // Joins vertex pair b with the next pair by two triangles; b = 0 gives 2, 0, 1 and 2,
            // 1, 3. Four strips fill the 24 indices.
            const u16 triangles[6] = {u16(b + 2), b, u16(b + 1), u16(b + 2), u16(b + 1), u16(b + 3)};
            for (u16 index : triangles)
                indices[i++] = index;
        }
    }
    irr::video::SMaterial material;
    S3DVertex vertices[10];
    u16 indices[24] = {};
};

GlowLineState& GlowLine()
{
    static GlowLineState state;
    return state;
}

} // namespace

void DrawGlowLine3D(irr::video::IVideoDriver* driver, const vector3df& start, const vector3df& end,
                    const vector3df& eye, f32 bandWidth, SColor bandColour, SColor centreColour)
{
    GlowLineState& state = GlowLine();
    const vector3df direction = (end - start).normalize();
    const vector3df view = (start - eye).normalize();
    // Square to both the line and the view from the eye to its start. If the line points straight
    // at the eye or has no length, the product is zero and the ribbon collapses.
    const vector3df side = direction.crossProduct(view).normalize() * bandWidth;

    // Black adds nothing under additive blending, which makes the outer edges fade out.
    const SColor colours[5] = {SColor(0), bandColour, centreColour, bandColour, SColor(0)};
    for (int k = 0; k < 5; ++k)
    {
        // Runs from +2 to -2 sides: a band width of 5 gives 10, 5, 0, -5 and -10. Even vertices
        // lie at the end, odd ones at the start.
        const vector3df offset = side * f32(2 - k);
        const vector3df a = end + offset;
        const vector3df b = start + offset;
        state.vertices[2 * k] = S3DVertex(a.X, a.Y, a.Z, 0, 0, 0, colours[k], 0, 0);
        state.vertices[2 * k + 1] = S3DVertex(b.X, b.Y, b.Z, 0, 0, 0, colours[k], 0, 0);
    }
    driver->setMaterial(state.material);
    driver->drawVertexPrimitiveList(state.vertices, 10, state.indices, 8, irr::video::EVT_STANDARD,
                                    irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
}

void DrawFacingQuad3D(irr::video::IVideoDriver* driver, const SColor colours[4], const vector3df& centre,
                      const vector3df& viewOrigin, const vector3df& viewTarget, f32 halfWidth, f32 halfHeight)
{
    const vector3df direction = (viewTarget - viewOrigin).normalize();
    // Has no y part, which keeps the width level. Looking straight up or down leaves it zero, and
    // the quad has no area.
    const vector3df side = vector3df(direction.Z, 0, -direction.X).normalize() * halfWidth;
    // Points down the screen: looking along +z, side is +x and this is -y. That is why corner 0 is
    // the lower left one and has v = 1.
    const vector3df up = side.crossProduct(direction).normalize() * halfHeight;

    const vector3df corners[4] = {centre - side + up, centre + side + up, centre - side - up, centre + side - up};
    const f32 u[4] = {0, 1, 0, 1};
    const f32 v[4] = {1, 1, 0, 0};
    S3DVertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = S3DVertex(corners[i].X, corners[i].Y, corners[i].Z, 0, 0, 0, colours[i], u[i], v[i]);
    static constexpr u16 kIndices[6] = {2, 1, 3, 2, 0, 1};
    driver->drawVertexPrimitiveList(vertices, 4, kIndices, 2, irr::video::EVT_STANDARD,
                                    irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
}

} // namespace rendering
