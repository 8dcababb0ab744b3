/*
 * Keeps a small table of rounded rectangles and draws the visible ones as indexed triangles. Each
 * record's material, corner arcs and indices are set once at construction; a rebuild only places
 * the vertices and colours them. Changes to a rectangle or its colours reach the screen when the
 * dirty bit is set, since drawing rebuilds only records that are both visible and dirty.
 */
#include "rendering/overlay_quads.h"

#include "core/shared_constants.h"

#include <cmath>
#include <memory>
#include <utility>

using irr::core::vector2df;
using irr::video::S3DVertex;

namespace
{

constexpr int kMaxOverlays = 8;
// 1 - 1/sqrt(2): how far a corner's arc lies inside the corner of its rectangle, per unit of radius.
constexpr float kCornerInset = 0.29289323f;

struct OverlayTable
{
    std::array<std::unique_ptr<OverlayQuad>, kMaxOverlays> records;
    // Ids in creation order.
    std::array<int, kMaxOverlays> order{};
    // Both the number of records and the next free id, so ids below it have a record.
    int count = 0;
};

OverlayTable& Table()
{
    static OverlayTable table;
    return table;
}

} // namespace

OverlayQuad::OverlayQuad()
    : fillColour(kRoundedOverlayColours[1]),
      rimColour(kRoundedOverlayColours[0])
{
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = irr::video::pack_textureBlendFunc(
        irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA, irr::video::EMFN_MODULATE_1X,
        irr::video::EAS_VERTEX_COLOR);
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ColorMaterial = irr::video::ECM_DIFFUSE;
    material.GouraudShading = true;
    material.Lighting = false;
    material.ZWriteEnable = false;

    // The step's cosine and sine turn the previous point on.
    const float step = irr::core::HALF_PI / float(arcSegments);
    // Rotating the previous point by the step needs just one cosine and sine. Four steps of 22.5
    // degrees give five points from 0 to 90 degrees; at the default sizes the middle one is about
    // (5.66, 5.66) outside and (4.24, 4.24) inside.
    const float stepCos = std::cos(step);
    const float stepSin = std::sin(step);
    float c = 1.0f;
    float s = 0.0f;
    for (int k = 0; k < kArcPoints; ++k)
    {
        outerArc[k] = vector2df(c, s) * cornerRadius;
        innerArc[k] = vector2df(c, s) * (cornerRadius - rimWidth);
        // Held back in a temporary because the sine line still needs the old cosine.
        const float next = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = next;
    }

    // Zero alpha matters for the outer ring: rebuilding never writes its colour, so the rim fades
    // from rimColour to transparent.
    vertices.fill(S3DVertex(0, 0, 0, 0, 0, 0, irr::video::SColor(0), 0, 0));
    // The rim as one quad per ring segment, then the fill as a fan from the centre.
    int n = 0;
    for (int i = 0; i < kRingVertices; ++i)
    {
        // Vertex 0 is the centre, 1 to 20 the inner ring and 21 to 40 the outer. Segment 0 gives
        // triangles 1, 21, 2 and 2, 21, 22; the modulo joins segment 19 back to vertices 1 and 21.
        const irr::u16 a = irr::u16(1 + i);
        const irr::u16 b = irr::u16(1 + kRingVertices + i);
        const irr::u16 nextA = irr::u16(1 + (i + 1) % kRingVertices);
        const irr::u16 nextB = irr::u16(1 + kRingVertices + (i + 1) % kRingVertices);
        for (irr::u16 index : {a, b, nextA, nextA, b, nextB})
            indices[n++] = index;
    }
    // Twenty triangles here and forty in the rim make 180 indices, exactly kIndexCount.
    for (int i = 0; i < kRingVertices; ++i)
        for (int index : {0, 1 + i, 1 + (i + 1) % kRingVertices})
            indices[n++] = irr::u16(index);
}

int CreateOverlayQuad()
{
    OverlayTable& table = Table();
    if (table.count >= kMaxOverlays)
        return -1;
    const int id = table.count;
    // A new record is neither visible nor dirty, so it draws nothing until its user sets both
    // bits.
    table.records[id] = std::make_unique<OverlayQuad>();
    table.order[table.count++] = id;
    return id;
}

OverlayQuad* OverlayQuadById(int id)
{
    if (id < 0 || id >= kMaxOverlays)
        return nullptr;
    // An id in range that has not been handed out yields null from its empty slot.
    return Table().records[id].get();
}

void ClearOverlayQuads()
{
    // Destroys the records, so pointers obtained earlier from OverlayQuadById become invalid.
    Table() = OverlayTable();
}

