#include "core/numeric_locale.h"

#include <glog/logging.h>

#include <stdexcept>

std::locale UserNumericLocale()
{
    try
    {
        return std::locale("");
    }
    catch (const std::runtime_error&)
    {
        // A locale the environment names but the system lacks must not cost the player the description.
        LOG_FIRST_N(WARNING, 1) << "The user's locale is not available; numbers are not grouped.";
        return std::locale::classic();
    }
}
