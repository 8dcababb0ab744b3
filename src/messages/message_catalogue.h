// The server messages of this layer join the network layer's catalogue.
#pragma once

// Installs the readers of every message class of src/messages (once per start; again is harmless).
void InstallServerMessages();
