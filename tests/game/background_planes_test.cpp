// The per-frame budget of background planes: the budget follows the requests of the last registration,
// the graphics level caps it, and the "rmbg" reduction shrinks it while the player is logged in.
#include "game/background_planes.h"

#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "services/game_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Global so that the detail level hook, a lambda that captures nothing, can read it; each case
// sets its own value.
int32_t level = 2;

struct Call
{
    bool reset;
    bool request;
};
// The flag pairs by name. A registration opens with a reset, makes its requests and closes with a
// reset that is also a request; a draw sets neither flag.
constexpr Call kResetStart{true, false};
constexpr Call kResetEnd{true, true};
constexpr Call kRequest{false, true};
constexpr Call kDraw{false, false};

struct Case
{
    const char* name;
    int32_t level;
    bool loggedIn;
    float reduction; // "rmbg" override; -1 automatic
    std::vector<Call> calls;
    // One expected answer for each entry of calls, in the same order.
    std::vector<bool> answers;
    int32_t budget;
};

// The services, the override and the login state are shared by the whole process, so TearDown puts
// each of them back.
class BackgroundPlanesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = GetSobServices();
        GetSobServices().effectsDetailLevel = [] { return level; };
        ResetBackgroundPlanes();
    }
    void TearDown() override
    {
        GetSobServices() = saved_;
        // The value -1 hands the reduction back to the automatic choice.
        SetLagKillerOverride(kBackgroundPlaneReductionEntry, -1.0f);
        LoginState.store(kLoginStateDisconnected);
        ResetBackgroundPlanes();
    }
    SobServices saved_;
};

TEST_F(BackgroundPlanesTest, TheBudgetFollowsRequestsLevelAndLag)
{
    // In the first case three requests counted from -1 make 2. The closing reset turns that into
    // the budget, so after the next opening reset two draws pass and the third is refused.
    const Case cases[] = {
        {"the start budget, then the requests of a registration (the first one counts from -1)",
         2,
         false,
         -1.0f,
         {kResetStart, kRequest, kRequest, kRequest, kResetEnd, kResetStart, kDraw, kDraw, kDraw},
         {true, true, true, true, true, true, true, true, false},
         2},
        {"a registration without requests leaves none; the next one counts every request",
         2,
         false,
         -1.0f,
         {kResetEnd, kResetStart, kRequest, kResetEnd, kResetStart, kRequest, kResetEnd},
         {true, true, true, true, true, false, true},
         1},
        {"LOW and MEDIUM allow two planes",
         1,
         false,
         -1.0f,
         {kResetStart, kDraw, kDraw, kDraw},
         {true, true, true, false},
         2},
        {"half the detail halves the budget at every call",
         3,
         true,
         0.5f,
         {kResetStart, kDraw, kDraw, kDraw},
         {true, true, true, false},
         1},
        {"a fifth of the detail changes nothing", 3, true, 0.2f, {kDraw, kDraw}, {true, true}, 10},
        {"nine tenths allow none", 3, true, 0.9f, {kDraw}, {false}, 0},
        {"logged out the lag leaves the budget alone", 3, false, 0.95f, {kDraw}, {true}, 10},
    };
    for (const Case& c : cases)
    {
        // The budget and its counts carry over from call to call, so each case needs a fresh
        // start.
        ResetBackgroundPlanes();
        level = c.level;
        LoginState.store(c.loggedIn ? kLoginStateInGame : kLoginStateDisconnected);
        SetLagKillerOverride(kBackgroundPlaneReductionEntry, c.reduction);
        std::vector<bool> answers;
        // The answers are gathered first and compared as a whole, so a failure shows the full
        // sequence.
        for (const Call& call : c.calls)
            answers.push_back(AllowBackgroundPlane(call.reset, call.request));
        EXPECT_EQ(answers, c.answers) << c.name;
        EXPECT_EQ(BackgroundPlaneBudget(), c.budget) << c.name;
    }
}

} // namespace
