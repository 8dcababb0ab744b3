/*
 * Applies an object's context and passes tutorial events on, both directly from the constructors
 * as the payload is read.
 */
#include "messages/world/world_context_messages.h"

#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "model/objects/spaceship.h"

#include <string>

SCMcontextsob::SCMcontextsob(BufIn& in)
{
    const int32_t id = in.ReadInt32();
    const auto found = sobs.find(id);
    if (found == sobs.end())
        return;
    // The cast gives null for a null map entry as well as for an object of another type, so one
    // test covers both.
    auto* context = dynamic_cast<ContextSob*>(found->second);
    if (context == nullptr || !context->HasContext())
        return;
    context->ReadContext(in);
}

SCMevent::SCMevent(BufIn& in)
{
    const int16_t eventId = in.ReadInt16();
    const int32_t valueA = in.ReadInt32();
    const int32_t valueB = in.ReadInt32();
    const std::string text = in.ReadString();
    if (const auto record = GetServerMessageHooks().recordTutorialEvent)
        record(eventId, valueA, valueB, text);
}
