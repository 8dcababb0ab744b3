// The HUD's widgets joined to what lies above them: the server messages' quantity prompt and galaxy change.
#pragma once

// At the client's hooks' set-up, after the HUD's own.
void InstallHudMessageHooks();
