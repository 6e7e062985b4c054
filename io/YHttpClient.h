#pragma once
// The HTTPS transfer client: one libcurl easy handle, one request at a time.
//
//     YHttpClient client;                       // https only, peer and host verified
//     client.PrepareDownloadToMemory(url, nullptr);
//     client.AddHeader(YString("Range"), YString("bytes=0-99"));
//     if (client.Perform(5)) {
//         YString line = client.ReadResponseLine();
//         ...
//     }
//
//     YHttpClient download;                     // a verified file download with resume
//     download.PrepareDownloadToFile(url, path, resumeOffset, blockDigests, &GetProgressState());
//     download.SetTimeout(0);
//     download.Log = &logStream;
//     download.Perform(5);                      // only MD5-verified 1 MiB blocks reach the file
//
// Every request and every redirect is limited to https; the peer certificate and host name are
// always verified. QUARRIO_CA_FILE (a PEM bundle) replaces the system's certificate store.
// Every failure is a YException with code 513. A client lives for one request: options set by a
// preparation stay on the handle.
//
// The libcurl handles outlive their clients: a client takes an idle one from a process-wide keep
// (a few handles at most) and gives it back, every option reset, when it ends. A handle keeps
// its open connections, TLS sessions and the certificate store it has read, so the next client
// of the same thread or another reaches a server that keeps connections open without a new
// connection and handshake, and reads the store once. A connection is only taken again for the
// same host, port and TLS settings (the same certificate file among them); a process made by
// fork starts a keep of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YShortString.h"
#include "core/YString.h"
#include "io/AttributeArray.h"
#include "io/DownloadBlock.h"
// The URL helpers and server settings that the callers of a client use with it.
#include "io/HttpAddresses.h"
#include "platform/FileSystem.h"
#include "text/YElement.h"
#include "text/YVariant.h"

class ProgressControls;
struct ProgressState;
class YHttpClient;
class YMD5Stream;

// libcurl's handle types (as curl/curl.h declares them), so this header does not pull it in.
typedef void CURL;
struct curl_slist;

// The failure code of every client error.
constexpr int32_t HttpErrorCode = 513;

// What libcurl hands to the progress callback.
struct HttpProgressContext {
    ProgressControls* Target = nullptr;  // in-memory download with a progress window or bar
    ProgressState* State = nullptr;      // file download reporting into the shared record
    CURL* Handle = nullptr;
    YHttpClient* Client = nullptr;
};

// The byte-exact output file of a file download: a descriptor opened without following a
// symbolic link at the path. Writes go to the stream's own position; every failure is kept as
// the system's error number so the caller can report it.
class HttpFileOutput : public YNamedStream {
public:
    HttpFileOutput() = default;
    ~HttpFileOutput() override;

    // Opens the path (UTF-8 bytes): resume = an existing file, read and write, no truncation;
    // otherwise the file is created or truncated to 0 bytes. A symbolic link at the path is
    // refused (ELOOP). Returns 0 or the errno value.
    int OpenForDownload(const YString& path, bool resume);
    // Writes everything or returns the errno value (nothing is counted on failure).
    int WriteAll(const void* bytes, int64_t count);
    // The open file's identity (platform::GetDescriptorIdentity); the errno value or 0.
    int GetIdentity(platform::FileIdentity& identity) const;
    // Closes; returns the errno value of a failed close (delayed write errors), else 0.
    int CloseChecked();
    void Close() { CloseChecked(); }

    // Throws "Error writing to file \"{0}\", error \"{1}\"." (513) for the failed write.
    void Write(const void* bytes, int64_t count) override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override;
    bool IsOpen() override { return file >= 0; }
    void Flush() override {}

    // "Error writing to file \"{0}\", error \"{1}\"." with the name and the system's text.
    YException MakeWriteError(int error) const;

private:
    int file = -1;
    int64_t position = 0;
};

class YHttpClient {
public:
    YHttpClient();
    ~YHttpClient();
    YHttpClient(const YHttpClient&) = delete;
    YHttpClient& operator=(const YHttpClient&) = delete;

    // --- options --------------------------------------------------------------------------------
    // Only https, for the request and for every redirect (every client is already held to it).
    void RestrictToHttps();
    // The whole-transfer limit in seconds; 0 removes it.
    void SetTimeout(uint32_t seconds);
    // Seconds below 100 bytes per second after which a transfer ends (and is retried once).
    void SetLowSpeedTime(uint32_t seconds);
    // Appends the request header line "{name}: {value}" (UTF-8).
    void AddHeader(const YString& name, const YString& value);
    // An in-memory response that would grow beyond maxBytes ends the transfer: Perform throws
    // the message (513). 0 (the default) sets no limit.
    void SetMemoryLimit(int64_t maxBytes, const YString& message)
    {
        memoryLimit = maxBytes;
        memoryLimitMessage = message;
    }

