// The process's libcurl share handle, for the transfers of this folder.
#pragma once

#include <curl/curl.h>

namespace httpdl
{

// Initialises libcurl first when that has not happened yet; none when the handle could not be made.
CURLSH* SharedHttpHandle();

} // namespace httpdl
