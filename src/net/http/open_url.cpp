/*
 * Checks an address for an http or https prefix, then passes it to the Steam overlay or, when that
 * is not available, to the platform launcher; other addresses end in a log line.
 */
#include "net/http/open_url.h"

#include "platform/launcher.h"
#include "platform/steam.h"

#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace
{

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) {
                          // The casts matter: std::tolower is undefined for most negative values,
                          // which bytes above 127 become where char is signed.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

bool IsWebAddress(const std::string& address)
{
    for (std::string_view scheme : {"http://", "https://"})
    {
        if (StartsWithIgnoringCase(address, scheme) && address.size() > scheme.size())
        {
            return true;
        }
    }
    return false;
}

void OpenUrl(const std::string& address)
{
    if (!IsWebAddress(address))
    {
        LOG(WARNING) << "Not opening \"" << address << "\": only http and https addresses are opened";
        return;
    }
    // The Steam layer gives its interfaces only while Steam runs (never when it is switched off).
    if (platform::SteamFriends* friends = platform::ActiveSteam().Friends())
    {
        friends->ActivateGameOverlayToWebPage(address, platform::SteamOverlayPageMode::Default);
        return;
    }
    platform::ActiveLauncher().Open(address);
}
