#pragma once
// An in-process HTTPS test server on 127.0.0.1 with a plain-HTTP listener beside it, per-path
// faults and a record of every request.
//
// Usage:
//
//     testsupport::HttpsTestServer server;                  // certificate of TestCa::Shared()
//     setenv("QUARRIO_CA_FILE", testsupport::TestCa::Shared().CaFile().c_str(), 1);
//     server.AddFile("/pkg/a.bin", payload);                 // served from server.Root()
//     std::string url = server.Url("/pkg/a.bin");           // "https://127.0.0.1:PORT/pkg/a.bin"
//     server.SetFault("/pkg/a.bin", testsupport::Fault::Corrupt(1048576 + 5));
//     ... run the client ...
//     std::vector<testsupport::RecordedRequest> seen = server.Requests();
//     EXPECT_EQ(seen.at(0).Header("Range"), "bytes=1048576-");
//
//     testsupport::HttpsTestServer second;                  // a second instance
//     server.SetFault("/r", testsupport::Fault::Redirect(302, second.Url("/b")));
//     server.SetFault("/h", testsupport::Fault::Redirect(301, server.PlainUrl("/b")));
//     testsupport::Fault once = testsupport::Fault::CloseAfter(1572864);
//     once.Times = 1;                                       // only the first request
//     server.SetFault("/pkg/a.bin", once);
//
//     testsupport::HttpsTestServer::Options options;
//     options.Certificate = testsupport::HttpsTestServer::Identity::OtherCa;
//     testsupport::HttpsTestServer untrusted(options);      // a client must refuse it
//
//     testsupport::Fault drops;                 // 1st request cut after 5000 body bytes,
//     drops.DropAfterBodyBytes = {5000, 70000}; // 2nd after 70000, the rest served normally
//     server.SetFault("/pkg/a.pkgm", drops);
//     testsupport::Fault later = testsupport::Fault::Answer(500);
//     later.SkipRequests = 1;                   // 500 from the second request on
//     server.SetFault("/pkg/b.pkgm", later);
//     server.PresentOtherCaFromConnection(3);   // the third TLS connection from now on
//     server.GoAwayAfterBytes(1 << 20, ".pkgm"); // gone after 1 MiB of package bodies
//     int64_t sent = server.BytesServed("/pkg/a.pkgm");
//
// Serving: GET (and HEAD) of a path serves the file Root() + path (the query is ignored) as
// application/octet-stream with Content-Length; a single "Range: bytes=a-b", "bytes=a-" or
// "bytes=-n" gives 206 with Content-Range; a range starting at or past the end gives 416 with
// "Content-Range: bytes */size"; several ranges are ignored (200, whole body). A malformed
// Range ("bytes=9-2") gets 416 from the server library itself. A missing file, a folder, or a
// path with a ".." segment gives 404. POST (PUT, PATCH, DELETE too; bodies up to 64 MiB) records
// the body and answers 200 with the reply set by SetReply, "OK" by default.
// Every response closes its connection (no keep-alive), so clients never hold an idle
// connection that would delay the stop; pass KeepAlive to allow reuse (up to 1000 requests on
// a connection, closed after 1 s idle; its sockets send without waiting to fill a segment, so a
// response on a kept connection is not held back by the client's delayed acknowledgement).
//
// Faults (SetFault) apply to requests whose path (without the query) equals the given path,
// on both listeners: the first SkipRequests matching requests are served normally, then the
// fault applies to the next Times requests (or all). A redirect or a status answers every
// method; the body faults act on whatever body the request gets (file or reply).
//
// TLS sessions are never resumed (no session cache, no tickets): every connection gets a full
// handshake, so a client verifies the certificate each time (PresentOtherCaFromConnection).
//
// Going away (GoAwayAfterBytes): once the package bytes reach the budget, every body being
// sent stops and its connection closes, both listening sockets close (a new connection is
// refused), and a request or TLS handshake still in progress is cut without an answer (a
// request that gets that far is still recorded).
//
// Recording: each request is recorded before it is answered, so when a client call returns,
// its requests are in Requests() (HTTPS listener) or PlainRequests() (plain listener). Only
// requests that the server library refuses itself (malformed Range, bad request line) are
// recorded just after their answer.
//
// Also: a second server with the certificate of the other CA or of another host name
// (Options::Identity), UnresolvableHost() under ".invalid" and ClosedPort().
//
// Stopping: the destructor stops both listeners and joins their threads promptly, also while
// a trickle is running (the trickle ends at once). Traffic is only to 127.0.0.1. SIGPIPE is
// ignored process-wide by the constructor (the server writes to sockets that clients close).
// The server threads never throw; construction failures throw std::runtime_error.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct CertificateFiles;

