/*
 * Allocates one mesh buffer with a fixed span of vertices and indices per particle. The creator
 * settles the index width first, or refuses with null, so a buffer's width stays as built. From
 * construction to destruction the buffer holds a reference on the driver, through which the
 * hardware copy is removed.
 */
#include "effects/spk/irr/irr_buffer.h"

#include <ILogger.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

namespace SPK::IRR
{

IRRBuffer::IRRBuffer(irr::IrrlichtDevice* device, std::size_t nbParticles, uint32_t nbVerticesPerParticle,
                     uint32_t nbIndicesPerParticle, irr::video::E_INDEX_TYPE indexType)
    : driver_(device->getVideoDriver()), nbParticles_(nbParticles), nbVerticesPerParticle_(nbVerticesPerParticle),
      nbIndicesPerParticle_(nbIndicesPerParticle),
      meshBuffer_(new irr::scene::CDynamicMeshBuffer(irr::video::EVT_STANDARD, indexType))
{
    // The driver outlives the scene that holds the buffer only while it is held.
    if (driver_ != nullptr)
        driver_->grab();
    meshBuffer_->getVertexBuffer().set_used(static_cast<irr::u32>(nbParticles * nbVerticesPerParticle));
    meshBuffer_->getIndexBuffer().set_used(static_cast<irr::u32>(nbParticles * nbIndicesPerParticle));
}

IRRBuffer::~IRRBuffer()
{
    // The hardware copy is looked up by the mesh buffer, so it has to go while both driver and
    // mesh buffer still exist.
    if (driver_ != nullptr)
    {
        driver_->removeHardwareBuffer(meshBuffer_);
        driver_->drop();
    }
    meshBuffer_->drop();
}

SPK::Buffer* IRRBufferCreator::createBuffer(std::size_t nbParticles, const SPK::Group& /*group*/) const
{
    // Dividing avoids overflow in the product: with 4 vertices each, 65535 / 4 gives 16383, so
    // 16383 particles fit and 16384 do not. Zero vertices would divide by zero and count as not
    // fitting.
    const bool fitsSixteenBits =
        nbVerticesPerParticle_ > 0 && 65535u / nbVerticesPerParticle_ >= nbParticles;
    irr::video::E_INDEX_TYPE indexType = irr::video::EIT_16BIT;
    switch (indexMode_)
    {
    case INDEX_16_BITS:
        if (!fitsSixteenBits)
        {
            device_->getLogger()->log("Unable to create particle buffer using 16bits indices : too many particles\n",
                                      irr::ELL_WARNING);
            return nullptr;
        }
        break;
    case INDEX_32_BITS:
        indexType = irr::video::EIT_32BIT;
        break;
    case INDEX_AUTO:
        indexType = fitsSixteenBits ? irr::video::EIT_16BIT : irr::video::EIT_32BIT;
        break;
    default:
        device_->getLogger()->log("Unknown index mode !\n", irr::ELL_INFORMATION);
        return nullptr;
    }
    return new IRRBuffer(device_, nbParticles, nbVerticesPerParticle_, nbIndicesPerParticle_, indexType);
}

} // namespace SPK::IRR
