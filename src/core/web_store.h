// The web store of the deployment (see the README's deployment settings).
#pragma once

#include <cstdint>
#include <string>

// "https://" and the web store's host.
std::string WebStoreAddress();
// The product code of the Space Point bundle of that many points; empty for any other amount.
std::string SpacePointBundleCode(int32_t points);
std::string SpexProductCode();
