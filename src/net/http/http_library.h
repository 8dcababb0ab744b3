// libcurl's process-wide set-up.
#pragma once

namespace httpdl
{

// Initialises libcurl for the process and the share handle through which every transfer reuses DNS
// answers and TLS sessions. The client calls it once at start-up, before any thread starts a transfer;
// later calls do nothing. Transfers call it too, so a program that skipped it still works.
void InitializeHttp();

} // namespace httpdl
