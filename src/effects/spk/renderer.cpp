/*
 * Supplies quad renderers with what they need per particle: the texture atlas cell and the axes of
 * a camera-facing quad. precomputeOrientation3D stores the camera first; the global orientation
 * then serves all particles, or the single orientation is recomputed for each one, and
 * scaleQuadVectors turns the current axes into half-diagonals. Results stay in members, so they
 * hold for the last particle computed.
 */
#include "effects/spk/renderer.h"
#include "effects/spk/group.h"

namespace SPK
{

void QuadRendererInterface::setAtlasDimensions(int32_t columns, int32_t rows)
{
    // At least 1, because computeAtlasCoordinates divides by both counts.
    atlasColumns_ = columns > 0 ? columns : 1;
    atlasRows_ = rows > 0 ? rows : 1;
    cellWidth_ = 1.f / static_cast<float>(atlasColumns_);
    cellHeight_ = 1.f / static_cast<float>(atlasRows_);
}

void QuadRendererInterface::computeAtlasCoordinates(const Particle& particle)
{
    const float value = particle.getParamCurrentValue(PARAM_TEXTURE_INDEX);
    // Out-of-range and not-a-number indexes fall back to the first cell.
    const int32_t index = value >= 0.f && value < 1.0e9f ? static_cast<int32_t>(value) : 0;
    // The remainder picks the column and the quotient the row: in a 4 by 2 atlas, index 6 is
    // column 2, row 1, so left 0.5, top 0.5, right 0.75, bottom 1.
    atlasLeft_ = static_cast<float>(index % atlasColumns_) / static_cast<float>(atlasColumns_);
    atlasTop_ = static_cast<float>(index / atlasColumns_) / static_cast<float>(atlasRows_);
    atlasRight_ = atlasLeft_ + cellWidth_;
    atlasBottom_ = atlasTop_ + cellHeight_;
}

void Oriented3DRendererInterface::precomputeOrientation3D(const Vector3D& look, const Vector3D& up,
                                                          const Vector3D& position)
{
    cameraLook_ = look;
    cameraLook_.normalize();
    cameraUp_ = up;
    cameraUp_.normalize();
    cameraPosition_ = position;
}

void Oriented3DRendererInterface::computeGlobalOrientation3D()
{
    lookVector = cameraLook_;
    upVector = cameraUp_;
    crossVector = upVector.crossProduct(lookVector);
    orientationChanged = true;
}

void Oriented3DRendererInterface::computeSingleOrientation3D(const Particle& particle)
{
    lookVector = cameraPosition_ - particle.position();
    lookVector.normalize();
    // The camera's up made perpendicular to the look vector.
    upVector = cameraUp_ - lookVector * cameraUp_.dotProduct(lookVector);
    // Nothing is left to normalize when the particle lies straight along the camera's up axis.
    if (upVector.getLengthSQ() < 1e-12f)
        upVector = cameraUp_;
    upVector.normalize();
    crossVector = upVector.crossProduct(lookVector);
}

QuadVectors Oriented3DRendererInterface::scaleQuadVectors(const Particle& particle, float scaleX, float scaleY) const
{
    const float size = particle.getGroup().getModel()->isEnabled(PARAM_SIZE) ? particle.getParamCurrentValue(PARAM_SIZE)
                                                                             : 1.f;
    return scaleQuadVectors(size, scaleX, scaleY);
}

} // namespace SPK
