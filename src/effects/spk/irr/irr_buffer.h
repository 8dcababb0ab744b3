// The particles' geometry for the engine: a dynamic mesh buffer of standard vertices sized for a number
// of particles at a fixed count of vertices and indices each, and the creator that makes one with 16-bit
// indices, 32-bit indices, or 16-bit ones when they suffice.
#pragma once

#include "effects/spk/buffer.h"

#include <CDynamicMeshBuffer.h>

#include <cstddef>
#include <cstdint>

namespace irr
{
class IrrlichtDevice;
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace SPK::IRR
{

class IRRBuffer : public SPK::Buffer
{
public:
    IRRBuffer(irr::IrrlichtDevice* device, std::size_t nbParticles, uint32_t nbVerticesPerParticle,
              uint32_t nbIndicesPerParticle, irr::video::E_INDEX_TYPE indexType);
    // Asks the driver to drop the mesh buffer's hardware copy.
    ~IRRBuffer() override;

    irr::scene::CDynamicMeshBuffer& getMeshBuffer() const { return *meshBuffer_; }
    std::size_t getParticleCapacity() const { return nbParticles_; }
    uint32_t getVerticesPerParticle() const { return nbVerticesPerParticle_; }
    uint32_t getIndicesPerParticle() const { return nbIndicesPerParticle_; }

private:
    irr::video::IVideoDriver* driver_;
    std::size_t nbParticles_;
    uint32_t nbVerticesPerParticle_;
    uint32_t nbIndicesPerParticle_;
    irr::scene::CDynamicMeshBuffer* meshBuffer_;
};

enum IndexMode : int32_t
{
    INDEX_16_BITS = 0,
    INDEX_32_BITS = 1,
    INDEX_AUTO = 2, // 16-bit indices when they suffice
};

class IRRBufferCreator : public SPK::BufferCreator
{
public:
    IRRBufferCreator(irr::IrrlichtDevice* device, uint32_t nbVerticesPerParticle, uint32_t nbIndicesPerParticle,
                     int32_t indexMode)
        : device_(device), nbVerticesPerParticle_(nbVerticesPerParticle), nbIndicesPerParticle_(nbIndicesPerParticle),
          indexMode_(indexMode)
    {
    }

    // None (with a message in the device's log) for too many particles for 16-bit indices in mode 0 and
    // for an unknown mode.
    SPK::Buffer* createBuffer(std::size_t nbParticles, const SPK::Group& group) const override;

private:
    irr::IrrlichtDevice* device_;
    uint32_t nbVerticesPerParticle_;
    uint32_t nbIndicesPerParticle_;
    int32_t indexMode_;
};

} // namespace SPK::IRR
