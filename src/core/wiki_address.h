// The wiki of the deployment (see the README's deployment settings).
#pragma once

#include <string>
#include <string_view>

// "http://", the wiki's host, "/index.php/" and the page name percent-encoded: every byte but the letters,
// the digits and "-._~" becomes %XX, so a page name from the server stays one path segment on that host.
std::string WikiPageAddress(std::string_view page);
