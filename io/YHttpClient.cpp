/*
 * Drives one libcurl easy handle through HTTPS requests. A Prepare method sets the URL, the
 * receiver of the bytes and the callbacks; Perform runs the transfer with at most one retry; the
 * read methods then serve a response held in memory. File downloads arrive in OnFileData and are
 * judged by MD5 digests, with VerifiedBytes as the point from which a retry resumes. Callbacks run
 * inside libcurl and must not throw, so they leave failures in keptException or Md5Mismatch for
 * Perform to raise. Handles outlive their clients in a process-wide HandleKeep.
 */
#include "io/YHttpClient.h"

#include <curl/curl.h>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "core/PathCodec.h"
#include "core/Paths.h"
#include "core/Utf8.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFormatter.h"
#include "core/YLock.h"
#include "io/HttpBlockVerifier.h"
#include "io/ProgressControls.h"
#include "io/ProgressState.h"
#include "io/YMd5.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "text/NumberText.h"

namespace {

constexpr uint64_t OneMiB = 1048576;

[[noreturn]] void ThrowHttp(const YString& message)
{
    throw YException(message, HttpErrorCode);
}

YString Latin1Text(const uint8_t* bytes, int64_t size)
{
    // Each byte is one character; the text ends at the first zero byte.
    if (size <= 0)
        return YString();
    if (const void* zero = std::memchr(bytes, 0, static_cast<size_t>(size)))
        size = static_cast<const uint8_t*>(zero) - bytes;
    // Tested after the cut at the zero byte, so only the text itself counts. The bound keeps the
    // cast to int32_t below from overflowing.
    if (size > std::numeric_limits<int32_t>::max() / 2)
        ThrowHttp(YString("The HTTP response is too large to be read as text."));
    return YString::FromLatin1(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(size));
}

}  // namespace

// --- HttpFileOutput ---------------------------------------------------------------------------

HttpFileOutput::~HttpFileOutput()
{
    // A destructor has no way to report a close error; code that needs the result calls
    // CloseChecked itself beforehand.
    CloseChecked();
}

// Gives 0 or an errno value and leaves the wording of the message to the caller. With resume the
// existing bytes are kept and the caller seeks to where it wants to go on; without it a regular
// file is replaced by a new one.
int HttpFileOutput::OpenForDownload(const YString& path, bool resume)
{
    CloseChecked();
    name = path;
    position = 0;
    std::string bytes;
    if (!PathToSystem(path, bytes) || bytes.empty())
        return bytes.empty() ? ENOENT : EILSEQ;
    platform::FileStatus status;
    int found = platform::GetFileStatus(bytes, status);
    // A link planted at the target is refused, never followed.
    if (found == 0 && status.isLink)
        return ELOOP;
    if (found == 0 && status.isFolder)
        return EISDIR;
    int result;
    if (resume) {
        // Resuming needs a file that is already there, so a failed status query is the result.
        if (found != 0)
            return found;
        // O_NOFOLLOW: a link swapped in after the check above fails here too.
        result = platform::OpenFile(bytes, platform::OpenWrite | platform::OpenNoFollow, file);
    } else if (found == 0 && !status.isRegular) {
        // A device or a pipe is written as it is; only regular files are replaced.
        result = platform::OpenFile(bytes, platform::OpenWrite, file);
    } else {
        // Removes what stands there and makes a new file with O_EXCL | O_NOFOLLOW, so a link
        // slipped in meanwhile makes the open fail instead of being followed.
        result = platform::OpenFile(bytes, platform::OpenWrite | platform::OpenCreate, file);
    }
    // The other methods recognise a closed output by a negative file, so a failed open must not
    // leave anything else here.
    if (result != 0)
        file = -1;
    return result;
}

int HttpFileOutput::WriteAll(const void* bytes, int64_t count)
{
    if (file < 0)
        return EBADF;
    if (count <= 0)
        return 0;
    // Writes at an explicit offset, so position is the only cursor. It moves only when all bytes
    // were written; after an error the same range can be written again.
    int result = platform::WriteAt(file, bytes, count, position);
    if (result == 0)
        position += count;
    return result;
}

int HttpFileOutput::GetIdentity(platform::FileIdentity& identity) const
{
    // Blanked first, so that a failure never leaves an older identity with the caller.
    identity = platform::FileIdentity();
    return file < 0 ? EBADF : platform::GetDescriptorIdentity(file, identity);
}

int HttpFileOutput::CloseChecked()
{
    if (file < 0)
        return 0;
    // The descriptor is forgotten even when closing fails, because its number may soon belong to
    // another file. The name stays, since CloseFileOutput builds its error message after this
    // call.
    int result = platform::CloseFile(file);
    file = -1;
    return result;
}

YException HttpFileOutput::MakeWriteError(int error) const
{
    return YException(
        YFormatter(YString("Error writing to file \"{0}\", error \"{1}\".")).Arg(name).Arg(GetSystemErrorText(error)),
        HttpErrorCode);
}

void HttpFileOutput::Write(const void* bytes, int64_t count)
{
    int result = WriteAll(bytes, count);
    if (result != 0)
        throw MakeWriteError(result);
}

int64_t HttpFileOutput::Seek(int64_t offset, int32_t origin)
{
    int64_t base = 0;
    if (origin == FromCurrent)
        base = position;
    else if (origin == FromEnd)
        base = GetSize();
    else if (origin != FromStart)
        throw YException(YString("Invalid seek origin."), 2);
    int64_t target = base + offset;
    // A target before the start becomes 0: from position 100, an offset of -150 lands at 0. There
    // is no upper bound, so the position may lie beyond the end of the file.
    position = target < 0 ? 0 : target;
    return position;
}

int64_t HttpFileOutput::GetSize()
{
    int64_t size = 0;
    if (file < 0 || platform::GetDescriptorSize(file, size) != 0)
        return 0;
    return size;
}

// --- the handle keep ----------------------------------------------------------------------------

namespace {

// Idle easy handles, with their connections and caches; see the header. Handles kept by a
// parent before a fork share its sockets and are never used by the child.
class HandleKeep {
public:
    // When this many handles are idle, Give cleans up the next one instead of keeping it.
    static constexpr size_t MaxIdle = 4;

