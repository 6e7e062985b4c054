#pragma once
// The addresses of YHttpClient's requests: URL helpers, and the servers' settings.

#include <cstdint>
#include <string>

#include "core/YString.h"

// --- URL helpers ---------------------------------------------------------------------------------
// Percent-encodes the UTF-8 bytes of the text: letters and digits stay, every other byte
// becomes "%" and two upper-case hexadecimal digits.
YString UrlEncode(const YString& text);
// Whether a host text carries ":port" (after the closing bracket of an IPv6 literal).
bool HostHasPort(const YString& host);
// "scheme://host:port/path": host, path ("/" when none) and port (443 when absent or 0).
void SplitUrl(const YString& url, YString& host, YString& path, int16_t& port);

// Server settings: "host[:port]" of the download server and of the web site server, built-in
// defaults overridden by QUARRIO_DOWNLOAD_SERVER and QUARRIO_WEB_SERVER (a scheme written in
// the variable is dropped; the servers are always reached by https).
YString GetDownloadServer();
YString GetWebServer();
// The same as base addresses without a trailing "/": "https://" + server.
YString GetDownloadServerUrl();
YString GetBrandWebSiteUrl();
// The PEM bundle named by QUARRIO_CA_FILE; empty when the system store is used.
std::string GetCaFileSetting();
