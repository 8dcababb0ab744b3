#include "core/hook_steps.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> gCalls;

// The steps run in the order the hook states, not the order they were set; an empty one is skipped; a name
// the hook does not state is refused with a log line that lists the stated ones.
TEST(HookStepsTest, RunsTheSetStepsInTheStatedOrderAndRefusesAnUnstatedOneByName)
{
    HookSteps<int> hook{"labels", "frames", "effects"};
    gCalls.clear();
    hook(1);
    EXPECT_TRUE(gCalls.empty()) << "no step set: nothing runs";

    ASSERT_TRUE(hook.Set("effects", [](int value) { gCalls.push_back("effects " + std::to_string(value)); }));
    ASSERT_TRUE(hook.Set("labels", [](int value) { gCalls.push_back("labels " + std::to_string(value)); }));
    hook(7);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"labels 7", "effects 7"}));
    EXPECT_EQ(hook.Steps(), (std::vector<std::pair<std::string, bool>>{
                                {"labels", true}, {"frames", false}, {"effects", true}}));

    LogCapture log;
    EXPECT_FALSE(hook.Set("sounds", [](int) { gCalls.push_back("sounds"); }));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("\"sounds\"; its steps are: labels, frames, effects"), std::string::npos);

    // A copy keeps the steps (a test saves and restores a table so); emptying a step skips it again.
    const HookSteps<int> saved = hook;
    ASSERT_TRUE(hook.Set("labels", nullptr));
    gCalls.clear();
    hook(2);
    saved(3);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"effects 2", "labels 3", "effects 3"}));
}

} // namespace
