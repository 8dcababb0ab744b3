/*
 * Creates the one ChatHooks on first use and shares it afterwards.
 */
#include "chat/chat_hooks.h"

namespace chat
{

ChatHooks& GetChatHooks()
{
    static ChatHooks hooks;
    return hooks;
}

} // namespace chat
