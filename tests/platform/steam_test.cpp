/*
 * Checks the Steam layer on a machine without a client, then the swapping of the active layer,
 * then the test double itself. The default layer fails Init and hands out null interfaces, while
 * the double hands them out between Init and Shutdown.
 */
#include "platform/steam.h"

#include <gtest/gtest.h>

#include "support/steam_double.h"

namespace
{

TEST(SteamTest, WithoutASteamClientNothingIsAvailable)
{
    platform::Steam& steam = platform::ActiveSteam();
    EXPECT_FALSE(steam.Init());
    // Carries no expectation of its own: the call has to return normally even after a failed Init.
    steam.RunCallbacks();
    EXPECT_EQ(steam.User(), nullptr);
    EXPECT_EQ(steam.Friends(), nullptr);
    EXPECT_EQ(steam.Utils(), nullptr);
}

TEST(SteamTest, InstalledLayerReplacesTheDefaultUntilRemoved)
{
    FakeSteam fake;
    {
        const ScopedActiveSteam installed(fake);
        EXPECT_EQ(&platform::ActiveSteam(), &fake);
    }
    // The guard's destructor has run at the brace above, so the default layer is active again.
    EXPECT_NE(&platform::ActiveSteam(), &fake);
    EXPECT_EQ(platform::ActiveSteam().Friends(), nullptr);
}

// The double behaves as the layer promises: interfaces only while started, verdicts only from the callbacks.
TEST(SteamTest, DoubleAnswersTicketsFromTheCallbacks)
{
    FakeSteam steam;
    EXPECT_EQ(steam.User(), nullptr);
    ASSERT_TRUE(steam.Init());

    std::vector<platform::SteamAuthTicketResponse> verdicts;
    steam.SetAuthTicketListener([&](const platform::SteamAuthTicketResponse& r) { verdicts.push_back(r); });
    std::vector<uint8_t> ticket;
    const platform::SteamAuthTicketHandle handle = steam.User()->GetAuthSessionTicket(ticket);
    EXPECT_NE(handle, platform::kNoSteamAuthTicket);
    EXPECT_EQ(ticket, steam.ticketBytes);
    // The handle is returned at once, but its verdict waits for RunCallbacks.
    EXPECT_TRUE(verdicts.empty());

    steam.RunCallbacks();
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].ticket, handle);
    EXPECT_TRUE(verdicts[0].ok);

    steam.Shutdown();
    EXPECT_EQ(steam.Friends(), nullptr);

    steam.clientRunning = false;
    EXPECT_FALSE(steam.Init());
    EXPECT_EQ(steam.Utils(), nullptr);
}

} // namespace
