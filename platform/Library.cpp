#include "platform/Library.h"
#include "platform/Signals.h"

#include <curl/curl.h>

bool StartHttpLibrary()
{
    // A peer that closes its end must give a write error, not end the process.
    platform::IgnoreSigpipe();
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

void StopHttpLibrary()
{
    curl_global_cleanup();
}
