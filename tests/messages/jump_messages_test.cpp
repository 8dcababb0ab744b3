// SC_jumpresult through the dispatcher: the jump is answered, and a jump that goes ahead flashes with the
// node the scene and the post processor allow.
#include "game/autopilot.h"
#include "messages/message_hooks.h"
#include "core/process_values.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kJumpResult = 70;

// What the scene and the renderer report this time.
bool sceneThere = true;
// Three states: empty means there is no post processor, false that it is running, and true that it
// is paused.
std::optional<bool> postProcessor;

class JumpTest : public testing::Test
{
protected:
    // The hooks read the two variables above when they are called, so a test can change them
    // between messages. The clock value is an arbitrary one that can be recognised when it is
    // passed to the full effect.
    void SetUp() override
    {
        sceneThere = true;
        postProcessor.reset();
        JumpAnswered = false;
        GameClock = 4242;
        ServerMessageHooks& hooks = GetServerMessageHooks();
        hooks.hasSceneManager = [] { return sceneThere; };
        hooks.postProcessorPaused = [] { return postProcessor; };
        hooks.addHyperspaceEffect = [](int64_t lastTime)
        { MessageHarness::RecordCall("full " + std::to_string(lastTime)); };
        hooks.addHyperspaceEffectLow = [](float runTime, bool reverse)
        { MessageHarness::RecordCall("low " + std::to_string(runTime) + (reverse ? " reverse" : "")); };
    }
    void TearDown() override { JumpAnswered = false; }

    MessageHarness harness_;
};
} // namespace

TEST_F(JumpTest, AnAnswerSetsTheFlagAndOnlyAJumpThatGoesAheadFlashes)
{
    // The last byte is 0, so the jump does not go ahead: the answer is noted but no effect is
    // made.
    harness_.Dispatch(kJumpResult, WireBytes().I32(9).U8(0));
    EXPECT_TRUE(JumpAnswered);
    EXPECT_TRUE(harness_.Calls().empty());

    struct Case
    {
        const char* name;
        bool scene;
        std::optional<bool> paused;
        std::vector<std::string> nodes;
    };
    // With a scene, a missing post processor gives the low effect, a running one the full effect
    // with the game clock, and a paused one nothing. The last case keeps the post processor
    // running, so only the missing scene can explain the empty list. The low run time appears as
    // 0.800000 because std::to_string prints six decimals.
    const Case cases[] = {
        {"no post processor", true, std::nullopt, {"low 0.800000"}},
        {"post processor running", true, false, {"full 4242"}},
        {"post processor paused", true, true, {}},
        {"no scene manager", false, false, {}},
    };
    for (const Case& c : cases)
    {
        sceneThere = c.scene;
        postProcessor = c.paused;
        harness_.ClearCalls();
        harness_.Dispatch(kJumpResult, WireBytes().I32(0).U8(1));
        EXPECT_EQ(harness_.Calls(), c.nodes) << c.name;
    }
    // Two answers in a row make two nodes.
    sceneThere = true;
    postProcessor.reset();
    harness_.ClearCalls();
    // A last byte of 2 goes ahead just as 1 does.
    harness_.Dispatch(kJumpResult, WireBytes().I32(0).U8(2));
    harness_.Dispatch(kJumpResult, WireBytes().I32(0).U8(1));
    EXPECT_EQ(harness_.Calls(), (std::vector<std::string>{"low 0.800000", "low 0.800000"}));

    // Without the effects nothing is made and nothing fails.
    GetServerMessageHooks() = {};
    harness_.Dispatch(kJumpResult, WireBytes().I32(0).U8(1));
}

TEST_F(JumpTest, ACutAnswerLeavesTheFlagAsItWas)
{
    // SetUp cleared the flag, so a cut message that was acted on would show up as a set flag or a
    // recorded effect.
    EXPECT_EQ(harness_.CutsNotRefused(kJumpResult, WireBytes().I32(0).U8(1)), std::vector<size_t>{});
    EXPECT_FALSE(JumpAnswered);
    EXPECT_TRUE(harness_.Calls().empty());
}