    // An idle handle with libcurl's default options, or a new one (null when none can be made).
    CURL* Take()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (owner == platform::GetCurrentProcessId() && !idle.empty()) {
                // The handle given back last goes out first, as its connections are the likeliest
                // to be still open.
                CURL* handle = idle.back();
                idle.pop_back();
                return handle;
            }
        }
        // Reached when nothing is idle, and in a forked child as long as owner still names the
        // parent. The lock is already released, so creating a handle does not hold up other
        // threads.
        return curl_easy_init();
    }

    // Resets the handle's options (no pointer into the ending client stays) and keeps it.
    void Give(CURL* handle)
    {
        // The reset drops options and callback pointers but keeps open connections and the TLS
        // session cache, which is what makes keeping the handle worthwhile.
        curl_easy_reset(handle);
        {
            std::lock_guard<std::mutex> hold(lock);
            const int64_t self = platform::GetCurrentProcessId();
            if (owner != self) {
                // The parent's handles hold the parent's connections: set aside, never used.
                forsaken.insert(forsaken.end(), idle.begin(), idle.end());
                idle.clear();
                owner = self;
            }
            if (idle.size() < MaxIdle) {
                idle.push_back(handle);
                return;
            }
        }
        // Only a surplus handle gets here, outside the lock because closing its connections can
        // take time.
        curl_easy_cleanup(handle);
    }

private:
    std::mutex lock;
    std::vector<CURL*> idle;
    // These are held without curl_easy_cleanup on purpose: cleaning up could send a TLS shutdown
    // over sockets that the parent is still using.
    std::vector<CURL*> forsaken;
    // The process that the idle handles belong to. After a fork it differs from the current
    // process until the child's first Give takes over the keep.
    int64_t owner = platform::GetCurrentProcessId();
};

HandleKeep& Handles()
{
    // Never destroyed: a client on another thread may still give its handle back at exit.
    static HandleKeep* keep = new HandleKeep();
    return *keep;
}

}  // namespace

// --- construction and options -------------------------------------------------------------------

long YHttpClient::ChooseHttpVersion(long features)
{
    // The tests go from older to newer, so the later one wins: a library with both HTTP/2 and
    // HTTP/3 gets HTTP/3, and one with neither stays at 1.1.
    long version = CURL_HTTP_VERSION_1_1;
    if (features & CURL_VERSION_HTTP2)
        version = CURL_HTTP_VERSION_2_0;
    if (features & CURL_VERSION_HTTP3)
        version = CURL_HTTP_VERSION_3;
    return version;
}

