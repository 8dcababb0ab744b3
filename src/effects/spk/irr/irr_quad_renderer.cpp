/*
 * Turns the particles of a group into textured or plain quads and draws them in one call. Each
 * render makes sure the group holds a quad buffer, brings the camera axes into the group's space,
 * fills four vertices per active particle, then uploads and draws. The quad vectors come from one
 * orientation for the whole group or from one per particle, and rotated particles pass through a
 * shared rotation cache. That cache and the orientation vectors are state carried from particle to
 * particle, so the order of the calls matters.
 */
#include "effects/spk/irr/irr_quad_renderer.h"

#include "effects/spk/group.h"
#include "effects/spk/irr/irr_buffer.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <S3DVertex.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace SPK::IRR
{
namespace
{
constexpr uint32_t kVerticesPerQuad = 4;
constexpr uint32_t kIndicesPerQuad = 6;

// The rotation shared by consecutive rotated particles, process-wide as the quads of every renderer are
// drawn one after the other. The start values never match a real input.
struct RotationCache
{
    float lastAngle = 999.f;
    float sine = 999999.f, cosine = 999999.f;
    Vector3D look{999999.f, 999999.f, 999999.f};
    Vector3D lookSquared{999999.f, 999999.f, 999999.f};
    float sineLx = 999999.f, sineLy = 999999.f, sineLz = 999999.f;
    float cosLxLy = 999999.f, cosLyLz = 999999.f, cosLxLz = 999999.f;
    Vector3D rotated{999999.f, 999999.f, 999999.f};
    Vector3D cross{999999.f, 999999.f, 999999.f};
    float scaleX = 999999.f, scaleY = 999999.f, size = 999999.f;
    Vector3D side{999999.f, 999999.f, 999999.f};
    Vector3D up{999999.f, 999999.f, 999999.f};
};
// Nothing locks this cache, so quads have to be rendered by one thread at a time.
RotationCache rotationCache;

// How far a particle's angle may lie from the last computed one and still share its sine and cosine;
// negative: always compute.
float AngleTolerance(int32_t frameRate)
{
    // The limits are inclusive at the lower end: a figure of 60 still shares within 0.01 radians,
    // while 61 computes every angle.
    if (frameRate > 60)
        return -1.f;
    if (frameRate >= 46)
        return 0.01f;
    if (frameRate >= 31)
        return 0.1f;
    if (frameRate >= 21)
        return 0.5f;
    if (frameRate >= 11)
        return 1.f;
    return 1.5f;
}

// Colour channel c (0 to 1) as a byte; out-of-range values are held to the ends.
uint32_t ColourByte(float c)
{
    const float scaled = c * 255.f;
    // The negated test also sends a not-a-number channel to 0, which keeps the integer conversion
    // defined. Fractions are cut off: 0.5 gives 127.5 and so 127.
    if (!(scaled > 0.f))
        return 0;
    return scaled >= 255.f ? 255u : static_cast<uint32_t>(scaled);
}

IRRBuffer* QuadBuffer(const SPK::Group& group)
{
    // The cast gives null both for no buffer and for a buffer of another class under this name, so
    // either case makes render build a new one.
    return dynamic_cast<IRRBuffer*>(group.getBuffer(kQuadRendererBufferName));
}
} // namespace

float TableSine(float x)
{
    // Filled on the first call; entry i holds the sine of i steps of 1/1024 turn, so entry 256 is
    // a quarter turn.
    static const std::array<float, 1024> table = [] {
        std::array<float, 1024> entries{};
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = std::sin(static_cast<float>(i) * 0.0061359233f);
        return entries;
    }();
    if (x < 0.f)
        return -TableSine(-x);
    // Converts radians to table steps (1024 per turn). The step is cut off, not interpolated: x =
    // 1 gives 162.97, so entry 162 answers about 0.838 where the true sine is about 0.841.
    const float position = x * 162.97466f;
    if (!(position < 9.0e18f))
        return 0.f; // not a number or beyond any angle the quads use
    // The mask wraps whole turns: x = 7 gives step 1140, and 1140 & 1023 is entry 116. It works
    // only because the table size is a power of two.
    return table[static_cast<std::size_t>(static_cast<int64_t>(position) & 1023)];
}

IRRQuadRenderer* IRRQuadRenderer::create(irr::IrrlichtDevice* device)
{
    auto* renderer = new IRRQuadRenderer(device);
    Registry::instance().registerObject(renderer);
    return renderer;
}

bool IRRQuadRenderer::checkBuffers(const SPK::Group& group)
{
    return QuadBuffer(group) != nullptr;
}

void IRRQuadRenderer::destroyBuffers(const SPK::Group& group)
{
    group.destroyBuffer(kQuadRendererBufferName);
}

void IRRQuadRenderer::createBuffers(const SPK::Group& group)
{
    // The group keeps the buffer under the name, so later frames find it again. The static cast
    // holds because this creator makes nothing but IRRBuffer objects, and the automatic mode moves
    // to 32-bit indices above 16383 slots instead of refusing.
    auto* buffer = static_cast<IRRBuffer*>(group.createBuffer(
        kQuadRendererBufferName, IRRBufferCreator(device_, kVerticesPerQuad, kIndicesPerQuad, INDEX_AUTO), 0, false));
    if (buffer == nullptr)
        return;
    irr::scene::CDynamicMeshBuffer& mesh = buffer->getMeshBuffer();
    irr::scene::IIndexBuffer& indices = mesh.getIndexBuffer();
    auto* vertices = static_cast<irr::video::S3DVertex*>(mesh.getVertexBuffer().pointer());
    const std::size_t slots = buffer->getParticleCapacity();
    constexpr std::array<std::array<float, 2>, 4> corners{{{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}}};
    for (std::size_t t = 0; t < slots; ++t)
    {
        const auto first = static_cast<irr::u32>(t * kVerticesPerQuad);
        const auto at = static_cast<irr::u32>(t * kIndicesPerQuad);
        // Two triangles share the diagonal from corner 0 to corner 2. Slot 2 starts at vertex 8
        // and index 12 and gets 8, 9, 10, 8, 10, 11. The pattern depends only on the slot, so
        // render never has to rewrite it.
        const irr::u32 quad[kIndicesPerQuad] = {first, first + 1, first + 2, first, first + 2, first + 3};
        for (irr::u32 i = 0; i < kIndicesPerQuad; ++i)
            indices.setValue(at + i, quad[i]);
        // Each slot starts as a transparent quad of no area showing the whole texture. The texture
        // coordinates must be right here, since render replaces them only when an atlas is in use.
        for (irr::u32 v = 0; v < kVerticesPerQuad; ++v)
        {
            irr::video::S3DVertex& vertex = vertices[first + v];
            vertex.Pos.set(0.f, 0.f, 0.f);
            vertex.Color = irr::video::SColor(0);
            vertex.TCoords.set(corners[v][0], corners[v][1]);
        }
    }
    mesh.setHardwareMappingHint(irr::scene::EHM_NEVER, irr::scene::EBT_VERTEX_AND_INDEX);
    mesh.setDirty(irr::scene::EBT_VERTEX_AND_INDEX);
    if (irr::video::IVideoDriver* driver = driverFor(group))
        driver->updateMeshBuffer(&mesh);
}

// Inlined into the render loop, with the quad vectors by value: they stay in registers. Passed through
// memory, each particle's load of them waited for the stores just made.
[[gnu::always_inline]] inline void IRRQuadRenderer::fillColourAndPosition(SPK::ParticleData& particle,
                                                                          const float* values, std::size_t index,
                                                                          Vector3D side, Vector3D up, int alphaIndex,
                                                                          irr::video::S3DVertex* vertices,
                                                                          std::size_t count)
{
    // The packed colour is reused until colorValid is cleared, so code that changes a colour value
    // must clear it or the old colour stays on screen. Red, green and blue are read at their enum
    // values and must therefore sit at those places in the model's values; only the place of alpha
    // varies. Alpha 1 with red 0.5 and no green or blue packs to 0xFF7F0000.
    if (!particle.colorValid)
    {
        const float a = alphaIndex >= 0 ? values[alphaIndex] : 1.f;
        particle.packedColor = ColourByte(a) << 24 | ColourByte(values[SPK::PARAM_RED]) << 16 |
                               ColourByte(values[SPK::PARAM_GREEN]) << 8 | ColourByte(values[SPK::PARAM_BLUE]);
        particle.colorValid = true;
    }
    const std::size_t first = index * kVerticesPerQuad;
    if (count < first + kVerticesPerQuad)
        return;
    // Read once into a local: the stores into the vertices could otherwise stand for it.
    const Vector3D p = particle.position;
    const irr::video::SColor colour(particle.packedColor);
    // The corners lie at the centre plus or minus both vectors, so the edges are twice as long as
    // side and up. The order of the corners must match the index pattern and texture corners set
    // in createBuffers.
    irr::video::S3DVertex* quad = vertices + first;
    quad[0].Pos = p + side + up;
    quad[0].Color = colour;
    quad[1].Pos = p - side + up;
    quad[1].Color = colour;
    quad[2].Pos = p - side - up;
    quad[2].Color = colour;
    quad[3].Pos = p + side - up;
    quad[3].Color = colour;
}

void IRRQuadRenderer::fillTextureCoordinates(const SPK::Particle& particle, irr::video::S3DVertex* vertices,
                                             std::size_t count)
{
    // The atlas members hold one particle's rectangle at a time, so they have to be computed for
    // this particle before the writes below.
    computeAtlasCoordinates(particle);
    const std::size_t first = particle.getIndex() * kVerticesPerQuad;
    if (count < first + kVerticesPerQuad)
        return;
    irr::video::S3DVertex* quad = vertices + first;
    quad[0].TCoords.set(atlasLeft_, atlasTop_);
    quad[1].TCoords.set(atlasRight_, atlasTop_);
    quad[2].TCoords.set(atlasRight_, atlasBottom_);
    quad[3].TCoords.set(atlasLeft_, atlasBottom_);
}

void IRRQuadRenderer::render(const SPK::Group& group, int32_t frameRate)
{
    // The buffer is missing on the first frame and again after the pool has grown, since growth
    // discards the group's buffers.
    if (!checkBuffers(group))
    {
        destroyBuffers(group);
        createBuffers(group);
    }
    IRRBuffer* buffer = QuadBuffer(group);
    irr::video::IVideoDriver* driver = driverFor(group);
    // Leaving here is harmless to the material, because its texture has not been touched yet.
    if (buffer == nullptr || driver == nullptr)
        return;

    // The inverse carries camera space into the group's space, where the particle positions are.
    // getInversePrimitive expects a matrix of rotation and translation only.
    irr::core::matrix4 invModelView;
    (driver->getTransform(irr::video::ETS_VIEW) * driver->getTransform(irr::video::ETS_WORLD))
        .getInversePrimitive(invModelView);

    // The layer-0 texture is kept aside (with a reference of its own) while drawing untextured.
    irr::video::ITexture* keptTexture = getTexture();
    if (keptTexture != nullptr)
        keptTexture->grab();
    if (getTexturingMode() == SPK::TEXTURE_NONE)
        material_.TextureLayer[0].Texture = nullptr;

    const SPK::Model& model = *group.getModel();
    const bool atlas = getTexturingMode() == SPK::TEXTURE_2D && model.isEnabled(SPK::PARAM_TEXTURE_INDEX);
    const bool rotated = model.isEnabled(SPK::PARAM_ANGLE);
    const int sizeIndex = model.getParamIndex(SPK::PARAM_SIZE);
    const int alphaIndex = model.getParamIndex(SPK::PARAM_ALPHA);

    irr::scene::CDynamicMeshBuffer& mesh = buffer->getMeshBuffer();
    const std::size_t active = group.getNbParticles();
    // The smaller count keeps the arrays from being stretched past the slots whose indices
    // createBuffers has written.
    const std::size_t slots = std::min(group.getParticlesCapacity(), buffer->getParticleCapacity());
    mesh.getVertexBuffer().set_used(static_cast<irr::u32>(slots * kVerticesPerQuad));
    mesh.getIndexBuffer().set_used(static_cast<irr::u32>(slots * kIndicesPerQuad));

    const irr::f32* m = invModelView.pointer();
    // Rows 2, 1 and 3 of the inverse are the camera's viewing direction, its up direction and its
    // position, all in the group's space.
    precomputeOrientation3D({m[8], m[9], m[10]}, {m[4], m[5], m[6]}, {m[12], m[13], m[14]});
    if (isGlobalOrientation())
        computeGlobalOrientation3D();
    // The group arrives const, yet filling stores the packed colour back into the particle data.
    auto& particles = const_cast<SPK::Group&>(group);
    // Fetched only after set_used, which may move the array.
    auto* vertices = static_cast<irr::video::S3DVertex*>(mesh.getVertexBuffer().pointer());
    const std::size_t vertexCount = mesh.getVertexBuffer().size();
    // Copied before the loop: the vertex stores could stand for these members, which the loop would then
    // read again for every particle.
    const float scaleX = scaleX_;
    const float scaleY = scaleY_;
    const Vector3D globalUp = upVector;
    const Vector3D globalCross = crossVector;
    // The walk reads the pool's arrays directly (particle i at index i); only the rotated and the
    // per-particle orientations take the particle's handle. One loop is made for each way of finding the
    // quad vectors, so that each keeps its values in registers.
    SPK::ParticleData* data = particles.getParticleData();
    const float* values = particles.getParticleValues();
    // Values lie packed by particle: with 5 enabled parameters, particle 3 owns values 15 to 19.
    const auto stride = static_cast<std::size_t>(model.getNbEnabled());
    const auto fillAll = [&, alphaIndex, vertexCount, stride](auto quadOf) {
        for (std::size_t i = 0; i < active; ++i)
        {
            const float* own = values + i * stride;
            const SPK::QuadVectors quad = quadOf(i, own);
            fillColourAndPosition(data[i], own, i, quad.side, quad.up, alphaIndex, vertices, vertexCount);
            if (atlas)
                fillTextureCoordinates(particles.getParticle(i), vertices, vertexCount);
        }
    };
    const auto sizeOf = [sizeIndex](const float* own) { return sizeIndex >= 0 ? own[sizeIndex] : 1.f; };
    if (isGlobalOrientation() && rotated)
        fillAll([&](std::size_t i, const float*) {
            return rotateAndScaleQuadVectors(particles.getParticle(i), scaleX, scaleY, frameRate);
        });
    else if (isGlobalOrientation())
        fillAll([&](std::size_t, const float* own) {
            const float size = sizeOf(own);
            // The side is built from upVector and the up from crossVector, the same pairing that
            // rotateAndScaleQuadVectors uses, so scaleX and scaleY keep their meaning with and
            // without rotation.
            return SPK::QuadVectors{globalUp * (size * scaleX), globalCross * (size * scaleY)};
        });
    else
        fillAll([&](std::size_t i, const float* own) {
            const SPK::Particle& particle = particles.getParticle(i);
            // Must come first: it sets the orientation vectors that both ways of making the quad
            // read next.
            computeSingleOrientation3D(particle);
            return rotated ? rotateAndScaleQuadVectors(particle, scaleX, scaleY, frameRate)
                           : scaleQuadVectors(sizeOf(own), scaleX, scaleY);
        });

    // Active particles fill the front slots, so a prefix is enough: 10 particles draw 40 vertices
    // and 60 indices.
    mesh.setVertexCountToDraw(static_cast<irr::s32>(active * kVerticesPerQuad));
    mesh.setIndexCountToDraw(static_cast<irr::s32>(active * kIndicesPerQuad));
    if (active != 0)
    {
        driver->updateMeshBuffer(&mesh);
        // The particle pass lets consecutive nodes share their 3D states, but groups differ in blending:
        // this draw sets its own.
        driver->setSpecialParam(irr::video::ESP_SKIP_3D_STATES, 0.f);
        driver->setMaterial(material_);
        driver->drawMeshBuffer(&mesh);
    }

    // Puts back the texture that untextured drawing cleared, so that getTexture finds it next
    // frame, and then gives up the extra reference.
    material_.TextureLayer[0].Texture = keptTexture;
    if (keptTexture != nullptr)
        keptTexture->drop();
}

SPK::QuadVectors IRRQuadRenderer::rotateAndScaleQuadVectors(const SPK::Particle& particle, float scaleX,
                                                            float scaleY, int32_t frameRate)
{
    RotationCache& c = rotationCache;
    const SPK::Model& model = *particle.getGroup().getModel();
    const float size = model.isEnabled(SPK::PARAM_SIZE) ? particle.getParamCurrentValue(SPK::PARAM_SIZE) : 1.f;
    const float angle = model.isEnabled(SPK::PARAM_ANGLE) ? particle.getParamCurrentValue(SPK::PARAM_ANGLE) : 0.f;
    const Vector3D& L = lookVector;
    const Vector3D& U = upVector;

    const float tolerance = AngleTolerance(frameRate);
    // The comparison is with the last computed angle, not with the previous particle's, so the
    // error cannot add up. At a figure of 35 the tolerance is 0.1: after 0.00 is computed, 0.08
    // reuses it and 0.12 computes anew.
    const bool angleRefreshed = tolerance < 0.f || std::fabs(c.lastAngle - angle) > tolerance;
    if (angleRefreshed)
    {
        // The cosine is the sine a quarter turn further on, so one table serves both.
        c.cosine = TableSine(angle + 1.5707964f);
        c.sine = TableSine(angle);
        c.lastAngle = angle;
    }
    // Written as negated equalities so that a not-a-number component always counts as a change.
    const bool lookChanged = !(L.X == c.look.X) || !(L.Y == c.look.Y) || !(L.Z == c.look.Z);
    if (lookChanged)
    {
        c.look = L;
        c.lookSquared.set(L.X * L.X, L.Y * L.Y, L.Z * L.Z);
    }
    const float s = c.sine;
    const float k = 1.f - c.cosine;
    if (lookChanged || angleRefreshed)
    {
        c.sineLx = s * c.look.X;
        c.sineLy = s * c.look.Y;
        c.sineLz = s * c.look.Z;
        c.cosLxLy = k * c.look.X * c.look.Y;
        c.cosLyLz = k * c.look.Y * c.look.Z;
        c.cosLxLz = k * c.look.X * c.look.Z;
    }
    // The up vector is not compared here, so a new up vector with an unchanged look and angle is
    // noticed only through orientationChanged.
    const bool refresh = orientationChanged || lookChanged || angleRefreshed;
    if (refresh)
    {
        const Vector3D& sq = c.lookSquared;
        const float co = c.cosine;
        // Rotates the up vector about the look vector by the axis-angle matrix, which needs a look
        // vector of length 1. With look (0, 0, 1), up (0, 1, 0) and a quarter turn, sine is 1 and
        // cosine about 0, giving about (-1, 0, 0); the cross product below then gives about (0, 1,
        // 0).
        c.rotated.X = ((1.f - sq.X) * co + sq.X) * U.X + (c.cosLxLy - c.sineLz) * U.Y + (c.cosLxLz + c.sineLy) * U.Z;
        c.rotated.Y = (c.cosLxLy + c.sineLz) * U.X + ((1.f - sq.Y) * co + sq.Y) * U.Y + (c.cosLyLz - c.sineLx) * U.Z;
        c.rotated.Z = (c.cosLxLz - c.sineLy) * U.X + (c.cosLyLz + c.sineLx) * U.Y + ((1.f - sq.Z) * co + sq.Z) * U.Z;
        const Vector3D& R = c.rotated;
        c.cross.set(R.Y * c.look.Z - R.Z * c.look.Y, R.Z * c.look.X - R.X * c.look.Z, R.X * c.look.Y - R.Y * c.look.X);
    }
    // A change of size or scale alone only multiplies the cached vectors again and leaves the
    // costlier rotation as it is.
    const bool scaleChanged = !(scaleX == c.scaleX) || !(scaleY == c.scaleY) || !(size == c.size);
    if (scaleChanged || refresh)
    {
        c.scaleX = scaleX;
        c.scaleY = scaleY;
        c.size = size;
        c.side = c.rotated * size * scaleX;
        c.up = c.cross * size * scaleY;
    }
    // Cleared once the cache has taken in the orientation, so that following particles can share
    // it until the flag is set again.
    orientationChanged = false;
    return {c.side, c.up};
}

} // namespace SPK::IRR
