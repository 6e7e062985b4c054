/*
 * Fetches one path from the web site or the download server into memory and reports the outcome as
 * a text, where empty means success. The request passes through three stages, prepare, perform and
 * copy, and each has its own catch because each words its error differently. The target is first
 * touched in the last stage, so an earlier failure leaves its content as it was.
 */
#include "app/catalog/DownloadFile.h"

#include <cstdint>
#include <memory>

#include "app/catalog/QuarriosCatalog.h"
#include "core/Paths.h"
#include "core/Upward.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YStream.h"
#include "io/YHttpClient.h"

std::function<void(YHttpClient& client)>& GetDownloadClientSetup()
{
    // One hook serves the whole process and has no lock, so change it while no download is
    // running.
    static std::function<void(YHttpClient & client)> setup;
    return setup;
}

namespace {

// Returns the text it stores and logs, so that a failing stage can end with a single return.
YString Fail(YString& error, const YString& text)
{
    error = text;
    WriteToLog(YString("  ") + text);
    return error;
}

}  // namespace

YString DownloadFile(YString& error, const YString& path, YMemoryStream& target, bool fromDownloadServer,
                     ProgressControls* progress, int64_t rangeStart, int64_t rangeEnd)
{
    // The success path returns error as well, so an old text of the caller's has to go first.
    error = YString();
    WriteToLog(YString("\nDownloading file ") + path);
    const YString url = (fromDownloadServer ? DownloadServerUrl : BrandWebSiteUrl) + path;

    // The client is made inside the guard: a handle that cannot be made is a request that cannot
    // be prepared, and no exception may leave this function.
    std::unique_ptr<YHttpClient> client;
    try {
        client = std::make_unique<YHttpClient>();
        client->RestrictToHttps();
        if (path.FindNoCase(YString("ConnectionTest.pkgm")) >= 0)
            WriteToLog(YString("TLS available: ") + YString::FromLiteral(client->TlsIsSchannel ? "1" : "0"));
        if (const auto& setup = GetDownloadClientSetup())
            setup(*client);
        client->PrepareDownloadToMemory(url, progress);
        if (rangeStart >= 0) {
            WriteToLog(YString("  range ") + YString::FromInteger(rangeStart) + YString(" to ") +
                       YString::FromInteger(rangeEnd));
            // Both ends are inclusive in HTTP, so 5 and 9 ask for five bytes, and 0 and 0 for one.
            YString range = YString("bytes=") + YString::FromInteger(rangeStart) + YString("-");
            if (rangeEnd >= 0)
                range.Append(YString::FromInteger(rangeEnd));
            client->AddHeader(YString("Range"), range);
        }
    } catch (const YException& e) {
        return Fail(error, YString("Cannot contact the server. ") + e.message);
    }

    bool received = false;
    try {
        received = client->Perform(5);
    } catch (const YException& e) {
        // The client's message is returned unchanged; only the log line gets the Exception prefix.
        WriteToLog(YString("  Exception ") + e.message);
        error = e.message;
        return error;
    }
    // Perform can also return false without throwing, for instance for a 304 answer.
    if (!received) {
        YString text("Cannot download the file. No response from the server, please check your internet connection.");
        // Why there was none, when the transfer failed (a time-out, a refused connection).
        if (!client->GetTransferError().IsEmpty())
            text.Append(YString(" (") + client->GetTransferError() + YString(")"));
        return Fail(error, text);
    }
    try {
        client->CopyResponseTo(target, INT64_MAX);
    } catch (const YException& e) {
        return Fail(error, e.message);
    }
    WriteToLog(YString("  success"));
    return error;
}