void RebuildOverlayQuad(OverlayQuad& overlay)
{
    const float r = overlay.cornerRadius;
    // Works on copies: the stored rectangle keeps its corners as given, so repeated rebuilds do
    // not add up the growth.
    float x1 = overlay.x1;
    float y1 = overlay.y1;
    float x2 = overlay.x2;
    float y2 = overlay.y2;
    // Never smaller than one full rounded corner each way, widened from the first corner.
    if (std::fabs(x2 - x1) < 2 * r)
        x2 = x2 < x1 ? x1 - 2 * r : x1 + 2 * r;
    // Widening must come before the swaps, while the first corner is still known. With radius 8,
    // y1 = 100 and y2 = 95 become 100 and 84, then 84 and 100 after the swap.
    if (std::fabs(y2 - y1) < 2 * r)
        y2 = y2 < y1 ? y1 - 2 * r : y1 + 2 * r;
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (overlay.flags & EOQF_GROW)
    {
        // With radius 8 this is about 2.34. A corner at 100 moves to 97.66, its arc centre lies at
        // 105.66, and the arc's middle point, 5.66 back, lands on 100 again.
        const float grow = r * kCornerInset;
        x1 -= grow;
        y1 -= grow;
        x2 += grow;
        y2 += grow;
    }

    overlay.vertices[0].Pos.set((x1 + x2) / 2, (y1 + y2) / 2, 0);
    overlay.vertices[0].Color = overlay.fillColour;
    // The minimum size above keeps these centres from crossing. Their order and that of the signs
    // below must agree.
    const vector2df centres[4] = {{x1 + r, y1 + r}, {x2 - r, y1 + r}, {x2 - r, y2 - r}, {x1 + r, y2 - r}};
    const float xSigns[4] = {-1, 1, 1, -1};
    const float ySigns[4] = {-1, -1, 1, 1};
    int ring = 0;
    for (int corner = 0; corner < 4; ++corner)
    {
        // Forward and backward in turn, so that the ring runs on round the rectangle.
        const bool forward = corner % 2 == 0;
        for (int k = 0; k < OverlayQuad::kArcPoints; ++k)
        {
            // Corner 0 runs from the left edge to the y1 edge; corner 1 must then start at the y1
            // edge, where its arc ends, hence the reversal. One direction throughout would make
            // the ring cross itself.
            const int point = forward ? k : OverlayQuad::kArcPoints - 1 - k;
            const vector2df& inner = overlay.innerArc[point];
            const vector2df& outer = overlay.outerArc[point];
            const vector2df& centre = centres[corner];
            S3DVertex& in = overlay.vertices[1 + ring];
            S3DVertex& out = overlay.vertices[1 + OverlayQuad::kRingVertices + ring];
            in.Pos.set(centre.X + xSigns[corner] * inner.X, centre.Y + ySigns[corner] * inner.Y, 0);
            in.Color = overlay.rimColour;
            out.Pos.set(centre.X + xSigns[corner] * outer.X, centre.Y + ySigns[corner] * outer.Y, 0);
            ++ring;
        }
    }
    overlay.flags &= ~EOQF_DIRTY;
}

void DrawOverlayQuads(irr::video::IVideoDriver* driver)
{
    if (!driver)
        return;
    OverlayTable& table = Table();
    for (int i = 0; i < table.count; ++i)
    {
        // CreateOverlayQuad stores the record before raising the count, so this pointer is not
        // null.
        OverlayQuad& overlay = *table.records[table.order[i]];
        if (!(overlay.flags & EOQF_VISIBLE))
            continue;
        // A hidden overlay keeps its dirty bit and is rebuilt once it is shown.
        if (overlay.flags & EOQF_DIRTY)
            RebuildOverlayQuad(overlay);
        // The vertices already hold final coordinates, so a world transform left by an earlier
        // draw would displace them.
        driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
        driver->setMaterial(overlay.material);
        if (overlay.flags & EOQF_SCREEN)
        {
            driver->getMaterial2D() = overlay.material;
            driver->enableMaterial2D(true);
            driver->draw2DVertexPrimitiveList(overlay.vertices.data(), OverlayQuad::kVertexCount,
                                              overlay.indices.data(), OverlayQuad::kIndexCount / 3,
                                              irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                              irr::video::EIT_16BIT);
            // Switched off again so that later 2D drawing does not pick up this overlay's
            // material.
            driver->enableMaterial2D(false);
        }
        else
        {
            driver->drawVertexPrimitiveList(overlay.vertices.data(), OverlayQuad::kVertexCount,
                                            overlay.indices.data(), OverlayQuad::kIndexCount / 3,
                                            irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                            irr::video::EIT_16BIT);
        }
    }
}
