// Renderers draw a group's active particles. The quad interface holds what quads share (texturing mode,
// scales, texture atlas) and the oriented interface the orientation of camera-facing quads.
#pragma once

#include "effects/spk/particle.h"
#include "effects/spk/registry.h"

#include <cstdint>

namespace SPK
{

class Group;

enum BlendingMode
{
    BLENDING_NONE = 0,
    BLENDING_ADD = 1,
    BLENDING_ALPHA = 2,
    BLENDING_PREMULTIPLIED = 3,
};

class Renderer : public Registerable
{
public:
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    // Draws the group's active particles at the frame rate (frames per second).
    virtual void render(const Group& group, int32_t frameRate) = 0;
    virtual void setBlending(int mode) = 0;
    virtual void enableDepthTest(bool enabled) { depthTest_ = enabled; }
    virtual void enableDepthWrite(bool enabled) { depthWrite_ = enabled; }
    bool isDepthTestEnabled() const { return depthTest_; }
    bool isDepthWriteEnabled() const { return depthWrite_; }

    // The renderer's buffers in the group: whether they are usable, made, dropped.
    virtual bool checkBuffers(const Group& /*group*/) { return true; }
    virtual void createBuffers(const Group& /*group*/) {}
    virtual void destroyBuffers(const Group& /*group*/) {}

private:
    bool active_ = true;
    bool depthTest_ = true;
    bool depthWrite_ = true;
};

enum TexturingMode
{
    TEXTURE_NONE = 0,
    TEXTURE_2D = 1,
};

class QuadRendererInterface
{
public:
    virtual ~QuadRendererInterface() = default;

    void setTexturingMode(TexturingMode mode) { texturingMode_ = mode; }
    TexturingMode getTexturingMode() const { return texturingMode_; }
    void setScale(float scaleX, float scaleY)
    {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
    }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // An atlas of columns x rows cells; a count below 1 counts as 1.
    void setAtlasDimensions(int32_t columns, int32_t rows);
    int32_t getAtlasColumns() const { return atlasColumns_; }
    int32_t getAtlasRows() const { return atlasRows_; }
    float getAtlasCellWidth() const { return cellWidth_; }
    float getAtlasCellHeight() const { return cellHeight_; }

protected:
    // The particle's cell (its texture index, truncated) as left, top, right and bottom coordinates.
    void computeAtlasCoordinates(const Particle& particle);
    float atlasLeft_ = 0.f, atlasTop_ = 0.f, atlasRight_ = 1.f, atlasBottom_ = 1.f;

    float scaleX_ = 1.f;
    float scaleY_ = 1.f;

private:
    TexturingMode texturingMode_ = TEXTURE_NONE;
    int32_t atlasColumns_ = 1;
    int32_t atlasRows_ = 1;
    float cellWidth_ = 1.f;
    float cellHeight_ = 1.f;
};

// Quads face the camera: along its view plane (one orientation for all particles) or towards its
// position (one per particle). The look and up vectors of the current particle give the quad vectors.
// The two half-diagonals of a particle's quad: its corners are the centre plus or minus side plus or
// minus up. Returned by value so that the per-particle loop keeps them in registers.
struct QuadVectors
{
    Vector3D side;
    Vector3D up;
};

enum LookOrientation
{
    LOOK_CAMERA_PLANE = 0,
    LOOK_CAMERA_POINT = 1,
};

class Oriented3DRendererInterface
{
public:
    virtual ~Oriented3DRendererInterface() = default;

    void setLookOrientation(LookOrientation look) { lookOrientation_ = look; }
    LookOrientation getLookOrientation() const { return lookOrientation_; }
    bool isGlobalOrientation() const { return lookOrientation_ == LOOK_CAMERA_PLANE; }

protected:
    // The camera's look and up axes and its position, in the particles' coordinates.
    void precomputeOrientation3D(const Vector3D& look, const Vector3D& up, const Vector3D& position);
    void computeGlobalOrientation3D();
    void computeSingleOrientation3D(const Particle& particle);
    // Quad vectors without rotation: side along the up vector, up along up x look, both by the particle's
    // size and the scales.
    QuadVectors scaleQuadVectors(const Particle& particle, float scaleX, float scaleY) const;
    // The same for a size already read.
    QuadVectors scaleQuadVectors(float size, float scaleX, float scaleY) const
    {
        return {upVector * (size * scaleX), crossVector * (size * scaleY)};
    }

    Vector3D lookVector;
    Vector3D upVector;
    // up x look, kept with the orientation.
    Vector3D crossVector;
    // Set when the global orientation was computed; the rotated quad vectors refresh on it.
    bool orientationChanged = false;

private:
    LookOrientation lookOrientation_ = LOOK_CAMERA_PLANE;
    Vector3D cameraLook_;
    Vector3D cameraUp_;
    Vector3D cameraPosition_;
};

} // namespace SPK