    // --- preparations ---------------------------------------------------------------------------
    // A GET of host + path + "?" + name=UrlEncode(value) pairs joined by "&" into memory. The
    // host is used unchanged, scheme included.
    void PrepareGet(const YString& host, const YString& path, const AttributeArray* parameters);
    // A form POST to "https://{host}:443{path}" (a scheme in host is dropped; a host written
    // with ":port" keeps its port) with the body of name=UrlEncode(value) pairs joined by "&";
    // the response goes into memory.
    void PreparePost(const YString& host, const YString& path, const AttributeArray* parameters);
    // A GET of the URL into memory; with a target, progress goes to its window stage 0 / bar.
    void PrepareDownloadToMemory(const YString& url, ProgressControls* target);
    // A verified download into the file: blocks of BlockSize bytes reach the file only when their
    // MD5 equals the digest of their index (hexadecimal, any case). A resume offset above 0
    // continues an existing file at that byte (a multiple of BlockSize for the digests to line
    // up). With a progress record, progress, status text and abort requests go through it.
    // Throws "Failed to open file {path} for writing." (513).
    void PrepareDownloadToFile(const YString& url, const YString& path, uint64_t offset, const YStringArray& digests,
                               ProgressState* progress);

    // Performs the prepared request. True when the final status is 200 to 299; false for another
    // status below 400 and after a failed retry of a connection failure or time-out. Throws the
    // failures of the transfer (513), and a stop request through the progress record in the
    // retry as well. Redirect limit: maxRedirects when 2 or more, else libcurl's.
    bool Perform(int32_t maxRedirects);
    // What libcurl said about the last transfer of Perform that failed (its error buffer, else
    // its text for the code), such as "Operation too slow. Less than 100 bytes/sec transferred
    // the last 15 seconds" after a failed retry; empty when the transfer completed.
    const YString& GetTransferError() const { return transferError; }

    // --- the in-memory response -------------------------------------------------------------------
    // Each throws "The HTTP response was not downloaded into memory." (513) without one.
    // The next line (bytes up to a line feed, which is consumed; a carriage return stays), each
    // byte one character, cut at a zero byte; empty at the end.
    YString ReadResponseLine();
    // The unread rest from the line position, by the same byte rule; empty at the end. The
    // rest counts as read: the position becomes the end marker.
    YString ReadResponseRest();
    // The whole response, each byte one character, up to its first zero byte.
    YString GetResponseText();
    // Replaces the target's content by at most maxBytes of the response and rewinds it.
    void CopyResponseTo(YMemoryStream& target, int64_t maxBytes);

    // --- libcurl callbacks (public so that tests and fuzzers can drive them) ------------------------
    // Header lines: a status line clears ResponseHeaders; "Name: value" is appended. Never fails.
    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* client);
    // Appends to the in-memory response; 0 (a write error) when that fails.
    static size_t OnMemoryData(char* data, size_t size, size_t count, void* client);
    // Buffers, verifies and writes whole blocks; 0 ends the transfer (mismatch or write failure).
    static size_t OnFileData(char* data, size_t size, size_t count, void* client);
    // Progress, abort requests and status texts; 1 aborts the transfer.
    static int OnProgress(void* context, int64_t expected, int64_t received, int64_t uploadExpected, int64_t uploaded);

    // --- verification (file downloads) ----------------------------------------------------------
    bool VerifyBlock(uint64_t index, const uint8_t* bytes, int64_t size);
    // Whether the finished hash (or the 16 digest bytes) equals the digest of block index (false
    // past the list).
    bool DigestMatches(uint64_t index, YMD5Stream& finished);
    bool DigestMatches(uint64_t index, const uint8_t digest[16]);
    // Verifies and writes the pending bytes after a complete transfer.
    void FlushLastBlock();
    // Writes "{local date and time} {text}" as a line to Log when it is set and open.
    void LogLine(const YString& text);
    // The work of OnProgress with the download speed (MiB per second) already read from the
    // handle: 0 to go on, 1 to abort. May throw what a progress sink throws.
    int ReportProgress(double speed, int64_t expected, int64_t received);
    // The whole MiB still missing (truncated to 32 bits) divided by the speed, rounded to the
    // nearest (ties to even); 0 when the result is not a 32-bit number.
    static int32_t RemainingSeconds(double expectedBytes, uint64_t verifiedBytes, double speed);
    // "Downloading {package|addon} {name} ... {speed:2} MB/s, downloaded {MiB} MB, remaining {time}".
    static YString BuildStatusText(bool isPackage, const YString& itemName, double speed, uint64_t verifiedBytes,
                                   int32_t remainingSeconds);

    // --- helpers --------------------------------------------------------------------------------
    // The CURLOPT_HTTP_VERSION that the client asks for, given curl_version_info's feature bits:
    // HTTP/3 when supported, else HTTP/2 when supported, else HTTP/1.1.
    static long ChooseHttpVersion(long features);
    // Whether the TLS back end named by curl_version_info counts as the platform's own TLS.
    static bool IsPlatformTls(const char* sslVersion);
    // The in-memory response (null for a file download or before a preparation).
    YMemoryStream* GetMemoryResponse() const { return memoryResponse; }
    CURL* GetHandle() const { return Handle; }
    const YString& GetUrl() const { return Url; }
    const YString& GetFilePath() const { return FilePath; }
    // After a Perform that returned true for a file download prepared at offset 0 into a regular
    // file: true, with the file's identity as it stood after the last write. Every byte of that
    // file was then checked against its block digest and written through the client's own
    // descriptor into a file the client created empty. False after any other request or outcome
    // (a resumed download: its first part was not written here).
    bool GetWrittenFile(platform::FileIdentity& identity) const;

    // --- members, in the order of the data model ----------------------------------------------------