// How a path misbehaves. Make one with a factory and adjust fields to combine faults, for
// instance Fault f = Fault::Corrupt(5); f.IgnoreRange = true; f.Times = 1;
struct Fault {
    // Close the connection after this many bytes of this response's body (-1: never).
    int64_t CloseAfterBytes = -1;
    // XOR 0xFF into the byte at this offset of the served file (-1: none). The offset is into
    // the whole file, so a range that covers it carries the corrupt byte too.
    int64_t CorruptByteAt = -1;
    // Ignore Range: 200, the whole body, Content-Length and no Content-Range.
    bool IgnoreRange = false;
    // Answer with this status instead of the body (204, 304, 404, 416, 500 ...; 0: no).
    // 204 and 304 carry no body, the others a short text.
    int Status = 0;
    // Send the body at this rate after the headers, one byte at a time (0: full speed).
    // Ends when the body is sent, the client goes away, the server stops, or after 2 minutes.
    int TrickleBytesPerSecond = 0;
    // Send the body at this average rate in whole chunks of a tenth of a second's bytes (at
    // least 1, at most the full-speed chunk): each chunk leaves once the bytes before it are due
    // (0: full speed). Ends like a full-speed body, or when the server stops.
    int64_t ThrottleBytesPerSecond = 0;
    // Wait this long after the request before answering anything, headers included (0: no
    // wait). A server that stops or goes away meanwhile cuts the connection.
    int StallMilliseconds = 0;
    // Redirect (301, 302, 303, 307, 308) to RedirectLocation, an absolute URL such as
    // other.Url("/x") or server.PlainUrl("/x"). 0: no redirect.
    int RedirectStatus = 0;
    std::string RedirectLocation;
    // How many matching requests get the fault; -1: all. The fault is removed after the last.
    int Times = -1;
    // How many matching requests are served normally before the fault applies (they do not
    // count towards Times).
    int SkipRequests = 0;
    // One entry per request that gets the fault, in order: that request's connection closes
    // after this many bytes of its response body (in place of CloseAfterBytes). Requests after
    // the list are served without a drop; once the list is used up, a fault that has nothing
    // else set (CloseAfterBytes, CorruptByteAt, IgnoreRange, Status, TrickleBytesPerSecond,
    // ThrottleBytesPerSecond, StallMilliseconds, RedirectStatus) is removed. Times, when not -1,
    // also bounds the list.
    std::vector<int64_t> DropAfterBodyBytes;

    static Fault CloseAfter(int64_t bytes);
    static Fault Corrupt(int64_t offset);
    static Fault WholeBodyIgnoringRange();
    static Fault Answer(int status);
    static Fault Trickle(int bytesPerSecond = 10);
    static Fault Throttle(int64_t bytesPerSecond);
    static Fault Stall(int milliseconds);
    static Fault Redirect(int status, std::string location);
};

struct RecordedRequest {
    std::string Method;  // "GET", "POST" ...
    std::string Target;  // path with query, as sent ("/a/b?x=1&y=%20")
    std::string Path;    // Target without the query, not decoded
    std::string Query;   // text after "?", empty without
    // Header fields as received (sorted by name without regard to case; equal names in
    // arrival order).
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool Tls = true;  // false: received by the plain listener