bool YHttpClient::IsPlatformTls(const char* sslVersion)
{
    if (!sslVersion)
        return false;
    // The text is "OpenSSL/3.0.11" or, on Windows, "Schannel". OpenSSL is this platform's own TLS.
    auto startsWithNoCase = [&](const char* prefix, bool whole) {
        size_t n = std::strlen(prefix);
        for (size_t i = 0; i < n; ++i) {
            char c = sslVersion[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            char p = prefix[i];
            if (p >= 'A' && p <= 'Z')
                p = static_cast<char>(p - 'A' + 'a');
            // A version text shorter than the prefix fails here at its closing zero byte, so the
            // read of sslVersion[n] below stays inside the text.
            if (c != p)
                return false;
        }
        // The character after the prefix decides: "OpenSSL/3.0.11" matches because of its slash,
        // while a longer word that merely begins with the same letters does not.
        char next = sslVersion[n];
        return whole ? next == 0 : (next == 0 || next == '/');
    };
    return startsWithNoCase("schannel", true) || startsWithNoCase("openssl", false);
}

// A constructor that throws gets no destructor call, so each failing path here frees the header
// list and the handle itself. Such a handle is cleaned up rather than given back, which keeps a
// half-configured one out of the keep.
YHttpClient::YHttpClient()
{
    Handle = Handles().Take();
    if (!Handle)
        ThrowHttp(YString("Failed to initialize libcurl"));
    curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    TlsIsSchannel = info && IsPlatformTls(info->ssl_version);
    long features = info ? static_cast<long>(info->features) : 0;

    RequestHeaders = curl_slist_append(nullptr, "Accept: */*");
    // On failure curl_slist_append returns null and leaves the old list alone, so the result goes
    // into a second variable; otherwise the only pointer to the list would be lost.
    curl_slist* withLanguage =
        RequestHeaders ? curl_slist_append(RequestHeaders, "Accept-Language: en-US,en;q=0.9") : nullptr;
    if (!withLanguage) {
        curl_slist_free_all(RequestHeaders);
        RequestHeaders = nullptr;
        curl_easy_cleanup(Handle);
        Handle = nullptr;
        ThrowHttp(YString("Failed to initialize libcurl"));
    }
    RequestHeaders = withLanguage;

    // The options that keep transfers safe must take effect, or there is no client.
    bool safe = true;
    // Only notes the failure, so that all required options share the one clean-up at the end.
    auto must = [&](CURLcode code) {
        if (code != CURLE_OK)
            safe = false;
    };
    // The two checks complete each other: this one ties the certificate to the host name, the next
    // one ties it to a trusted root.
    must(curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYHOST, 2L));
    must(curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYPEER, 1L));
    // Names resolve to IPv4 addresses only; a host that has nothing but IPv6 addresses counts as
    // not resolvable.
    curl_easy_setopt(Handle, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(Handle, CURLOPT_HTTP_VERSION, ChooseHttpVersion(features));
    must(curl_easy_setopt(Handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
    // The native store and revocation flags matter only to Windows TLS; harmless elsewhere.
    curl_easy_setopt(Handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE | CURLSSLOPT_NATIVE_CA));
    curl_easy_setopt(Handle, CURLOPT_USERAGENT, "Corvanta plugin manager.");
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, RequestHeaders);
    curl_easy_setopt(Handle, CURLOPT_HEADERFUNCTION, &YHttpClient::OnHeaderLine);
    // libcurl keeps this raw pointer, and the address of errorBuffer below, so the client must
    // stay at its address while it holds the handle. The reset in HandleKeep::Give removes both.
    curl_easy_setopt(Handle, CURLOPT_HEADERDATA, this);
    static_assert(sizeof errorBuffer >= CURL_ERROR_SIZE);
    curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // A status of 400 or more makes the transfer fail with CURLE_HTTP_RETURNED_ERROR, which keeps
    // the body of an error page from being taken for downloaded data.
    curl_easy_setopt(Handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(Handle, CURLOPT_FOLLOWLOCATION, 1L);
    // A POST stays a POST when the server answers with 301, 302 or 303; by default libcurl would
    // turn it into a GET.
    curl_easy_setopt(Handle, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(Handle, CURLOPT_AUTOREFERER, 1L);
    curl_easy_setopt(Handle, CURLOPT_TIMEOUT, 600L);
    curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(Handle, CURLOPT_FORBID_REUSE, 0L);
    // Without a DNS cache the retry in Perform looks the host up again instead of repeating an old
    // answer.
    curl_easy_setopt(Handle, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    // Resume offsets, byte counts and digests refer to the file's own bytes, so the server is
    // asked not to compress them.
    curl_easy_setopt(Handle, CURLOPT_ACCEPT_ENCODING, "identity");
    curl_easy_setopt(Handle, CURLOPT_TCP_KEEPIDLE, 60L);
    curl_easy_setopt(Handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(Handle, CURLOPT_TCP_KEEPINTVL, 30L);
#if LIBCURL_VERSION_NUM >= 0x080900
    curl_easy_setopt(Handle, CURLOPT_TCP_KEEPCNT, 3L);
#endif
    // Less than 100 bytes per second for 30 seconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT, one of the failures that Perform retries.
    curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_LIMIT, 100L);
    curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_TIME, 30L);

    // Every client: https only, also for redirects; no signals from libcurl (threads).
    must(curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "https"));
    must(curl_easy_setopt(Handle, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
    std::string caFile = GetCaFileSetting();
    if (!caFile.empty()) {
        // libcurl copies string options, so the local caFile may end with this scope. The folder
        // option is cleared along with it so that a default certificate folder adds no further
        // roots.
        must(curl_easy_setopt(Handle, CURLOPT_CAINFO, caFile.c_str()));
        must(curl_easy_setopt(Handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr)));
    }
    if (!safe) {
        curl_slist_free_all(RequestHeaders);
        RequestHeaders = nullptr;
        curl_easy_cleanup(Handle);
        Handle = nullptr;
        ThrowHttp(YString("Failed to initialize libcurl"));
    }
}

YHttpClient::~YHttpClient()
{
    // The helper thread ends before the file it writes is closed.
    verifier.reset();
    // Always given back, also after a failed host look-up (the handle would leak otherwise).
    if (Handle)
        Handles().Give(Handle);
    Handle = nullptr;
    // Freed only after the handle was reset in Give, since the handle refers to this list until
    // then.
    curl_slist_free_all(RequestHeaders);
    RequestHeaders = nullptr;
    FileOutput.Close();
    DeleteMemorySink();
    Sink = nullptr;
    ResponseHeaders.Clear({});
}

void YHttpClient::RestrictToHttps()
{
    if (!Handle)
        return;
    curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(Handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
}

// Limits a whole transfer including the connect; libcurl takes 0 as no limit. The retry in Perform
// is a transfer of its own and gets the full time again.
void YHttpClient::SetTimeout(uint32_t seconds)
{
    if (Handle)
        curl_easy_setopt(Handle, CURLOPT_TIMEOUT, static_cast<long>(seconds));
}

// Changes only how long a transfer may stay below the speed limit; the limit itself remains the
// one set in the constructor.
void YHttpClient::SetLowSpeedTime(uint32_t seconds)
{
    if (Handle)
        curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(seconds));
}

void YHttpClient::AddHeader(const YString& name, const YString& value)
{
    YFormatter line(YString("{0}: {1}"));
    line.Arg(name).Arg(value);
    std::string bytes = EncodeUTF8ToStdString(line.Result());
    curl_slist* grown = curl_slist_append(RequestHeaders, bytes.c_str());
    // The old list is intact after a failed append and still belongs to RequestHeaders, so
    // throwing here loses nothing.
    if (!grown)
        throw std::bad_alloc();
    RequestHeaders = grown;
}

// --- preparations --------------------------------------------------------------------------------

void YHttpClient::DeleteMemorySink()
{
    // Sink must not be left pointing at the stream deleted below. A Sink that points to the file
    // output is not affected.
    if (Sink == memoryResponse)
        Sink = nullptr;
    delete memoryResponse;
    memoryResponse = nullptr;
}

// Installs a receiver that the client does not own. The memory response is deleted unless it is
// the very stream being set; null is allowed and means that blocks are only counted.
void YHttpClient::SetSink(YStream* sink)
{
    if (sink != memoryResponse)
        DeleteMemorySink();
    Sink = sink;
}

void YHttpClient::CommonMemoryPreparation()
{
    // Stands for no answer yet; Perform replaces it with the HTTP status, or with 0 after a failed
    // retry.
    ResponseCode = -1;
    fileDownload = false;
    writtenWhole = false;
    PostBody.FreeBuffer();
    FilePath.Clear();
    // Created before the old one is deleted, so a failed allocation leaves memoryResponse and Sink
    // as they were.
    auto* response = new YMemoryStream();
    DeleteMemorySink();
    memoryResponse = response;
    Sink = response;
}

void YHttpClient::PrepareGet(const YString& host, const YString& path, const AttributeArray* parameters)
{
    CommonMemoryPreparation();
    Host = host;
    Path = path;
    Query.Clear();
    if (parameters && parameters->GetCount() > 0) {
        // Two parameters a=1 and b=2 give "?a=1&b=2". Values are percent-encoded but names are
        // appended as they are, so a name must already be fit for a URL.
        Query = YString("?");
        for (int32_t i = 0; i < parameters->GetCount(); ++i) {
            AttributeNode* node = parameters->GetNode(i);
            if (!node)
                continue;
            if (i > 0)
                Query += u'&';
            Query += node->key.GetNameString();
            Query += u'=';
            Query += UrlEncode(node->value.ToText());
        }
    }
    // Nothing is put between the parts: here the host has to bring its scheme, unlike in
    // PreparePost, and the path its leading slash.
    Url = Host + Path + Query;
    std::string url = EncodeUTF8ToStdString(Url);
    // libcurl makes its own copy of the URL, so the local string may end with this method.
    curl_easy_setopt(Handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &YHttpClient::OnMemoryData);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, this);
}

void YHttpClient::PreparePost(const YString& host, const YString& path, const AttributeArray* parameters)
{
    CommonMemoryPreparation();
    Host = host;
    // Cuts off a scheme, as https is put in front again below. After "https:" the slashes stand at
    // index 6, so Mid(8) leaves the bare host.
    int32_t slashes = Host.Find(YString("//"));
    if (slashes > 0)
        Host = Host.Mid(slashes + 2);
    Path = path;
    Query.Clear();
    // A port written with the host stays (a server on another port, as in tests); else 443.
    if (HostHasPort(Host))
        Url = YString("https://") + Host + Path;
    else
        Url = FormatText(YString("https://{0}:{1}{2}"), Host, int32_t(443), Path);

    // The body is ASCII by construction (names are ASCII keys, values are percent-encoded), so
    // its UTF-8 bytes are written as they are.
    std::string body;
    if (parameters) {
        for (int32_t i = 0; i < parameters->GetCount(); ++i) {
            AttributeNode* node = parameters->GetNode(i);
            if (!node)
                continue;
            if (i > 0)
                body.push_back('&');
            body += EncodeUTF8ToStdString(node->key.GetNameString());
            body.push_back('=');
            body += EncodeUTF8ToStdString(UrlEncode(node->value.ToText()));
        }
    }
    // PostBody is the client's own copy; the request is sent from the copy that libcurl makes
    // below.
    if (!body.empty())
        PostBody.Write(body.data(), static_cast<int64_t>(body.size()));

    std::string urlBytes = EncodeUTF8ToStdString(Url);
    curl_easy_setopt(Handle, CURLOPT_URL, urlBytes.c_str());
    curl_easy_setopt(Handle, CURLOPT_POST, 1L);
    // Has to be set before CURLOPT_COPYPOSTFIELDS, which copies exactly this many bytes at the
    // moment it is called.
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(Handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &YHttpClient::OnMemoryData);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, this);
}

