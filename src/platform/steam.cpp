/*
 * Keeps an unowned atomic pointer to the installed Steam layer; while it is null, callers get one
 * static NoSteam.
 */
#include "platform/steam.h"

#include <atomic>

namespace platform
{
namespace
{

std::atomic<Steam*> installedSteam{nullptr};

} // namespace

Steam& ActiveSteam()
{
    static NoSteam noSteam;
    Steam* installed = installedSteam.load();
    return installed != nullptr ? *installed : noSteam;
}

void SetActiveSteam(Steam* steam)
{
    installedSteam.store(steam);
}

} // namespace platform