private:
    CURL* Handle = nullptr;

public:
    bool HostUnresolved = false;

private:
    curl_slist* RequestHeaders = nullptr;
    YStream* Sink = nullptr;
    HttpFileOutput FileOutput;
    YString FilePath;
    int64_t LinePosition = 0;  // -1: the end marker after a last line without a line feed
public:
    uint32_t BlockSize = 1048576;
    std::atomic<uint64_t> VerifiedBytes{0};

private:
    YStringArray BlockDigests;
    DownloadBlock PendingBlock;

public:
    bool Md5Mismatch = false;
    bool TlsIsSchannel = false;

private:
    HttpProgressContext ProgressContext;

public:
    YStream* Log = nullptr;

private:
    YString Host;
    YString Path;
    YString Query;
    YString Url;
    YMemoryStream PostBody;

public:
    int32_t ResponseCode = -1;
    AttributeArray ResponseHeaders;

private:
    void CommonMemoryPreparation();
    void SetSink(YStream* sink);
    void DeleteMemorySink();
    YMemoryStream& RequireMemoryResponse();
    void RethrowKept();
    void PrepareRetry();
    // Sets transferError from the error buffer after a transfer that ended with the libcurl code.
    void KeepTransferError(int32_t curlCode);
    // Closes the file output and throws the failure of a transfer that ended with the libcurl code.
    [[noreturn]] void ThrowTransferFailure(int32_t curlCode);
    // Writes a verified block at the file's position and counts it; write failures throw.
    void WriteBlock(const uint8_t* bytes, int64_t size);
    // Closes FileOutput when open; with report, a failed close throws the write message.
    void CloseFileOutput(bool report);

    YMemoryStream* memoryResponse = nullptr;  // the in-memory Sink, owned
    int64_t memoryLimit = 0;                  // SetMemoryLimit; 0: none
    YString memoryLimitMessage;
    // An exception raised inside a callback, passed on after curl_easy_perform returns (no
    // exception may cross libcurl's C code).
    std::exception_ptr keptException;
    bool fileDownload = false;      // the last preparation was a file download
    uint64_t submittedBytes = 0;    // file position after the blocks handed out
    bool writtenFromStart = false;  // the file download was prepared at offset 0
    bool writtenWhole = false;      // ... and Perform wrote it whole: writtenIdentity holds
    platform::FileIdentity writtenIdentity;
    // libcurl's error buffer (CURLOPT_ERRORBUFFER, CURL_ERROR_SIZE bytes) and what Perform kept
    // of it.
    char errorBuffer[256] = {};
    YString transferError;

    // Complete blocks are hashed in groups side by side (on a helper thread where the process may
    // run on several processors), verified and written in file order; made with the first
    // received bytes.
    class BlockVerifier;
    std::unique_ptr<BlockVerifier> verifier;
    // Hands received bytes to the verifier's blocks; false when an earlier block failed
    // (Md5Mismatch or keptException is then set).
    bool AppendToBlocks(const uint8_t* data, int64_t count);
    // Waits until no complete block is in work and takes over what the verifier found; false
    // when a block failed.
    bool SyncVerifier();
    // Drops the block being filled, waits for the rest and clears every result.
    void ResetVerifier();
};