void YHttpClient::PrepareDownloadToMemory(const YString& url, ProgressControls* target)
{
    CommonMemoryPreparation();
    Url = url;
    if (target) {
        // The context is a member because libcurl keeps its address until the transfer is over. It
        // carries either progress controls, as here, or a ProgressState, and ReportProgress looks
        // for the controls first.
        ProgressContext = HttpProgressContext{target, nullptr, Handle, this};
        // libcurl calls no progress function until this switch is set to 0.
        curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, &ProgressContext);
        curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, &YHttpClient::OnProgress);
    }
    std::string bytes = EncodeUTF8ToStdString(Url);
    curl_easy_setopt(Handle, CURLOPT_URL, bytes.c_str());
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &YHttpClient::OnMemoryData);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, this);
}

// The offset is the number of bytes taken as already verified. With blocks of 1 MiB and an offset
// of 4194304, the file is positioned there, the server is asked for the bytes from there on, and
// VerifiedBytes / BlockSize gives block 4 as the next one.
void YHttpClient::PrepareDownloadToFile(const YString& url, const YString& path, uint64_t offset,
                                        const YStringArray& digests, ProgressState* progress)
{
    // What an earlier download of this client left in work ends before anything is replaced.
    if (verifier) {
        ResetVerifier();
        keptException = nullptr;
    }
    BlockDigests = digests;
    VerifiedBytes.exchange(offset);
    Url = url;
    FilePath = path;
    PendingBlock.Clear();
    // Starts level with VerifiedBytes; PrepareRetry brings the two back together after a broken
    // transfer.
    submittedBytes = offset;
    Md5Mismatch = false;
    fileDownload = true;
    // After a resume the first part of the file was not written by this download, so Perform will
    // not vouch for the identity of the file.
    writtenFromStart = offset == 0 && !path.IsEmpty();
    writtenWhole = false;
    if (!path.IsEmpty()) {
        curl_easy_setopt(Handle, CURLOPT_BUFFERSIZE, 100000L);
        FileOutput.Close();
        int result;
        if (offset != 0) {
            SleepMs(100);
            result = FileOutput.OpenForDownload(path, true);
            if (result == 0) {
                // The output opens at position 0, so without this seek the resumed bytes would
                // overwrite the start of the file.
                FileOutput.Seek(static_cast<int64_t>(offset), YStream::FromStart);
                curl_easy_setopt(Handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(offset));
            }
        } else {
            YString folder = GetFolderPart(path);
            try {
                if (!folder.IsEmpty() && !YFile::FolderExists(folder))
                    YFile::CreatePath(folder);
            } catch (const YException&) {
                // The open below reports the failure.
            }
            result = FileOutput.OpenForDownload(path, false);
        }
        if (result != 0 || !FileOutput.IsOpen())
            ThrowHttp(YString("Failed to open file ") + path + YString(" for writing."));
        SetSink(&FileOutput);
    } else {
        // Nothing to write to: the blocks are verified and counted only.
        SetSink(nullptr);
    }
    if (progress) {
        ProgressContext = HttpProgressContext{nullptr, progress, Handle, this};
        curl_easy_setopt(Handle, CURLOPT_NOPROGRESS, 0L);
        // Replaces the smaller size set above when there is a file as well.
        curl_easy_setopt(Handle, CURLOPT_BUFFERSIZE, 131072L);
        curl_easy_setopt(Handle, CURLOPT_XFERINFOFUNCTION, &YHttpClient::OnProgress);
        curl_easy_setopt(Handle, CURLOPT_XFERINFODATA, &ProgressContext);
    }
    std::string bytes = EncodeUTF8ToStdString(Url);
    curl_easy_setopt(Handle, CURLOPT_URL, bytes.c_str());
    // This callback can rely on what was set up above: the counters, the digests and a Sink that
    // is either the file output or null.
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, &YHttpClient::OnFileData);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, this);
}

// --- performing -----------------------------------------------------------------------------------

