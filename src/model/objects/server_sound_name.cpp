/*
 * Tests for emptiness first, so an empty name gets its own warning, then leaves the rest to the
 * path test; both refusals return false.
 */
#include "model/objects/server_sound_name.h"

#include "core/relative_path.h"

#include <glog/logging.h>

bool AcceptServerSoundName(std::string_view name, std::string_view owner)
{
    if (name.empty())
    {
        LOG(WARNING) << "Refused an empty sound name of " << owner;
        return false;
    }
    if (!IsPathInsideFolder(name))
    {
        LOG(WARNING) << "Refused the sound \"" << name << "\" of " << owner << ": it lies outside the sound folder";
        return false;
    }
    return true;
}
