/*
 * Hands out ids from a single counter without a lock.
 */
#include "model/objects/local_ids.h"

namespace
{

int32_t localIdCounter = 1;

} // namespace

int32_t NextLocalId()
{
    return localIdCounter++;
}

int32_t PeekLocalId()
{
    return localIdCounter;
}
