// Draws a group's active particles as camera-facing quads from a mesh buffer kept in the group (4 vertices
// and 6 indices per particle slot, indices and texture coordinates written once): each frame only the
// active particles' positions and colours are written and only they are drawn. Colours are packed once
// per particle until they change; rotated quads use a 1024-entry table sine and process-wide caches that
// let consecutive particles share a rotation within a tolerance that grows as the frame rate falls.
#pragma once

#include "effects/spk/irr/irr_renderer.h"

#include <S3DVertex.h>

#include <cstddef>

namespace SPK::IRR
{

class IRRBuffer;

inline constexpr const char* kQuadRendererBufferName = "SPK_IRRQuadRenderer_Buffer";

class IRRQuadRenderer : public IRRRenderer, public SPK::QuadRendererInterface, public SPK::Oriented3DRendererInterface
{
public:
    static IRRQuadRenderer* create(irr::IrrlichtDevice* device);

    std::string getClassName() const override { return "IRRQuadRenderer"; }

    void render(const SPK::Group& group, int32_t frameRate) override;
    bool checkBuffers(const SPK::Group& group) override;
    void createBuffers(const SPK::Group& group) override;
    void destroyBuffers(const SPK::Group& group) override;

protected:
    // Quad vectors of a rotated particle from the cached rotation (refreshed by the rules above).
    SPK::QuadVectors rotateAndScaleQuadVectors(const SPK::Particle& particle, float scaleX, float scaleY,
                                               int32_t frameRate);

private:
    explicit IRRQuadRenderer(irr::IrrlichtDevice* device) : IRRRenderer(device) {}
    // Each writes the 4 vertices of the particle at the index of the array (nothing when the array is too
    // short for them). values: the particle's model values; alphaIndex: where the model keeps the alpha
    // among them (below 0: fully opaque).
    static void fillColourAndPosition(SPK::ParticleData& particle, const float* values, std::size_t index,
                                      SPK::Vector3D side, SPK::Vector3D up, int alphaIndex,
                                      irr::video::S3DVertex* vertices, std::size_t count);
    void fillTextureCoordinates(const SPK::Particle& particle, irr::video::S3DVertex* vertices, std::size_t count);
};

// The sine of x (radians) from a 1024-entry table over one turn; x below 0 gives the negated sine of -x.
float TableSine(float x);

} // namespace SPK::IRR
