// Up to eight rounded rectangles with a soft rim drawn over the view every frame, such as the drag-box
// selection's rectangle. A user takes one with CreateOverlayQuad, writes its rectangle, colours and
// flags through OverlayQuadById and sets the dirty bit; the rendering manager draws them all once per
// frame with DrawOverlayQuads. Records live until the process ends. Main thread only.
#pragma once

#include <irrlicht.h>

#include <array>
#include <cstdint>

// Bits of OverlayQuad::flags.
enum EOverlayQuadFlag : uint16_t
{
    EOQF_VISIBLE = 0x1,
    // Screen pixels through the driver's 2D path; else world units in the game plane.
    EOQF_SCREEN = 0x2,
    // Grows every side so that the rounded outline passes through the corners as given.
    EOQF_GROW = 0x10,
    // The geometry is rebuilt before the next drawing.
    EOQF_DIRTY = 0x20,
};

struct OverlayQuad
{
    static constexpr int kArcPoints = 5;
    static constexpr int kRingVertices = 4 * kArcPoints;
    static constexpr int kVertexCount = 1 + 2 * kRingVertices;
    static constexpr int kIndexCount = 9 * kRingVertices;

    OverlayQuad();

    uint16_t flags = EOQF_SCREEN | EOQF_GROW;
    float rimWidth = 2.0f;
    float cornerRadius = 8.0f;
    uint16_t arcSegments = kArcPoints - 1;
    uint16_t vertexCount = kVertexCount;
    uint16_t indexCount = kIndexCount;
    uint16_t arcPoints = kArcPoints;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    irr::video::SColor fillColour;
    irr::video::SColor rimColour;
    irr::video::SMaterial material;
    // Corner arcs of a quarter circle from the x axis to the y axis, at the creation's radius: the inner
    // edge of the rim and its outer edge.
    std::array<irr::core::vector2df, kArcPoints> innerArc;
    std::array<irr::core::vector2df, kArcPoints> outerArc;
    // The centre, then the inner ring (rim colour), then the outer ring (transparent), each ring going
    // round the four corners.
    std::array<irr::video::S3DVertex, kVertexCount> vertices;
    std::array<irr::u16, kIndexCount> indices;
};

// A new overlay's id (0 to 7, handed out in order and never returned), or -1 when eight exist.
int CreateOverlayQuad();
// The record of an id, or null when there is none.
OverlayQuad* OverlayQuadById(int id);
// Empties the table: no records, ids from 0 again. The client's start-up calls it.
void ClearOverlayQuads();
// Rebuilds the rim and fill from the rectangle and clears the dirty bit.
void RebuildOverlayQuad(OverlayQuad& overlay);
// Draws every visible overlay in creation order, rebuilding the dirty ones first.
void DrawOverlayQuads(irr::video::IVideoDriver* driver);
