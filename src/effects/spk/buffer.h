// Geometry a renderer keeps inside a group, under a name. Buffers never follow particle exchanges: the
// renderers that use them rewrite the active particles' data every frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SPK
{

class Group;

class Buffer
{
public:
    virtual ~Buffer() = default;
    uint32_t getFlag() const { return flag_; }
    bool isSwapEnabled() const { return swapEnabled_; }

private:
    friend class Group;
    uint32_t flag_ = 0;
    bool swapEnabled_ = false;
};

class BufferCreator
{
public:
    virtual ~BufferCreator() = default;
    // A buffer for the number of particles; null when none can be made.
    virtual Buffer* createBuffer(std::size_t nbParticles, const Group& group) const = 0;
};

} // namespace SPK