void YHttpClient::CloseFileOutput(bool report)
{
    // Callers pass report as false when another failure is already on its way, so that a close
    // error does not take its place.
    if (!FileOutput.IsOpen())
        return;
    int result = FileOutput.CloseChecked();
    if (report && result != 0)
        throw FileOutput.MakeWriteError(result);
}

void YHttpClient::RethrowKept()
{
    if (!keptException)
        return;
    // Taken out of the member before throwing, so that the same failure is not raised a second
    // time by a later call.
    std::exception_ptr kept = keptException;
    keptException = nullptr;
    CloseFileOutput(false);
    std::rethrow_exception(kept);
}

void YHttpClient::PrepareRetry()
{
    if (fileDownload) {
        // Bytes received but not verified are dropped and asked for again.
        PendingBlock.Clear();
        if (verifier)
            verifier->DiscardFilling();
        uint64_t verified = VerifiedBytes.load();
        // What was received beyond the verified point counts as never received. If 10 MiB had
        // arrived and 8 MiB were verified, the file goes back to 8 MiB and the server is asked to
        // continue from there.
        submittedBytes = verified;
        if (FileOutput.IsOpen())
            FileOutput.Seek(static_cast<int64_t>(verified), YStream::FromStart);
        curl_easy_setopt(Handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(verified));
    } else if (memoryResponse) {
        // The retry starts from the beginning, so the result never holds a doubled start.
        memoryResponse->FreeBuffer();
    }
}

namespace {

// The failures of a transfer that earn the one retry: the server was not reached or went quiet.
bool IsConnectionFailure(CURLcode rc)
{
    // The timeout code covers the connect limit, the limit for the whole transfer and the
    // low-speed limit alike.
    return rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT;
}

}  // namespace

void YHttpClient::KeepTransferError(int32_t curlCode)
{
    transferError = YString();
    if (curlCode == CURLE_OK)
        return;
    // errorBuffer usually says more than the general text for the code, which is used only when
    // the buffer is empty. Perform clears the buffer before each attempt, so an older message
    // cannot show up here.
    std::string_view text(errorBuffer, strnlen(errorBuffer, sizeof errorBuffer));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text.empty())
        text = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    transferError = YString::FromLatin1(text.data(), static_cast<int32_t>(text.size()));
}

// Ends in a throw for every code and expects ResponseCode to be set already, since the HTTP error
// message quotes it.
void YHttpClient::ThrowTransferFailure(int32_t curlCode)
{
    // Comes first because the range case deletes the file, which some systems refuse while it is
    // open.
    CloseFileOutput(false);
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_RANGE_ERROR:
        if (!FilePath.IsEmpty()) {
            // Only a regular file is the partial download; a device or a link stays.
            std::string bytes;
            platform::FileStatus status;
            if (PathToSystem(FilePath, bytes) && platform::GetFileStatus(bytes, status) == 0 && status.isRegular &&
                !status.isLink)
                platform::DeleteFile(bytes);  // a failure is ignored: the next attempt starts over
        }
        ThrowHttp(YString("Server refused partial download (Range Error). Temporary file deleted, "
                          "restarting from scratch."));
    case CURLE_ABORTED_BY_CALLBACK: {
        // A download stopped before it showed progress throws an empty message, which lets the
        // caller tell the two cases apart. Without a ProgressState the flag stays false and the
        // text is given. The value is read under the lock that ReportProgress holds when it writes
        // it.
        bool atZero = false;
        if (ProgressState* state = ProgressContext.State) {
            ScopedLock hold(state->ProgressLock);
            atZero = state->ProgressValue == 0.0;
        }
        if (atZero)
            ThrowHttp(YString());
        ThrowHttp(YString("Current download has been aborted."));
    }
    case CURLE_HTTP_RETURNED_ERROR: {
        YFormatter message(YString("The server returned HTTP error {0}."));
        message.Arg(ResponseCode);
        throw YException(message, HttpErrorCode);
    }
    default: ThrowHttp(YString::FromLatin1(curl_easy_strerror(static_cast<CURLcode>(curlCode))));
    }
}

// True means a status from 200 to 299. False means another status, or a retry that failed too, in
// which case ResponseCode is 0. Other failures throw, and so do digest mismatches, write errors
// and a stop request.
bool YHttpClient::Perform(int32_t maxRedirects)
{
    if (!Handle)
        ThrowHttp(YString("cURL not initialized"));
    if (RequestHeaders)
        curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, RequestHeaders);
    // Values below 2 leave the redirect limit of the handle as it is.
    if (maxRedirects >= 2)
        curl_easy_setopt(Handle, CURLOPT_MAXREDIRS, static_cast<long>(maxRedirects));
    ResponseHeaders.Clear({});
    keptException = nullptr;

    // Runs at most twice. If the first attempt cannot connect, the loop continues with retry set;
    // the second attempt then ends it by success, by the false result or by an exception.
    for (bool retry = false;; retry = true) {
        if (retry) {
            SleepMs(100);
            PrepareRetry();
            ResponseHeaders.Clear({.freeStorage = false});
        }
        errorBuffer[0] = 0;
        const CURLcode rc = curl_easy_perform(Handle);
        KeepTransferError(rc);
        // Comes before keptException and Md5Mismatch are examined, so the order of these steps has
        // to stay.
        SyncVerifier();
        // What a callback could not throw through libcurl comes first.
        RethrowKept();
        // Tested ahead of rc, because a callback that refuses data makes libcurl report a plain
        // write error, which would hide the real cause.
        if (Md5Mismatch) {
            CloseFileOutput(false);
            ThrowHttp(YString("MD5 mismatch detected, retrying."));
        }
        // CURLINFO_RESPONSE_CODE writes a long, so it needs a variable of that type. The value
        // stays 0 when no answer arrived.
        long status = 0;
        curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &status);
        ResponseCode = static_cast<int32_t>(status);
        if (rc == CURLE_OK) {
            // Only a complete transfer shows that the short rest is the true end of the file, so
            // it is not judged any earlier. A mismatch throws from here.
            FlushLastBlock();
            break;
        }
        if (!retry && IsConnectionFailure(rc))
            continue;
        // A failed retry gives false with no status, except a stop request: the caller must not
        // take a stopped download for a lost connection.
        if (retry && rc != CURLE_ABORTED_BY_CALLBACK) {
            if (rc == CURLE_COULDNT_RESOLVE_HOST)
                HostUnresolved = true;
            ResponseCode = 0;
            break;
        }
        ThrowTransferFailure(rc);
    }
    // The identity is taken after the last write and before the close; it counts only when the
    // file holds exactly the verified bytes and closes cleanly.
    platform::FileIdentity identity;
    const bool identified = fileDownload && writtenFromStart && FileOutput.IsOpen() &&
                            FileOutput.GetIdentity(identity) == 0 &&
                            identity.size == static_cast<int64_t>(VerifiedBytes.load());
    // A failed close (delayed write errors) means the file does not hold what was counted.
    CloseFileOutput(true);
    const bool succeeded = ResponseCode >= 200 && ResponseCode <= 299;
    // A failed retry has left ResponseCode at 0, so its file never counts as whole, even if the
    // sizes happen to agree.
    writtenWhole = identified && succeeded;
    writtenIdentity = writtenWhole ? identity : platform::FileIdentity();
    return succeeded;
}

