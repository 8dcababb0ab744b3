/*
 * Ties an object to its target by listing a faucet in the target's sink, and takes it off again on
 * relinking or destruction so that no sink keeps a pointer to a dead faucet.
 */
#include "model/objects/object_link.h"

#include "model/objects/validation.h"

ObjectLink::~ObjectLink()
{
    Unlink();
    WriteGuard(faucet.guardA, kGuardDestroyed);
    WriteGuard(faucet.guardB, kGuardDestroyed);
    WriteGuard(faucet.guardC, kGuardDestroyed);
    WriteGuard(faucet.guardD, kGuardDestroyed);
}

void ObjectLink::Attach(void* target, int32_t targetId, void* owner, LinkSinkBase& sink)
{
    // Comes first because it needs the old sink, which the lines below overwrite.
    Unlink();
    target_ = target;
    faucet.key = targetId;
    faucet.owner = owner;
    faucet.sink = &sink;
    faucet.callback = nullptr;
    sink.Add(&faucet);
}

void ObjectLink::Unlink()
{
    if (faucet.sink != nullptr)
        faucet.sink->Remove(&faucet);
    faucet.key = 0;
    faucet.sink = nullptr;
    faucet.callback = nullptr;
    target_ = nullptr;
}
