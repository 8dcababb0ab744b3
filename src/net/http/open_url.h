// Opening a web page for the player.
#pragma once

#include <string>

// Opens the address in the Steam overlay's web browser while Steam runs, else with the desktop's opener in
// the default browser. Only http and https addresses are opened; anything else is refused with a log line
// (the address may come from the server). Nothing is reported back.
void OpenUrl(const std::string& address);

// Whether the address is one OpenUrl opens: "http://" or "https://" (in any case) and something after it.
bool IsWebAddress(const std::string& address);
