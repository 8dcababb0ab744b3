/*
 * Checks which addresses OpenUrl opens and where they go. The address is tested first: anything
 * but http or https with something after the slashes is refused with a warning. An accepted one
 * goes to the Steam overlay while Steam runs, otherwise to the desktop launcher. Both are doubles
 * installed for the length of a test, and they record what they are given.
 */
#include "net/http/open_url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/platform_doubles.h"
#include "support/steam_double.h"

namespace
{

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(OpenUrlTest, OpensOnlyWebAddressesWithTheDesktopWithoutSteam)
{
    RecordingLauncher launcher;
    const ScopedActiveLauncher installed(launcher);
    struct Case
    {
        std::string address;
        bool opened;
    };
    // The scheme is matched without regard to case and must stand at the very start, so a leading
    // space or option is refused. A scheme with nothing after it is refused too.
    const Case cases[] = {
        {"http://localhost/", true},
        {"HTTPS://localhost/team/info/7", true},
        // Passed on as one argument, whatever it holds.
        {"https://localhost/index.php/Guide name?a=1&b=$(touch x);`id`", true},
        {"", false},
        {"http://", false},
        {"https:", false},
        {"file:///etc/passwd", false},
        {"ftp://localhost/", false},
        {"javascript:alert(1)", false},
        {" http://localhost/", false},
        {"--help http://localhost/", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        // One launcher serves all cases, so its record is emptied before each.
        launcher.opened.clear();
        LogCapture log;
        OpenUrl(c.address);
        if (c.opened)
        {
            EXPECT_THAT(launcher.opened, ElementsAre(c.address));
            EXPECT_THAT(log.Warnings(), IsEmpty());
        }
        else
        {
            EXPECT_THAT(launcher.opened, IsEmpty());
            EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("only http and https addresses are opened")));
        }
    }
}

TEST(OpenUrlTest, UsesTheSteamOverlayOnlyWhileSteamRuns)
{
    RecordingLauncher launcher;
    FakeSteam steam;
    const ScopedActiveLauncher installedLauncher(launcher);
    const ScopedActiveSteam installedSteam(steam);

    // Installed but not started (switched off, or no client): the desktop opens it.
    OpenUrl("http://localhost/survey");
    EXPECT_THAT(launcher.opened, ElementsAre("http://localhost/survey"));

    ASSERT_TRUE(steam.Init());
    OpenUrl("http://localhost/store/spex");
    OpenUrl("file:///etc/passwd");
    // The file address is missing from the overlay's list as well: the check applies on both
    // routes.
    EXPECT_THAT(steam.overlayPages, ElementsAre(std::pair("http://localhost/store/spex",
                                                          platform::SteamOverlayPageMode::Default)));
    EXPECT_EQ(launcher.opened.size(), 1u);

    steam.Shutdown();
    OpenUrl("http://localhost/");
    // After Shutdown the desktop takes over again, although the Steam double is still installed.
    EXPECT_EQ(launcher.opened.size(), 2u);
    EXPECT_EQ(steam.overlayPages.size(), 1u);
}

} // namespace