bool YHttpClient::GetWrittenFile(platform::FileIdentity& identity) const
{
    // The caller gets a blank identity together with false, never the one of an earlier download.
    identity = writtenWhole ? writtenIdentity : platform::FileIdentity();
    return writtenWhole;
}

// --- the in-memory response ------------------------------------------------------------------------

YMemoryStream& YHttpClient::RequireMemoryResponse()
{
    // During a file download Sink is the file output or null, so this also refuses to read a
    // response that was never collected in memory.
    if (!Sink || Sink != memoryResponse || !memoryResponse)
        ThrowHttp(YString("The HTTP response was not downloaded into memory."));
    return *memoryResponse;
}

YString YHttpClient::ReadResponseLine()
{
    // LinePosition carries the reading place from call to call. For "ab\ncd" the first call gives
    // "ab" and moves to 3, the second gives "cd" and sets -1, and later calls give an empty text.
    // An empty result can therefore be an empty line as well as the end. Only the line feed is
    // removed, so a carriage return before it stays in the line.
    YMemoryStream& response = RequireMemoryResponse();
    int64_t length = response.GetLength();
    if (LinePosition < 0 || LinePosition >= length)
        return YString();
    const uint8_t* data = response.GetData();
    const uint8_t* start = data + LinePosition;
    int64_t available = length - LinePosition;
    const void* feed = std::memchr(start, '\n', static_cast<size_t>(available));
    int64_t lineLength;
    if (feed) {
        lineLength = static_cast<const uint8_t*>(feed) - start;
        LinePosition += lineLength + 1;
    } else {
        lineLength = available;
        LinePosition = -1;  // the end marker: the last line had no line feed
    }
    return Latin1Text(start, lineLength);
}

YString YHttpClient::ReadResponseRest()
{
    // Goes on where ReadResponseLine stopped and then marks the response as used up, so one can
    // read a few lines first and take the remainder whole.
    YMemoryStream& response = RequireMemoryResponse();
    int64_t length = response.GetLength();
    if (LinePosition < 0 || LinePosition >= length)
        return YString();
    YString rest = Latin1Text(response.GetData() + LinePosition, length - LinePosition);
    LinePosition = -1;
    return rest;
}

YString YHttpClient::GetResponseText()
{
    // Takes the whole response whatever LinePosition says, and does not move it.
    YMemoryStream& response = RequireMemoryResponse();
    return Latin1Text(response.GetData(), response.GetLength());
}

void YHttpClient::CopyResponseTo(YMemoryStream& target, int64_t maxBytes)
{
    YMemoryStream& response = RequireMemoryResponse();
    target.FreeBuffer();
    // A maxBytes of 0 or less leaves the target empty.
    int64_t n = response.GetLength() < maxBytes ? response.GetLength() : maxBytes;
    if (n > 0)
        target.Write(response.GetData(), n);
    // Writing left the target at its end; the rewind lets the caller read from the first byte.
    target.Seek(0, YStream::FromStart);
}

// --- callbacks -------------------------------------------------------------------------------------

size_t YHttpClient::OnHeaderLine(char* data, size_t size, size_t count, void* client)
{
    // libcurl aborts the transfer when a callback returns anything but the size it passed in, so
    // lines that are skipped return total as well.
    size_t total = size * count;
    try {
        auto* self = static_cast<YHttpClient*>(client);
        if (!self || !data)
            return total;
        // The data has no closing zero byte, so every search below is bounded by n.
        size_t n = total;
        while (n > 0 && (data[n - 1] == '\r' || data[n - 1] == '\n'))
            --n;
        if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            // A new response (after a redirect, or an interim one): only its fields remain.
            self->ResponseHeaders.Clear({.freeStorage = false});
            return total;
        }
        // The blank line that ends the headers has no colon, and a line that starts with one has
        // no name; both are skipped.
        const void* colon = std::memchr(data, ':', n);
        if (!colon || colon == data)
            return total;
        // For "Content-Length: 42" the colon is at 14, so the name has 14 characters. The value
        // would start at 15, the loop moves past the space to 16, and the text up to n, which is
        // 18, is "42".
        size_t nameLength = static_cast<size_t>(static_cast<const char*>(colon) - data);
        size_t valueStart = nameLength + 1;
        while (valueStart < n && (data[valueStart] == ' ' || data[valueStart] == '\t'))
            ++valueStart;
        if (nameLength > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2) ||
            n - valueStart > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
            return total;
        YString name = YString::FromLatin1(data, static_cast<int32_t>(nameLength));
        YString value = YString::FromLatin1(data + valueStart, static_cast<int32_t>(n - valueStart));
        self->ResponseHeaders.Add(YKey(name), YVariant(value));
    } catch (...) {
        // A header that cannot be stored is left out; the transfer goes on.
    }
    return total;
}

