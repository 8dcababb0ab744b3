#include "platform/desktop_dialog.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <optional>
#include <string>

namespace
{

// From a text console the dialog shows nothing and returns at once, so that the caller's line on standard
// error is what the user sees. (The dialog itself: the client's end-to-end tests on the test display.)
TEST(DesktopDialogTest, WithoutADisplayNothingIsShown)
{
    struct Case
    {
        std::optional<std::string> display;
        const char* what;
    };
    for (const Case& c : {Case{std::nullopt, "no DISPLAY"}, Case{":9999", "a display nobody answers on"}})
    {
        const ScopedEnv display("DISPLAY", c.display);
        const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        EXPECT_FALSE(platform::ShowDesktopDialog("Quorvane", "The data folder /nowhere does not exist.")) << c.what;
    }
}

} // namespace