    // Value of the first field of that name (without regard to case); empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

class HttpsTestServer {
public:
    // Which certificate the HTTPS listener presents (all from TestCa::Shared()).
    enum class Identity {
        Trusted,    // main CA, 127.0.0.1 and localhost
        OtherCa,    // issued by the unrelated second CA
        OtherHost,  // main CA, but for other.example only
    };

    struct Options {
        Identity Certificate = Identity::Trusted;
        // A certificate of one's own instead (must outlive the server); overrides Certificate.
        const CertificateFiles* CustomCertificate = nullptr;
        // The folder to serve; empty: a fresh temporary folder owned by the server.
        std::string Root;
        bool KeepAlive = false;
    };

    HttpsTestServer();
    explicit HttpsTestServer(const Options& options);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int Port() const;
    std::string HostPort() const;                           // "127.0.0.1:PORT"
    std::string Url(std::string_view path) const;           // "https://127.0.0.1:PORT" + path
    std::string LocalhostUrl(std::string_view path) const;  // "https://localhost:PORT" + path
    int PlainPort() const;
    std::string PlainHostPort() const;                  // "127.0.0.1:PLAINPORT"
    std::string PlainUrl(std::string_view path) const;  // "http://127.0.0.1:PLAINPORT" + path

    const std::string& Root() const;
    // Writes a file to be served at path ("/a/b.bin"; parent folders created) and returns its
    // full file-system path.
    std::string AddFile(std::string_view path, std::string_view bytes);
    // Writes a file of size bytes of PatternBytes (size, seed) without holding it in memory
    // twice; for large benchmark payloads. Returns its full path.
    std::string AddPatternFile(std::string_view path, uint64_t size, uint32_t seed = 1);

    // Body of the 200 answer to a POST (and PUT, PATCH, DELETE) of path.
    void SetReply(std::string_view path, std::string body);

    void SetFault(std::string_view path, Fault fault);
    void ClearFault(std::string_view path);
    void ClearFaults();

    std::vector<RecordedRequest> Requests() const;       // HTTPS listener, in arrival order
    std::vector<RecordedRequest> PlainRequests() const;  // plain listener
    // Requests of both listeners whose Path equals path.
    std::vector<RecordedRequest> RequestsFor(std::string_view path) const;
    void ClearRequests();
    // Waits until the HTTPS and plain listeners together have recorded at least count
    // requests, at most timeout; true when they have. For tests that run the client on
    // another thread.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // From the k-th TLS connection after this call on (1: the next one), the HTTPS listener
    // presents the certificate of the unrelated second CA (Identity::OtherCa); 0 (or less):
    // never again, the server's own certificate for every connection (the default). What is
    // counted is what AcceptedConnections() counts.
    void PresentOtherCaFromConnection(int k);
    // TLS connections of the HTTPS listener since the server started, counted when the
    // client's hello reaches the choice of certificate (once per connection); a TCP connection
    // that never starts a handshake is not counted.
    int AcceptedConnections() const;

    // When the response body bytes served from this call on for paths (without the query)
    // ending in pathSuffix reach n in total, the server goes away: it sends exactly n such
    // bytes, closes every connection, stops listening on both listeners and serves nothing
    // more until destroyed. A later call re-arms the budget (counted afresh); n < 0 disarms it.
    // Once gone, the server stays gone.
    void GoAwayAfterBytes(int64_t n, std::string pathSuffix);
    bool HasGoneAway() const;

    // Response body bytes written to clients (both listeners), by path without the query.
    // Bytes are counted as they are handed to the connection (so a client that has them finds
    // them counted), and taken back when that write fails. Headers and the short texts of
    // status and redirect answers are not counted.
    int64_t BytesServed(std::string_view path) const;
    std::map<std::string, int64_t> BytesServedPerPath() const;
    void ClearBytesServed();

    // A host name that never resolves (RFC 6761 ".invalid").
    static std::string UnresolvableHost();
    // A port of 127.0.0.1 that was free a moment ago and has no listener (bound, then closed).
    static int ClosedPort();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
