#pragma once
// The download of one small file over HTTPS into memory (lists, definitions, setups, pictures,
// MD5 lists), and the safe write of a stream into a trusted local copy.
//
//     YMemoryStream list;
//     YString error;
//     if (DownloadFile(error, YString("/downloads/x.xml"), list, false, nullptr).IsEmpty())
//         tree.LoadXML(list);
//
// Threads: DownloadFile blocks the calling thread (any thread) until the transfer ends.

#include <cstdint>
#include <functional>

#include "core/YString.h"

class ProgressControls;
class YHttpClient;
class YMemoryStream;
class YStream;

// Downloads DownloadServerUrl + path (fromDownloadServer) or BrandWebSiteUrl + path into target,
// https only, at most 5 redirects; with a progress sink its window's first stage follows the
// transfer. With rangeStart 0 or more the request carries "Range: bytes={start}-{end}" (or
// "bytes={start}-" when rangeEnd is below 0). Returns the error text, also put into error:
// empty when the body was received (target then holds it, rewound); "Cannot contact the server.
// " + message when the request cannot be prepared; the client's message for a failed transfer
// or an HTTP error status; "Cannot download the file. No response from the server, please check
// your internet connection." for another unsuccessful answer, followed by " (" + libcurl's
// account + ")" when the transfer failed twice (a time-out, no connection). Logs "\nDownloading
// file " + path and then "  success" or the error. Never throws.
YString DownloadFile(YString& error, const YString& path, YMemoryStream& target, bool fromDownloadServer,
                     ProgressControls* progress, int64_t rangeStart = -1, int64_t rangeEnd = -1);

// Called with every client that DownloadFile makes, after its own set-up and before the request
// is prepared (tests point the client at their own certificate authority). Empty: nothing.
std::function<void(YHttpClient& client)>& GetDownloadClientSetup();

// Trusted copies are written with core's WriteStreamToFile (core/YFile.h), which goes through
// SafeWriteFile.
