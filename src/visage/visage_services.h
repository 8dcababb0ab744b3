// Fills the model's visage services (the factory, the reader and writer, shares, the cache look-up and the
// kinds the objects test for) and the server globals' cache clearing. Run once at the client's set-up.
#pragma once

void InstallVisageServices();