size_t YHttpClient::OnMemoryData(char* data, size_t size, size_t count, void* client)
{
    size_t total = size * count;
    auto* self = static_cast<YHttpClient*>(client);
    // Without a memory response the data is accepted and dropped, and the transfer goes on.
    if (!self || !self->memoryResponse || self->Sink != self->memoryResponse)
        return total;
    // A limit of 0 or less means no limit. The test precedes the write, so the response never
    // grows past it: with a limit of 1000 and 900 bytes held, a chunk of 200 ends the transfer and
    // none of it is stored.
    const int64_t limit = self->memoryLimit;
    if (limit > 0 && static_cast<uint64_t>(self->memoryResponse->GetLength()) + total > static_cast<uint64_t>(limit)) {
        // Ending the transfer with the caller's message, passed on by Perform.
        if (!self->keptException)
            self->keptException = std::make_exception_ptr(YException(self->memoryLimitMessage, HttpErrorCode));
        return 0;
    }
    try {
        self->memoryResponse->Write(data, static_cast<int64_t>(total));
    } catch (...) {
        // libcurl ends the transfer with its write error.
        return 0;
    }
    return total;
}

bool YHttpClient::VerifyBlock(uint64_t index, const uint8_t* bytes, int64_t size)
{
    // A block without a digest fails, so a server cannot extend the file beyond the blocks that
    // were announced.
    if (index >= static_cast<uint64_t>(BlockDigests.GetCount()))
        return false;
    YMD5Stream md5(0);
    md5.Reset();
    md5.Write(bytes, size);
    md5.Finish();
    return DigestMatches(index, md5);
}

bool YHttpClient::DigestMatches(uint64_t index, YMD5Stream& finished)
{
    uint8_t digest[YMD5Stream::DigestSize];
    finished.GetDigest(digest);
    return DigestMatches(index, digest);
}

// Compares hexadecimal text without regard to case, because the expected digests are kept as
// strings. The index is checked here too, since it is about to be narrowed to int32_t and used on
// the array.
bool YHttpClient::DigestMatches(uint64_t index, const uint8_t digest[16])
{
    if (index >= static_cast<uint64_t>(BlockDigests.GetCount()))
        return false;
    YMemoryStream bytes;
    bytes.Write(digest, YMD5Stream::DigestSize);
    YString hex = YStream::ReadAllHex(bytes, true);
    return hex.EqualsNoCase(BlockDigests[static_cast<int32_t>(index)]);
}

void YHttpClient::WriteBlock(const uint8_t* bytes, int64_t size)
{
    if (Sink) {
        if (Sink == &FileOutput) {
            // Uses WriteAll to get the error code. On failure the exception leaves before
            // VerifiedBytes grows, so a later resume starts behind the last block that was written
            // completely.
            int result = FileOutput.WriteAll(bytes, size);
            if (result != 0)
                throw FileOutput.MakeWriteError(result);
        } else {
            Sink->Write(bytes, size);
        }
    }
    // Only bytes that reached the file are counted.
    VerifiedBytes.fetch_add(static_cast<uint64_t>(size));
}

size_t YHttpClient::OnFileData(char* data, size_t size, size_t count, void* client)
{
    // Returning 0 for a chunk makes curl_easy_perform stop with a write error; Perform then finds
    // the cause in keptException or Md5Mismatch.
    size_t total = size * count;
    auto* self = static_cast<YHttpClient*>(client);
    if (!self)
        return 0;
    try {
        // A block that failed on the helper ends the transfer at once.
        if (self->verifier && self->verifier->failed.load())
            self->SyncVerifier();
        // After the first failure no more data is accepted, so nothing is written behind a bad
        // block.
        if (self->Md5Mismatch || self->keptException)
            return 0;
        if (self->BlockSize == 0) {
            // No blocks: the whole file is verified as one when the transfer is complete.
            self->PendingBlock.Append(data, static_cast<int64_t>(total));
        } else if (!self->AppendToBlocks(reinterpret_cast<const uint8_t*>(data), static_cast<int64_t>(total))) {
            // A failed block is dropped; the file ends with the last good one.
            return 0;
        }
    } catch (const YException&) {
        // A write failure: Perform passes it on once libcurl has returned.
        self->keptException = std::current_exception();
        return 0;
    } catch (...) {
        // No exception is kept here, so Perform reports the transfer by the error code of libcurl.
        return 0;
    }
    return total;
}

void YHttpClient::FlushLastBlock()
{
    // The short last block follows the full ones in the write order, so a full block that
    // failed is reported first and the short one is then neither judged nor written.
    if (verifier)
        verifier->CloseTail();
    // A failure that was kept, such as a write error, takes precedence; RethrowKept returns when
    // there is none, and the mismatch is reported instead.
    if (!SyncVerifier()) {
        RethrowKept();
        ThrowHttp(YString("MD5 mismatch detected, retrying."));
    }
    if (verifier && verifier->tailMismatch) {
        // Cleared before throwing, so that a later transfer does not report the old mismatch.
        verifier->tailMismatch = false;
        ThrowHttp(YString("MD5 mismatch detected after retries."));
    }
    int64_t pending = PendingBlock.Size();
    if (pending <= 0)
        return;
    // Only without blocks (BlockSize 0): the whole file is the one block.
    if (!VerifyBlock(BlockSize > 0 ? VerifiedBytes.load() / BlockSize : 0, PendingBlock.Data(), pending))
        ThrowHttp(YString("MD5 mismatch detected after retries."));
    // Reached only after the digest matched, so data held back in PendingBlock never gets to the
    // file unverified.
    WriteBlock(PendingBlock.Data(), pending);
    PendingBlock.Clear();
}

// libcurl calls this regularly, even while no data moves. A result other than 0 ends the transfer
// with CURLE_ABORTED_BY_CALLBACK, which is how a stop request gets through. The two unnamed values
// are the upload counts.
int YHttpClient::OnProgress(void* context, int64_t expected, int64_t received, int64_t, int64_t)
{
    auto* progress = static_cast<HttpProgressContext*>(context);
    if (!progress || !progress->Client)
        return 0;
    YHttpClient* self = progress->Client;
    try {
        curl_off_t bytesPerSecond = 0;
        if (progress->Handle)
            curl_easy_getinfo(progress->Handle, CURLINFO_SPEED_DOWNLOAD_T, &bytesPerSecond);
        // Bytes per second become MiB per second: 3145728 gives 3.0.
        double speed = static_cast<double>(bytesPerSecond) / 1048576.0;
        return self->ReportProgress(speed, expected, received);
    } catch (...) {
        // No exception may cross libcurl: keep it for Perform and abort the transfer.
        self->keptException = std::current_exception();
        // Perform raises the kept exception before it looks at the abort code, so this is not
        // mistaken for a stop request.
        return 1;
    }
}

