// The 3D text labels joined to the client: the order feedback's texts, the server's floating messages, the
// game status reset and the chat's list of attached labels.
#pragma once

// At the client's hooks' set-up.
void InstallTextLabelHooks();
