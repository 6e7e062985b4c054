#pragma once
// Process-wide start and stop of the system libraries that the framework's library services
// bracket (libcurl's global state).

// curl_global_init (CURL_GLOBAL_DEFAULT); true on success.
bool StartHttpLibrary();
// curl_global_cleanup; only after a successful start.
void StopHttpLibrary();
