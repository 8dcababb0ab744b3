// Where the client fills the hooks tables through which lower layers call up into higher ones. Each
// subsystem that provides hooks has one install function; this calls them all, once per start.
#pragma once

// Fills every hook the client's subsystems provide. A hook no subsystem provides yet stays empty (the seam
// list test names each one).
void InstallClientHooks();