// Expects speed in MiB per second. With 11010048 bytes expected and none verified, 10.5 MiB are
// missing, cut to 10; at speed 4 that is 2.5 seconds, which nearbyint in its default mode rounds
// to the even 2.
int32_t YHttpClient::RemainingSeconds(double expectedBytes, uint64_t verifiedBytes, double speed)
{
    double missing = (expectedBytes - static_cast<double>(verifiedBytes)) / 1048576.0;
    // The whole number of MiB still missing, truncated to 32 bits.
    int32_t missingMiB = 0;
    if (missing >= 1 && missing < 2147483648.0)
        missingMiB = static_cast<int32_t>(missing);
    double seconds = std::nearbyint(static_cast<double>(missingMiB) / speed);
    // Written as a negated range test so that it also catches NaN, which 0 divided by a speed of 0
    // gives, as well as infinity. Both become 0 and never reach the cast, which would be undefined
    // for them.
    if (!(seconds >= -2147483648.0 && seconds <= 2147483647.0))
        return 0;
    return static_cast<int32_t>(seconds);
}

YString YHttpClient::BuildStatusText(bool isPackage, const YString& itemName, double speed, uint64_t verifiedBytes,
                                     int32_t remainingSeconds)
{
    YFormatter text(YString("Downloading {0} {1} ... {2.2} MB/s, downloaded {3.1} MB, remaining {4}"));
    // The arguments fill the places 0 to 4 in this order. The amount is in whole MiB because of
    // the integer division: 3670016 bytes, or 3.5 MiB, count as 3.
    text.Arg(isPackage ? YString("package") : YString("addon"))
        .Arg(itemName)
        .Arg(speed)
        .Arg(static_cast<uint64_t>(verifiedBytes / OneMiB))
        .Arg(FormatDuration(remainingSeconds));
    return text.Result();
}

int YHttpClient::ReportProgress(double speed, int64_t expected, int64_t received)
{
    // libcurl passes 0 as long as the size is unknown. The lower bound keeps that from becoming a
    // division by zero, and very small sizes stay at 0 as well.
    double fraction = expected >= 1025 ? static_cast<double>(received) / static_cast<double>(expected) : 0.0;
    // Progress controls take precedence and are updated on each call; they have no way to stop the
    // transfer. The rest of the method serves a ProgressState.
    if (ProgressControls* target = ProgressContext.Target) {
        if (target->HasWindow())
            target->SetStageValue(fraction, 0, false);
        if (target->HasBar())
            target->SetBarValue(fraction, false);
        return 0;
    }
    ProgressState* state = ProgressContext.State;
    if (!state)
        return 0;
    // Held until the method returns, so a reader that takes the same lock sees counters, value and
    // text that belong together.
    ScopedLock hold(state->ProgressLock);
    if (state->AbortRequested) {
        // The request is used up here, otherwise it would stop the next transfer too.
        state->AbortRequested = false;
        return 1;
    }
    state->TransferredBytes = received;
    uint64_t got = received > 0 ? static_cast<uint64_t>(received) : 0;
    // Value, text and log line change only after another full MiB: if 5242880 was reported last,
    // the next update comes at 6291456 or later. TransferredBytes above follows each call.
    if (got >= state->LastReportedBytes + OneMiB) {
        state->LastReportedBytes = got;
        // After a resume, received starts again at 0, so the earlier part is added. With 30 MiB
        // resumed, 20 MiB received and 100 MiB expected, the fraction is 0.5.
        if (state->ResumedBytes > 0 && state->ExpectedBytes > 0)
            fraction = (state->ResumedBytes + static_cast<double>(received)) / state->ExpectedBytes;
        // RemainingSeconds divides by the speed. While it is 0, the last value and text stay, and
        // the next attempt comes after another MiB.
        if (speed > 0) {
            uint64_t verified = VerifiedBytes.load();
            int32_t remaining = RemainingSeconds(state->ExpectedBytes, verified, speed);
            if (state->IsPackage) {
                float share = expected > 0
                                  ? static_cast<float>(static_cast<double>(received) / static_cast<double>(expected))
                                  : 0.0f;
                // A package fills only its slice of the whole bar: with a slice from 0.2 to 0.6
                // and half of the data received, the value is 0.4.
                float value = state->SliceStart + (state->SliceEnd - state->SliceStart) * share;
                // Sorted, so that clamping also works for a slice whose end lies before its start.
                float low = state->SliceStart < state->SliceEnd ? state->SliceStart : state->SliceEnd;
                float high = state->SliceStart < state->SliceEnd ? state->SliceEnd : state->SliceStart;
                // The negated comparison is true for NaN as well, which then becomes the lower
                // bound.
                if (!(value >= low))
                    value = low;
                if (value > high)
                    value = high;
                state->ProgressValue = value;
            } else {
                // NaN and negative fractions become 0, and anything above 1 becomes 1.
                state->ProgressValue = !(fraction >= 0) ? 0.0 : (fraction > 1 ? 1.0 : fraction);
            }
            state->StatusText = BuildStatusText(state->IsPackage, state->ItemName, speed, verified, remaining);
            LogLine(state->StatusText);
        }
    }
    return 0;
}

void YHttpClient::LogLine(const YString& text)
{
    if (!Log || !Log->IsOpen())
        return;
    try {
        YDateTime now;
        now.SetNow();
        Log->WriteTextLine(now.ToText() + YString(" ") + text, true);
        Log->Flush();
    } catch (const YException& e) {
        // Tries once more to leave the reason in the log. If that fails too, it is dropped,
        // because a log that cannot be written must not end a download.
        try {
            Log->Flush();
            Log->WriteTextLine(YString("Exception in WriteToLog! ") + e.message, true);
            Log->Flush();
        } catch (...) {
            // The log is unusable; the transfer goes on.
        }
    }
}
