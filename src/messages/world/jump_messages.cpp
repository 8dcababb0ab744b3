/*
 * Handles the server's jump answer while it is read: the constructor marks the jump as answered
 * and, for a nonzero result, starts the flash. The flash is drawn through hooks, which choose its
 * form by the state of the post processor.
 */
#include "messages/world/jump_messages.h"

#include "messages/message_hooks.h"
#include "game/autopilot.h"
#include "core/process_values.h"

namespace
{
constexpr uint32_t kUnusedJumpField = 4;
constexpr float kLowDetailRunTime = 0.8f;
} // namespace

void StartHyperspaceEffect()
{
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.hasSceneManager == nullptr || !hooks.hasSceneManager())
        return;
    const std::optional<bool> paused =
        hooks.postProcessorPaused != nullptr ? hooks.postProcessorPaused() : std::optional<bool>();
    // An empty optional means no post processor and selects the low-detail flash; a value of true
    // means paused and adds nothing.
    if (paused.has_value())
    {
        if (!*paused && hooks.addHyperspaceEffect != nullptr)
            hooks.addHyperspaceEffect(GameClock);
    }
    else if (hooks.addHyperspaceEffectLow != nullptr)
        hooks.addHyperspaceEffectLow(kLowDetailRunTime, false);
}

SCMjumpresult::SCMjumpresult(BufIn& in)
{
    in.Skip(kUnusedJumpField);
    const uint8_t result = in.ReadUInt8();
    JumpAnswered = true;
    if (result != 0)
        StartHyperspaceEffect();
}
