#include "testsupport/HttpsTestServer.h"

#include "testsupport/PatternGenerator.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

#include <httplib.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

constexpr size_t kChunkSize = 1 << 20;                   // bytes per write at full speed
constexpr auto kTrickleLimit = std::chrono::minutes(2);  // a trickle never runs longer

// Folds the ASCII letters alone, which is what HTTP field names need; other bytes must be equal
// and the locale plays no part.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Fields that the server library adds to every request itself; a client never sent them.
bool IsServerAddedField(const std::string& name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// A file read with pread, one descriptor per response.
class FileReader {
public:
    // A failed open does not throw: it leaves fd_ negative, which IsOpen reports.
    explicit FileReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileReader()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Reads exactly n bytes at offset; false on an error or a short file.
    bool Read(char* out, size_t n, uint64_t offset) const
    {
        while (n > 0) {
            // pread may return fewer bytes than asked, so the loop goes on behind what it got; 0
            // means that the file ended before n bytes were read.
            ssize_t got = pread(fd_, out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            out += got;
            n -= static_cast<size_t>(got);
            offset += static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

// A span of body bytes, counted from 0: bytes=2-5 becomes Start 2 and Length 4.
struct Range {
    uint64_t Start = 0;
    uint64_t Length = 0;
};

// None leads to a 200 with the whole body, Partial to a 206 with the Range filled in, and
// Unsatisfiable to a 416.
enum class RangeResult { None, Partial, Unsatisfiable };

// Takes decimal digits alone, without sign or spaces. The limit of 19 digits rules out an
// overflow, since 9999999999999999999 is still below 2^64 (about 1.8 * 10^19). After false, value
// may hold the digits read so far.
bool ParseNumber(std::string_view text, uint64_t& value)
{
    if (text.empty() || text.size() > 19) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// One "bytes=a-b", "bytes=a-" or "bytes=-n". Anything else (several ranges, other units,
// malformed text) is ignored, as a server may.
RangeResult ParseRange(const std::string& header, uint64_t size, Range& range)
{
    std::string_view text = header;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.substr(0, 6) != "bytes=") {
        return RangeResult::None;
    }
    text.remove_prefix(6);
    if (text.find(',') != std::string_view::npos) {
        return RangeResult::None;
    }
    size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return RangeResult::None;
    }
    std::string_view first = text.substr(0, dash), last = text.substr(dash + 1);
    uint64_t a = 0, b = 0;
    // The suffix form asks for the last n bytes. For a size of 1000, bytes=-200 gives {800, 200},
    // and bytes=-5000 is cut to the whole body, {0, 1000}.
    if (first.empty()) {
        if (!ParseNumber(last, b)) {
            return RangeResult::None;
        }
        if (b == 0 || size == 0) {
            return RangeResult::Unsatisfiable;
        }
        b = std::min(b, size);
        range = {size - b, b};
        return RangeResult::Partial;
    }
    if (!ParseNumber(first, a)) {
        return RangeResult::None;
    }
    if (last.empty()) {
        // An open end starts as the largest number and is cut to the last byte below: bytes=900-
        // of 1000 bytes gives {900, 100}.
        b = UINT64_MAX;
    } else if (!ParseNumber(last, b) || b < a) {
        return RangeResult::None;
    }
    // Has to come before size - 1 is computed: with a size of 0 every start is refused here, so
    // the subtraction cannot wrap around.
    if (a >= size) {
        return RangeResult::Unsatisfiable;
    }
    b = std::min(b, size - 1);
    range = {a, b - a + 1};
    return RangeResult::Partial;
}

// A path below the root without ".." segments, or empty when the path escapes.
std::string ResolveBelow(const std::string& root, const std::string& decodedPath)
{
    if (decodedPath.empty() || decodedPath.front() != '/') {
        return {};
    }
    size_t start = 1;
    // The <= lets a path that ends in a slash have an empty last segment; start then becomes size
    // + 1 and the loop ends.
    while (start <= decodedPath.size()) {
        size_t end = decodedPath.find('/', start);
        if (end == std::string::npos) {
            end = decodedPath.size();
        }
        // The segment has to be exactly two dots, so names such as "..a" or "a..b" pass.
        if (decodedPath.compare(start, end - start, "..") == 0 && end - start == 2) {
            return {};
        }
        start = end + 1;
    }
    return root + decodedPath;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether a fault does something besides its list of drops.
bool HasEffectBesidesDrops(const Fault& f)
{
    // TakeFault asks this when the list of drops has run empty, to decide whether the stored fault
    // still has work to do. An effect that is missing from this list would be erased along with
    // the last drop. The two byte positions count from 0, as 0 is a real position; for the others
    // 0 means off.
    return f.CloseAfterBytes >= 0 || f.CorruptByteAt >= 0 || f.IgnoreRange || f.Status != 0 ||
           f.TrickleBytesPerSecond > 0 || f.ThrottleBytesPerSecond > 0 || f.StallMilliseconds > 0 ||
           f.RedirectStatus != 0;
}

// The port at this end of fd, or at the remote end with peer, in host byte order. It gives -1 for
// whatever is not an IPv4 socket or has no peer when one is asked for, so CutConnection can try it
// on each descriptor it finds.
int LocalPort(int fd, bool peer)
{
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    int result = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                      : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (result != 0 || address.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(address.sin_port);
}

// Cuts the connection that carries req at once, without an answer: the library sees its
// writes fail and closes the socket itself. A plain request does not tell its socket, so it is
// found among the process's descriptors by its two ports.
void CutConnection(const httplib::Request& req, int listenerPort)
{
    if (req.ssl != nullptr) {
        int fd = SSL_get_fd(req.ssl);
        if (fd >= 0) {
            // shutdown ends the traffic but keeps the descriptor open. Closing it here would free
            // its number for another thread while the library still uses it.
            shutdown(fd, SHUT_RDWR);
        }
        return;
    }
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return;
    }
    int own = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
        char* end = nullptr;
        long fd = strtol(entry->d_name, &end, 10);
        // Leaves out "." and "..", which are not numbers, and the descriptor that opendir itself
        // opened for this listing.
        if (end == entry->d_name || *end != '\0' || fd == own) {
            continue;
        }
        int descriptor = static_cast<int>(fd);
        // The order of the ports picks the server's end of the connection. A client in the same
        // process has a socket with the same two ports the other way round, and the listening
        // socket has no peer at all.
        if (LocalPort(descriptor, false) == listenerPort && LocalPort(descriptor, true) == req.remote_port) {
            shutdown(descriptor, SHUT_RDWR);
            break;
        }
    }
    closedir(folder);
}

// Marks a TLS connection once counted: which certificate it was given.
int ConnectionMarkIndex()
{
    // Each call of SSL_get_ex_new_index reserves another slot, so the static keeps a single one
    // for the process. Its initialisation is thread-safe, which matters when several handshakes
    // arrive first together.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

std::string StatusText(int status)
{
    switch (status) {
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status " + std::to_string(status);
    }
}

}  // namespace

// Like the other makers below, it sets one effect and leaves the rest at their defaults, so a
// caller can add further fields to the result. The bytes count from the start of the response
// body; 0 ends it before its first byte.
Fault Fault::CloseAfter(int64_t bytes)
{
    Fault f;
    f.CloseAfterBytes = bytes;
    return f;
}

// The offset counts in the whole file or reply, not in the requested range. SendBody inverts all
// bits of that byte, so 0x41 arrives as 0xBE.
Fault Fault::Corrupt(int64_t offset)
{
    Fault f;
    f.CorruptByteAt = offset;
    return f;
}

Fault Fault::WholeBodyIgnoringRange()
{
    Fault f;
    f.IgnoreRange = true;
    return f;
}

Fault Fault::Answer(int status)
{
    Fault f;
    f.Status = status;
    return f;
}

Fault Fault::Trickle(int bytesPerSecond)
{
    Fault f;
    // Raised to at least 1, because 0 in this field means that there is no trickle; Throttle and
    // Stall do the same.
    f.TrickleBytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : 1;
    return f;
}

Fault Fault::Throttle(int64_t bytesPerSecond)
{
    Fault f;
    f.ThrottleBytesPerSecond = bytesPerSecond > 0 ? bytesPerSecond : 1;
    return f;
}

Fault Fault::Stall(int milliseconds)
{
    Fault f;
    f.StallMilliseconds = milliseconds > 0 ? milliseconds : 1;
    return f;
}

Fault Fault::Redirect(int status, std::string location)
{
    Fault f;
    f.RedirectStatus = status;
    f.RedirectLocation = std::move(location);
    return f;
}

// Gives the first field of that name. An empty result stands for a missing field as well as an
// empty one; HasHeader tells them apart.
std::string RecordedRequest::Header(std::string_view name) const
{
    for (const auto& [field, value] : Headers) {
        if (EqualsNoCase(field, name)) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const
{
    for (const auto& field : Headers) {
        if (EqualsNoCase(field.first, name)) {
            return true;
        }
    }
    return false;
}

// The handlers and the TLS callback keep its plain address, so it lives on the heap and must stay
// there until both listener threads are joined.
struct HttpsTestServer::State {
    std::unique_ptr<TempFolder> OwnRoot;
    std::string Root;

    std::unique_ptr<httplib::SSLServer> Https;
    std::unique_ptr<httplib::Server> Plain;
    std::thread HttpsThread, PlainThread;
    int HttpsPort = -1, PlainPort = -1;

    // Guards the requests, faults, replies, counters and flags below. It is not recursive:
    // TakeFault, TakeBudget, CountServed, GiveBack, Record, GoAway and PauseUnlessStopping lock it
    // themselves and must be called without it.
    mutable std::mutex Lock;
    mutable std::condition_variable Changed;  // a request was recorded, or the server stops
    std::vector<RecordedRequest> HttpsRequests, PlainRequests;
    // Faults and Replies are keyed by the path as it stands in the request line, still
    // percent-encoded and without the query.
    std::map<std::string, Fault, std::less<>> Faults;
    std::map<std::string, std::string, std::less<>> Replies;
    bool Stopping = false;

    // Body bytes written, by path.
    std::map<std::string, int64_t, std::less<>> Served;
    // Going away: budget (-1: not armed), the suffix it applies to, bytes taken from it.
    int64_t GoAwayBudget = -1;
    // An empty suffix matches every path.
    std::string GoAwaySuffix;
    int64_t GoAwayTaken = 0;
    bool GoneAway = false;
    std::once_flag ListenersStopped;

    // TLS connections counted so far, and the first one that gets the other CA (0: none).
    int TlsConnections = 0;
    int OtherCaFrom = 0;
    std::string OtherCertPath, OtherKeyPath;

    static int ChooseCertificate(SSL* ssl, void* self);
    void StopListeners()
    {
        // GoAway on a server thread and the destructor can both arrive here. One of them makes the
        // stops, and the other waits until they are done.
        std::call_once(ListenersStopped, [this] {
            Https->stop();
            Plain->stop();
        });
    }
    // Marks the server gone (once) and stops both listeners; safe on a server thread.
    void GoAway();
    // Takes up to chunk bytes of path's body from the going-away budget: false when nothing may
    // be sent (the server is gone or goes now); last: the budget is used up by this chunk.
    bool TakeBudget(const std::string& path, size_t& chunk, bool& last);
    // Counts bytes of path's body as served, before they are written, so that a client that
    // has them finds them counted.
    void CountServed(const std::string& path, size_t bytes);
    // Bytes taken from the budget (and counted, if so) that could not be sent.
    void GiveBack(const std::string& path, size_t bytes, bool counted);

    void Install(httplib::Server& server, bool tls, bool keepAlive);
    void Record(const httplib::Request& req, bool tls);
    void Handle(const httplib::Request& req, httplib::Response& res, bool tls);
    std::optional<Fault> TakeFault(const std::string& path);
    void SendBody(httplib::Response& res, const Fault& fault, const std::string& path, std::shared_ptr<FileReader> file,
                  std::shared_ptr<const std::string> text, uint64_t start, uint64_t length);
    // Waits for the given time unless the server stops or goes away first; false when it does.
    bool PauseUnlessStopping(std::chrono::microseconds pause)
    {
        std::unique_lock<std::mutex> lock(Lock);
        // wait_for returns the value of the condition, which is true when the server stops or goes
        // away, hence the negation. Both flags are set under Lock before the notification, so a
        // wake-up cannot be missed.
        return !Changed.wait_for(lock, pause, [this] { return Stopping || GoneAway; });
    }
};

// Gives one request its own copy of the fault and uses up the stored one under the same lock, so
// that two requests at once cannot take the same drop. With the drops {100, 0} and nothing else
// set, the first request is cut after 100 bytes, the second before its first byte, and the fault
// is then erased.
std::optional<Fault> HttpsTestServer::State::TakeFault(const std::string& path)
{
    std::lock_guard<std::mutex> lock(Lock);
    auto it = Faults.find(path);
    if (it == Faults.end()) {
        return std::nullopt;
    }
    Fault& stored = it->second;
    // A skipped request uses up neither a drop nor one of the Times.
    if (stored.SkipRequests > 0) {
        --stored.SkipRequests;
        return std::nullopt;
    }
    Fault fault = stored;
    fault.DropAfterBodyBytes.clear();
    bool dropsUsedUp = false;
    if (!stored.DropAfterBodyBytes.empty()) {
        // A drop reaches SendBody as an ordinary CloseAfterBytes. It replaces the stored value in
        // this copy alone, so a CloseAfterBytes set beside the list applies again once the list is
        // empty.
        fault.CloseAfterBytes = stored.DropAfterBodyBytes.front();
        stored.DropAfterBodyBytes.erase(stored.DropAfterBodyBytes.begin());
        dropsUsedUp = stored.DropAfterBodyBytes.empty() && !HasEffectBesidesDrops(stored);
    }
    // A positive Times counts down and erases the fault at 0; a negative one is left alone and
    // lasts until the fault is cleared. The reference stored is dead after the erase, which is why
    // the copy is returned.
    if ((stored.Times > 0 && --stored.Times == 0) || dropsUsedUp) {
        Faults.erase(it);
    }
    return fault;
}

// OpenSSL calls this during the handshake, before it sends a certificate: 1 lets the handshake go
// on, 0 makes it fail. The mark kept on the connection makes a repeated call for it neither count
// it again nor change the choice.
int HttpsTestServer::State::ChooseCertificate(SSL* ssl, void* self)
{
    State& s = *static_cast<State*>(self);
    // 1: the listener's own certificate, 2: the other CA's.
    uintptr_t mark = reinterpret_cast<uintptr_t>(SSL_get_ex_data(ssl, ConnectionMarkIndex()));
    // A connection that has not been marked yet has a null pointer in its slot.
    if (mark == 0) {
        std::lock_guard<std::mutex> lock(s.Lock);
        if (s.GoneAway) {
            return 0;  // the handshake fails: nothing is served any more
        }
        ++s.TlsConnections;
        // With OtherCaFrom at 3, connections 1 and 2 keep the listener's certificate, and the
        // third and later ones get the other CA's.
        mark = s.OtherCaFrom > 0 && s.TlsConnections >= s.OtherCaFrom ? 2 : 1;
        SSL_set_ex_data(ssl, ConnectionMarkIndex(), reinterpret_cast<void*>(mark));
    }
    if (mark == 2) {
        // Changes this connection alone; the context keeps its own certificate for the others. The
        // chain goes first, because OpenSSL checks a private key against the certificate already
        // set and would refuse the new key beside the old certificate.
        if (SSL_use_certificate_chain_file(ssl, s.OtherCertPath.c_str()) != 1 ||
            SSL_use_PrivateKey_file(ssl, s.OtherKeyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
            return 0;
        }
    }
    return 1;
}

void HttpsTestServer::State::GoAway()
{
    {
        // The flag is set before the listeners stop, so that requests and handshakes already under
        // way see it. The lock ends with this block: the server threads need it to finish while
        // the stops run.
        std::lock_guard<std::mutex> lock(Lock);
        GoneAway = true;
    }
    Changed.notify_all();  // ends every trickle at once
    StopListeners();
}

// Reserves the bytes before they are sent, so that several bodies at once cannot spend the same
// part of the budget. With a budget of 1500000 and chunks of 1048576, the first call leaves the
// chunk whole and the second cuts it to 451424 and sets last.
bool HttpsTestServer::State::TakeBudget(const std::string& path, size_t& chunk, bool& last)
{
    last = false;
    bool goNow = false;
    {
        std::lock_guard<std::mutex> lock(Lock);
        if (GoneAway) {
            return false;
        }
        // Without a budget, or for a path it does not cover, the chunk goes out whole and nothing
        // is deducted.
        if (GoAwayBudget < 0 || !EndsWith(path, GoAwaySuffix)) {
            return true;
        }
        int64_t left = GoAwayBudget - GoAwayTaken;
        // Reached with a budget of 0, or by another body after the budget has been spent. The
        // departure is just noted here, since GoAway takes Lock itself and has to run after this
        // block.
        if (left <= 0) {
            goNow = true;
        } else {
            chunk = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk), left));
            GoAwayTaken += static_cast<int64_t>(chunk);
            last = GoAwayTaken >= GoAwayBudget;
        }
    }
    if (goNow) {
        GoAway();
        return false;
    }
    return true;
}

void HttpsTestServer::State::CountServed(const std::string& path, size_t bytes)
{
    std::lock_guard<std::mutex> lock(Lock);
    auto it = Served.find(path);
    if (it == Served.end()) {
        it = Served.emplace(path, 0).first;
    }
    it->second += static_cast<int64_t>(bytes);
}

void HttpsTestServer::State::GiveBack(const std::string& path, size_t bytes, bool counted)
{
    std::lock_guard<std::mutex> lock(Lock);
    auto it = Served.find(path);
    // The entry can be gone when ClearBytesServed ran while the chunk was being written.
    if (counted && it != Served.end()) {
        it->second -= static_cast<int64_t>(bytes);
    }
    if (GoAwayBudget >= 0 && EndsWith(path, GoAwaySuffix)) {
        // Kept at 0 or above, as GoAwayAfterBytes may have started a new count since these bytes
        // were taken.
        GoAwayTaken = std::max<int64_t>(0, GoAwayTaken - static_cast<int64_t>(bytes));
    }
}

// Requests that reach a handler are recorded by it, before they are answered; the logger
// records the others (those the server library refuses itself) after their answer.
static thread_local const httplib::Request* t_recordedRequest = nullptr;

void HttpsTestServer::State::Record(const httplib::Request& req, bool tls)
{
    // The logger runs later on the same thread and compares this address to see that the request
    // is already in the list.
    t_recordedRequest = &req;
    RecordedRequest record;
    record.Method = req.method;
    record.Target = req.target;
    size_t question = record.Target.find('?');
    // Without a question mark, question is npos and the whole target is the path. "/a?x=1" gives
    // the path "/a" and the query "x=1".
    record.Path = record.Target.substr(0, question);
    if (question != std::string::npos) {
        record.Query = record.Target.substr(question + 1);
    }
    for (const auto& field : req.headers) {
        if (!IsServerAddedField(field.first)) {
            record.Headers.push_back(field);
        }
    }
    record.Body = req.body;
    record.Tls = tls;
    {
        std::lock_guard<std::mutex> lock(Lock);
        (tls ? HttpsRequests : PlainRequests).push_back(std::move(record));
    }
    Changed.notify_all();
}

void HttpsTestServer::State::Handle(const httplib::Request& req, httplib::Response& res, bool tls)
{
    // The library would cut the body to the requested range itself after the handler; ranges
    // are answered here instead, so that faults can bypass them. The request object is the
    // library's own modifiable one, handed to handlers as const.
    const_cast<httplib::Request&>(req).ranges.clear();

    // Recorded before a fault or a cut can end the request, so that a test finds it in the list
    // even when it got no answer.
    Record(req, tls);
    {
        std::unique_lock<std::mutex> lock(Lock);
        // A connection accepted before the server went away can still bring a request here.
        if (GoneAway) {
            lock.unlock();
            CutConnection(req, tls ? HttpsPort : PlainPort);
            res.status = 503;  // never reaches the client: the connection is cut
            return;
        }
    }
    // Kept as sent, because faults, replies and byte counts use it as their key; the file lookup
    // below takes the decoded req.path instead.
    std::string path = req.target.substr(0, req.target.find('?'));

    // Without a fault, a default one stands in and the request runs through with no effect. When
    // several effects are set, the stall comes first and lets the rest follow, then a redirect
    // ends the answer, then a status does; what concerns the body is left to SendBody.
    Fault fault = TakeFault(path).value_or(Fault());
    if (fault.StallMilliseconds > 0 && !PauseUnlessStopping(std::chrono::milliseconds(fault.StallMilliseconds))) {
        CutConnection(req, tls ? HttpsPort : PlainPort);
        res.status = 503;  // never reaches the client: the connection is cut
        return;
    }
    if (fault.RedirectStatus != 0) {
        res.status = fault.RedirectStatus;
        res.set_header("Location", fault.RedirectLocation);
        res.set_content("Moved\n", "text/plain");
        return;
    }

    // HEAD takes the same way as GET, so it gets the same status and size; the library leaves out
    // the body.
    bool isGet = req.method == "GET" || req.method == "HEAD";
    std::shared_ptr<FileReader> file;
    std::shared_ptr<const std::string> text;
    uint64_t size = 0;
    if (isGet) {
        std::string full = ResolveBelow(Root, req.path);
        std::error_code error;
        // The form with an error code reports a missing file as false instead of throwing. A
        // folder is not a regular file either, so both end in the 404 below.
        if (!full.empty() && std::filesystem::is_regular_file(full, error)) {
            size = std::filesystem::file_size(full, error);
            file = std::make_shared<FileReader>(full);
            if (error || !file->IsOpen()) {
                file.reset();
            }
        }
    } else {
        std::lock_guard<std::mutex> lock(Lock);
        // The reply is copied into a shared string of its own, so that SetReply can replace the
        // stored one while this body is still being sent. A path without a reply answers "OK".
        auto it = Replies.find(path);
        text = std::make_shared<const std::string>(it != Replies.end() ? it->second : "OK");
        size = text->size();
    }

    // Comes after the lookup because a 416 names the real size, and before the 404 so that a fault
    // can answer for a path that has no file.
    if (fault.Status != 0) {
        res.status = fault.Status;
        // These two statuses carry no body.
        if (fault.Status == 204 || fault.Status == 304) {
            return;
        }
        if (fault.Status == 416 && (file || text)) {
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
        }
        res.set_content(StatusText(fault.Status) + "\n", "text/plain");
        return;
    }
    if (isGet && !file) {
        res.status = 404;
        res.set_content("Not Found\n", "text/plain");
        return;
    }

    Range range{0, size};
    res.status = 200;
    // Ranges count for files alone; a stored reply goes out whole with a 200.
    if (isGet && !fault.IgnoreRange && req.has_header("Range")) {
        switch (ParseRange(req.get_header_value("Range"), size, range)) {
        case RangeResult::None: range = {0, size}; break;
        case RangeResult::Partial:
            res.status = 206;
            // Content-Range names the last byte, not the one after it: {200, 100} of 1000 bytes
            // gives "bytes 200-299/1000".
            res.set_header("Content-Range", "bytes " + std::to_string(range.Start) + "-" +
                                                std::to_string(range.Start + range.Length - 1) + "/" +
                                                std::to_string(size));
            break;
        case RangeResult::Unsatisfiable:
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            res.set_content(StatusText(416) + "\n", "text/plain");
            return;
        }
    }
    SendBody(res, fault, path, std::move(file), std::move(text), range.Start, range.Length);
}

void HttpsTestServer::State::SendBody(httplib::Response& res, const Fault& fault, const std::string& path,
                                      std::shared_ptr<FileReader> file, std::shared_ptr<const std::string> text,
                                      uint64_t start, uint64_t length)
{
    // There is nothing for a provider to send, so an empty body is answered directly and touches
    // neither the budget nor the byte counts.
    if (length == 0) {
        res.set_content("", "application/octet-stream");
        return;
    }
    // The library calls the provider after the handler has returned, so what it needs between
    // calls is kept here and shared with the lambda. The fault is a copy, as the stored one may be
    // erased by then.
    struct Body {
        std::shared_ptr<FileReader> File;
        std::shared_ptr<const std::string> Text;
        uint64_t Start;
        Fault Behaviour;
        std::string Path;
        std::vector<char> Buffer;
        // The zero point for the throttle's schedule and for the limit on a trickle.
        std::chrono::steady_clock::time_point Began = std::chrono::steady_clock::now();
    };
    auto body = std::make_shared<Body>(Body{std::move(file), std::move(text), start, fault, path, {}});
    // The library calls this for one chunk after another, with offset as the number of body bytes
    // already sent. A false makes it give up the connection, which the client sees as a body
    // shorter than its Content-Length.
    res.set_content_provider(
        static_cast<size_t>(length), "application/octet-stream",
        [this, body](size_t offset, size_t remaining, httplib::DataSink& sink) -> bool {
            const Fault& f = body->Behaviour;
            size_t chunk = std::min(remaining, kChunkSize);
            if (f.CloseAfterBytes >= 0) {
                uint64_t limit = static_cast<uint64_t>(f.CloseAfterBytes);
                if (offset >= limit) {
                    return false;  // the library closes the connection
                }
                // With CloseAfterBytes at 1500000, the calls send 1048576 and 451424 bytes and the
                // third one returns false. A body shorter than the limit arrives complete.
                chunk = static_cast<size_t>(std::min<uint64_t>(chunk, limit - offset));
            }
            if (f.TrickleBytesPerSecond > 0) {
                // One byte per call, each after its pause: 4 bytes a second give pauses of 250000
                // microseconds. is_writable notices a client that has left, so that the worker
                // does not go on for it.
                chunk = 1;
                if (std::chrono::steady_clock::now() - body->Began > kTrickleLimit || !sink.is_writable() ||
                    !PauseUnlessStopping(std::chrono::microseconds(1000000 / f.TrickleBytesPerSecond))) {
                    return false;
                }
            }
            if (f.ThrottleBytesPerSecond > 0) {
                const int64_t rate = f.ThrottleBytesPerSecond;
                // A chunk is a tenth of a second's worth, at least 1 byte and at most kChunkSize:
                // a rate of 50000 gives chunks of 5000 bytes, the one at offset 5000 being due
                // after 0.1 seconds.
                chunk = std::min(
                    chunk, static_cast<size_t>(std::clamp<int64_t>(rate / 10, 1, static_cast<int64_t>(kChunkSize))));
                // The bytes sent so far are due offset / rate seconds after the start.
                const auto due = body->Began + std::chrono::microseconds(static_cast<int64_t>(
                                                   static_cast<double>(offset) * 1e6 / static_cast<double>(rate)));
                // The pause is measured against that schedule, so time spent in slow writes is
                // made up for: a chunk that is already due goes out at once.
                const auto now = std::chrono::steady_clock::now();
                if (due > now &&
                    !PauseUnlessStopping(std::chrono::duration_cast<std::chrono::microseconds>(due - now))) {
                    return false;
                }
            }
            bool last = false;  // the going-away budget ends with this chunk
            // Follows the limits above, so that the budget is charged with the size they have
            // left. It may cut the chunk once more, so the buffer is sized after it.
            if (!TakeBudget(body->Path, chunk, last)) {
                return false;
            }
            // Grows to the largest chunk so far and is used again by the later calls.
            if (body->Buffer.size() < chunk) {
                body->Buffer.resize(chunk);
            }
            char* data = body->Buffer.data();
            uint64_t at = body->Start + offset;  // offset into the whole file or reply
            if (body->File) {
                if (!body->File->Read(data, chunk, at)) {
                    // The chunk has not been counted as served yet, so just the budget gets it
                    // back.
                    GiveBack(body->Path, chunk, false);
                    return false;
                }
            } else {
                std::copy_n(body->Text->data() + at, chunk, data);
            }
            if (f.CorruptByteAt >= 0) {
                uint64_t k = static_cast<uint64_t>(f.CorruptByteAt);
                // Both positions count in the whole file: with at as 1048576 and k as 1048580,
                // data[4] is changed. A range that does not contain the byte stays intact.
                if (k >= at && k < at + chunk) {
                    data[k - at] = static_cast<char>(data[k - at] ^ 0xFF);
                }
            }
            if (last) {
                // Gone before the last bytes reach the client: one that has them finds every
                // listener closed.
                GoAway();
            }
            CountServed(body->Path, chunk);
            // CountServed has already run for this chunk, so a failed write takes it off both the
            // count and the budget.
            if (!sink.write(data, chunk)) {
                GiveBack(body->Path, chunk, true);
                return false;
            }
            // After the budget's last chunk the provider reports failure, so the connection ends
            // there.
            return !last;
        });
}

void HttpsTestServer::State::Install(httplib::Server& server, bool tls, bool keepAlive)
{
    // An exception becomes a 500 with its text as the body, so the client's side of a test shows
    // the cause.
    auto handler = [this, tls](const httplib::Request& req, httplib::Response& res) {
        try {
            Handle(req, res, tls);
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(std::string("test server: ") + e.what() + "\n", "text/plain");
        }
    };
    // Posts read their body themselves: the library refuses form bodies above 8 KiB when it
    // reads them, and clients post far larger forms.
    auto post = [this, tls](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        try {
            auto& request = const_cast<httplib::Request&>(req);
            // Gathers the whole body before Handle runs, as Handle records it and picks the reply;
            // true asks the reader for the next piece.
            reader([&request](const char* data, size_t length) {
                request.body.append(data, length);
                return true;
            });
            Handle(req, res, tls);
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(std::string("test server: ") + e.what() + "\n", "text/plain");
        }
    };
    // One pattern takes every path, because Handle does the lookup itself. The library also sends
    // HEAD requests to the Get handler.
    const std::string any = ".*";
    server.Get(any, handler);
    server.Post(any, post);
    server.Put(any, handler);
    server.Patch(any, handler);
    server.Delete(any, handler);
    server.Options(any, handler);
    server.set_logger([this, tls](const httplib::Request& req, const httplib::Response&) {
        if (t_recordedRequest != &req) {
            try {
                Record(req, tls);
            } catch (const std::exception&) {
                // Out of memory while recording: nothing sensible to do on a server thread.
            }
        }
        // Cleared because a later request on this thread can lie at the same address and would
        // then pass for recorded.
        t_recordedRequest = nullptr;
    });
    // One request per connection unless asked: an idle kept-alive connection would hold a
    // worker, and so the stop, for the keep-alive time-out.
    server.set_keep_alive_max_count(keepAlive ? 1000 : 1);
    // In seconds. With keep-alive, an idle connection gives its worker back after one second,
    // which keeps the wait in the destructor short.
    server.set_keep_alive_timeout(keepAlive ? 1 : 5);
    // A closing response is flushed by its close; a kept one would wait for the client's
    // delayed acknowledgement of the headers (40 ms) before its body left.
    server.set_tcp_nodelay(keepAlive);
    // Also seconds: a client that falls silent cannot hold a worker for good.
    server.set_read_timeout(5);
    server.set_write_timeout(5);
    // Request bodies up to 64 MiB: the clients' own size limits are what tests check.
    server.set_payload_max_length(size_t(64) << 20);
}

namespace {

// Binds to a free port of 127.0.0.1, starts the accept loop on a thread and waits until it
// runs (the library's stop does nothing before that).
int Start(httplib::Server& server, std::thread& thread)
{
    int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        throw std::runtime_error("test server: cannot bind to 127.0.0.1");
    }
    // Shared, because the thread sets it when its loop ends, which is normally long after this
    // function has returned.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    thread = std::thread([&server, ended] {
        server.listen_after_bind();
        *ended = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A loop that ends early sets the flag, so its failure shows at once and not after the 30
    // seconds.
    while (!server.is_running()) {
        if (*ended || std::chrono::steady_clock::now() > deadline) {
            server.stop();
            // Joined before the throw, since destroying a std::thread that is still joinable ends
            // the process.
            thread.join();
            throw std::runtime_error("test server: listener did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return port;
}

}  // namespace

HttpsTestServer::HttpsTestServer() : HttpsTestServer(Options()) {}

HttpsTestServer::HttpsTestServer(const Options& options) : state_(std::make_unique<State>())
{
    // Writing to a connection that the client has closed raises SIGPIPE, which ends a process by
    // default. Ignored, it leaves a failed write that the server can handle. The setting holds for
    // the whole process.
    signal(SIGPIPE, SIG_IGN);
    State& s = *state_;
    if (options.Root.empty()) {
        s.OwnRoot = std::make_unique<TempFolder>("quarrio-www-");
        s.Root = s.OwnRoot->Path();
    } else {
        s.Root = options.Root;
        // ResolveBelow appends a path that begins with a slash, so "/srv/www//" is stored as
        // "/srv/www". A lone "/" stays.
        while (s.Root.size() > 1 && s.Root.back() == '/') {
            s.Root.pop_back();
        }
    }

    // A certificate given by the caller goes before the one chosen by identity.
    const CertificateFiles* certificate = options.CustomCertificate;
    if (certificate == nullptr) {
        const TestCa& ca = TestCa::Shared();
        switch (options.Certificate) {
        case Identity::Trusted: certificate = &ca.Server(); break;
        case Identity::OtherCa: certificate = &ca.OtherCaServer(); break;
        case Identity::OtherHost: certificate = &ca.OtherHostServer(); break;
        }
    }
    s.Https = std::make_unique<httplib::SSLServer>(certificate->CertPath.c_str(), certificate->KeyPath.c_str());
    if (!s.Https->is_valid()) {
        throw std::runtime_error("test server: certificate or key not usable");
    }
    // Every connection gets a full handshake and chooses its certificate (the other CA's from
    // a chosen connection on); a resumed session would skip the certificate.
    const CertificateFiles& other = TestCa::Shared().OtherCaServer();
    s.OtherCertPath = other.CertPath;
    s.OtherKeyPath = other.KeyPath;
    SSL_CTX* context = s.Https->ssl_context();
    // The cache mode stops resumption by session id, the option stops stateless tickets, and the
    // count of 0 keeps TLS 1.3 from sending tickets at all.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    SSL_CTX_set_num_tickets(context, 0);
    SSL_CTX_set_cert_cb(context, &State::ChooseCertificate, &s);
    s.Plain = std::make_unique<httplib::Server>();
    // The handlers are installed before the listeners start, so that the first connection already
    // finds them.
    s.Install(*s.Https, true, options.KeepAlive);
    s.Install(*s.Plain, false, options.KeepAlive);

    s.HttpsPort = Start(*s.Https, s.HttpsThread);
    try {
        s.PlainPort = Start(*s.Plain, s.PlainThread);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the HTTPS listener, which is
        // already running, has to be stopped and joined here before its thread object goes.
        s.Https->stop();
        s.HttpsThread.join();
        throw;
    }
}

HttpsTestServer::~HttpsTestServer()
{
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        // Set before the listeners stop: a worker in a stall, a trickle or a throttle pause wakes
        // and gives up, and the joins below do not have to wait for its time to pass. After the
        // joins no server thread uses State any more.
        s.Stopping = true;
    }
    s.Changed.notify_all();  // ends every trickle at once
    s.StopListeners();
    s.HttpsThread.join();
    s.PlainThread.join();
}

int HttpsTestServer::Port() const
{
    return state_->HttpsPort;
}

std::string HttpsTestServer::HostPort() const
{
    return "127.0.0.1:" + std::to_string(state_->HttpsPort);
}

std::string HttpsTestServer::Url(std::string_view path) const
{
    return "https://" + HostPort() + std::string(path);
}

// The same listener under a name: a client that verifies the certificate checks it against
// localhost and not against the address.
std::string HttpsTestServer::LocalhostUrl(std::string_view path) const
{
    return "https://localhost:" + std::to_string(state_->HttpsPort) + std::string(path);
}

int HttpsTestServer::PlainPort() const
{
    return state_->PlainPort;
}

std::string HttpsTestServer::PlainHostPort() const
{
    return "127.0.0.1:" + std::to_string(state_->PlainPort);
}

std::string HttpsTestServer::PlainUrl(std::string_view path) const
{
    return "http://" + PlainHostPort() + std::string(path);
}

const std::string& HttpsTestServer::Root() const
{
    return state_->Root;
}

namespace {

std::filesystem::path FileFor(const std::string& root, std::string_view path)
{
    // Leading slashes have to go, because joining a root with an absolute path would drop the root
    // and give the absolute path alone.
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    if (path.empty()) {
        throw std::runtime_error("test server: empty file path");
    }
    std::filesystem::path full = std::filesystem::path(root) / std::string(path);
    std::filesystem::create_directories(full.parent_path());
    return full;
}

}  // namespace

std::string HttpsTestServer::AddFile(std::string_view path, std::string_view bytes)
{
    std::filesystem::path full = FileFor(state_->Root, path);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that an error in the final flush is noticed too.
    out.close();
    if (!out) {
        throw std::runtime_error("test server: cannot write " + full.string());
    }
    return full.string();
}

// Writes in pieces of kChunkSize, all from one generator, so that a large file needs no more
// memory than a small one. A size of 0 leaves an empty file.
std::string HttpsTestServer::AddPatternFile(std::string_view path, uint64_t size, uint32_t seed)
{
    std::filesystem::path full = FileFor(state_->Root, path);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    PatternGenerator generator(seed);
    std::vector<char> buffer(kChunkSize);
    // A failed write ends the loop, and the check after the close reports it.
    for (uint64_t left = size; left > 0 && out;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
        generator.Fill(buffer.data(), n);
        out.write(buffer.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out.close();
    if (!out) {
        throw std::runtime_error("test server: cannot write " + full.string());
    }
    return full.string();
}

// Sets the body for methods other than GET and HEAD, which look for files. The path has to equal
// the one in the request line, without its query.
void HttpsTestServer::SetReply(std::string_view path, std::string body)
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    state_->Replies[std::string(path)] = std::move(body);
}

void HttpsTestServer::SetFault(std::string_view path, Fault fault)
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    // A fault that is to happen 0 times removes the one stored; any other replaces it, together
    // with what was left of its skips, drops and times.
    if (fault.Times == 0) {
        state_->Faults.erase(std::string(path));
        return;
    }
    state_->Faults[std::string(path)] = std::move(fault);
}

void HttpsTestServer::ClearFault(std::string_view path)
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    state_->Faults.erase(std::string(path));
}

void HttpsTestServer::ClearFaults()
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    state_->Faults.clear();
}

// Returns a copy made under the lock, as the server threads may add requests at any moment.
std::vector<RecordedRequest> HttpsTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    return state_->HttpsRequests;
}

std::vector<RecordedRequest> HttpsTestServer::PlainRequests() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    return state_->PlainRequests;
}

// The requests over TLS come first, then the plain ones, each group in the order it was recorded;
// the result does not show the order between the two.
std::vector<RecordedRequest> HttpsTestServer::RequestsFor(std::string_view path) const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    std::vector<RecordedRequest> found;
    for (const auto* list : {&state_->HttpsRequests, &state_->PlainRequests}) {
        for (const RecordedRequest& r : *list) {
            if (r.Path == path) {
                found.push_back(r);
            }
        }
    }
    return found;
}

void HttpsTestServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    state_->HttpsRequests.clear();
    state_->PlainRequests.clear();
}

// Counts both lists together, from the last ClearRequests on, and returns false when the time runs
// out first. Requests with a handler are recorded before their answer, so true does not mean that
// the answers are finished.
bool HttpsTestServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(state_->Lock);
    return state_->Changed.wait_for(
        lock, timeout, [&] { return state_->HttpsRequests.size() + state_->PlainRequests.size() >= count; });
}

void HttpsTestServer::PresentOtherCaFromConnection(int k)
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    // k counts from the next connection: after 5 connections, 1 stores 6 and so means the very
    // next one. A k of 0 or less turns the switch off. A connection that has its certificate keeps
    // it.
    state_->OtherCaFrom = k > 0 ? state_->TlsConnections + k : 0;
}

// Counts the TLS connections that got as far as the choice of a certificate; plain ones are not
// included.
int HttpsTestServer::AcceptedConnections() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    return state_->TlsConnections;
}

// Starts a new count: a negative n disarms it, and 0 makes the server go at the first body chunk
// of a matching path. A server that has already gone away stays gone.
void HttpsTestServer::GoAwayAfterBytes(int64_t n, std::string pathSuffix)
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    state_->GoAwayBudget = n < 0 ? -1 : n;
    state_->GoAwaySuffix = std::move(pathSuffix);
    state_->GoAwayTaken = 0;
}

bool HttpsTestServer::HasGoneAway() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    return state_->GoneAway;
}

// Adds up the file and reply bytes of all answers for the path, ranges included. Error texts and
// redirects do not go through SendBody and are not counted.
int64_t HttpsTestServer::BytesServed(std::string_view path) const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    auto it = state_->Served.find(path);
    return it == state_->Served.end() ? 0 : it->second;
}

std::map<std::string, int64_t> HttpsTestServer::BytesServedPerPath() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    // Copied entry by entry, since the stored map has another comparator and is therefore of
    // another type.
    return {state_->Served.begin(), state_->Served.end()};
}

void HttpsTestServer::ClearBytesServed()
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    state_->Served.clear();
}

std::string HttpsTestServer::UnresolvableHost()
{
    // The ending .invalid is reserved for names that do not exist, so a lookup fails.
    return "quarrio-test-host.invalid";
}

int HttpsTestServer::ClosedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("test server: socket failed");
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back. The socket never
    // listens and is closed again, so a connection to the port is refused as long as nobody else
    // takes it.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    if (port <= 0) {
        throw std::runtime_error("test server: cannot find a free port");
    }
    return port;
}

}  // namespace testsupport
