#include "platform/Library.h"

#include <curl/curl.h>

bool StartHttpLibrary()
{
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

void StopHttpLibrary()
{
    curl_global_cleanup();
}
