// A link from one game object to another, through the link sinks of the protocol layer: the faucet is
// listed in the target's sink, which cuts it when the target dies. The target pointer is only read while
// the faucet is linked.
#pragma once

#include "net/listener_registry.h"

#include <cstdint>

class ObjectLink
{
public:
    ObjectLink() = default;
    ObjectLink(const ObjectLink&) = delete;
    ObjectLink& operator=(const ObjectLink&) = delete;
    // The holder unlinks before it frees the link; the guards mark the freed memory.
    ~ObjectLink();

    // Lists the link in the target's sink (unlinking it first when it is linked).
    void Attach(void* target, int32_t targetId, void* owner, LinkSinkBase& sink);
    // Takes the link off its sink; an unlinked link only has its fields cleared.
    void Unlink();

    bool IsLinked() const { return faucet.sink != nullptr; }
    // The target while linked, else null.
    void* Target() const { return IsLinked() ? target_ : nullptr; }
    // The object id of the target while linked, else 0.
    int32_t TargetId() const { return IsLinked() ? faucet.key : 0; }

    LinkFaucet faucet;

private:
    void* target_ = nullptr;
};
