// The locale numbers are shown in for the player.
#pragma once

#include <locale>

// The user's numeric locale (the environment's); the classic one when the environment names a locale
// this system does not have.
std::locale UserNumericLocale();
