/*
 * Builds the store's address and looks up product codes from the deployment settings; a bundle's
 * amount and its code share an index.
 */
#include "core/web_store.h"

#include "core/deployment.h"

std::string WebStoreAddress()
{
    return std::string("https://") + deployment::WebStoreHost;
}

std::string SpacePointBundleCode(int32_t points)
{
    constexpr int32_t kBundlePoints[4] = {20, 60, 120, 240};
    for (int i = 0; i < 4; ++i)
        if (kBundlePoints[i] == points)
            return deployment::SpacePointBundleCodes[i];
    return {};
}

std::string SpexProductCode()
{
    return deployment::SpexProductCode;
}
