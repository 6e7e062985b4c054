/*
 * Drives the in-process server over real loopback connections and checks its answers, faults,
 * request records, byte counts and TLS behaviour. Most tests fetch through Get(), which keeps what
 * arrived even when the transfer failed, so a fault can be judged by the error and by the bytes
 * together. RawConnection speaks TCP or TLS by hand for half-sent requests and offered sessions.
 * The fixture gives a test a fresh server with one 1000-byte file; tests that need options, a stop
 * or a shutdown build their own. Order inside a test matters, because faults, records, connection
 * counts and byte budgets carry over from request to request.
 */
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using testsupport::Fault;
using testsupport::HttpsTestServer;
using testsupport::RecordedRequest;
using testsupport::TestCa;

// A client that trusts only the test CA and checks the host name.
std::unique_ptr<httplib::SSLClient> ClientFor(int port, const std::string& host = "127.0.0.1")
{
    auto client = std::make_unique<httplib::SSLClient>(host, port);
    client->set_ca_cert_path(TestCa::Shared().CaFile().c_str());
    client->enable_server_certificate_verification(true);
    client->set_address_family(AF_INET);
    // Both limits are in seconds. The read limit bounds the wait for more data, not the whole
    // transfer, so a slow body that keeps arriving does not hit it.
    client->set_connection_timeout(10);
    client->set_read_timeout(30);
    return client;
}

// What a GET received before it ended, and how it ended.
struct Fetched {
    // Stays Unknown until Get() stores the outcome, so a value that was never filled in cannot
    // pass for a success.
    httplib::Error Error = httplib::Error::Unknown;
    // Stays 0 when the connection ended before any response headers arrived.
    int Status = 0;
    std::string Body;
    httplib::Headers Headers;
};

// Collects the answer through callbacks, because a transfer that breaks off gives a result without
// a response, and the status, headers and bytes seen until then would be lost. With a close after
// 100 bytes the caller gets an error, status 200 and those 100 bytes.
Fetched Get(httplib::ClientImpl& client, const std::string& target, const httplib::Headers& headers = {})
{
    Fetched fetched;
    auto result = client.Get(
        target.c_str(), headers,
        [&](const httplib::Response& response) {
            // Runs once the headers are in, before the body, so the status survives a body that is
            // cut later.
            fetched.Status = response.status;
            fetched.Headers = response.headers;
            return true;
        },
        [&](const char* data, size_t length) {
            fetched.Body.append(data, length);
            return true;
        });
    fetched.Error = result.error();
    if (result) {  // the response handler is not called for answers without a body
        fetched.Status = result->status;
        fetched.Headers = result->headers;
    }
    return fetched;
}

Fetched Get(httplib::SSLClient& client, const std::string& target, const httplib::Headers& headers = {})
{
    // The cast selects the overload above; without it the call would pick this one again and
    // recurse without end. The object is still an SSLClient, so its virtual functions go on making
    // a TLS connection.
    return Get(static_cast<httplib::ClientImpl&>(client), target, headers);
}

// Returns an empty string for an absent header, so the tests compare with "" to show that a header
// was not sent. Names match without regard to case, as httplib::Headers orders them that way.
std::string HeaderOf(const Fetched& f, const std::string& name)
{
    auto it = f.Headers.find(name);
    return it == f.Headers.end() ? std::string() : it->second;
}

// A connection made by hand, for what a library client cannot do: a request sent in two
// parts, a TLS session offered again.
class RawConnection {
public:
    // maxTls: 0 for a plain TCP connection, else the highest TLS version offered.
    RawConnection(int port, int maxTls, SSL_SESSION* session = nullptr)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // Nothing is thrown on failure: connected_ stays false, and whatever was created so far
        // stays in the members for the destructor. Callers must check Connected() before they
        // send.
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        // ssl_ stays null on this path, and that is what Send() and ReadAll() look at to choose
        // between plain and TLS calls.
        if (maxTls == 0) {
            connected_ = true;
            return;
        }
        context_ = SSL_CTX_new(TLS_client_method());
        // Sets just the upper limit: TLS1_2_VERSION keeps the handshake off TLS 1.3, whose session
        // handling differs, while TLS1_3_VERSION allows it.
        SSL_CTX_set_max_proto_version(context_, maxTls);
        SSL_CTX_load_verify_locations(context_, TestCa::Shared().CaFile().c_str(), nullptr);
        // With peer verification on and no callback, a certificate that fails the check ends the
        // handshake. Connected() therefore also means that the certificate was accepted.
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
        ssl_ = SSL_new(context_);
        // The address check is separate from the chain check; without it, a certificate of the
        // same CA for another host would be accepted.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
        SSL_set_fd(ssl_, fd_);
        // Must come before SSL_connect(), because the session is offered in the client's first
        // message. The server may decline it and do a full handshake, which Resumed() then tells.
        // OpenSSL takes its own reference, so the caller still owns the one passed in.
        if (session != nullptr) {
            SSL_set_session(ssl_, session);
        }
        connected_ = SSL_connect(ssl_) == 1;
    }
    ~RawConnection()
    {
        if (ssl_ != nullptr) {
            if (connected_) {
                SSL_shutdown(ssl_);  // without it, OpenSSL spoils the session for reuse
            }
            SSL_free(ssl_);
        }
        if (context_ != nullptr) {
            SSL_CTX_free(context_);
        }
        // SSL_set_fd() does not hand over the descriptor, so SSL_free() leaves it open. It is
        // closed last, since SSL_shutdown() above still writes to it.
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would free the same OpenSSL objects and close the same descriptor a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Resumed() const { return ssl_ != nullptr && SSL_session_reused(ssl_) == 1; }
    // The session to offer again (the caller frees it); null without TLS.
    SSL_SESSION* Session() const { return ssl_ != nullptr ? SSL_get1_session(ssl_) : nullptr; }

    // True when the whole text went out in one call; a short write counts as a failure and is not
    // continued, which is enough for the short requests sent here. Writing to a connection the
    // server has closed gives false and does not kill the process, because the server's
    // constructor ignores SIGPIPE.
    bool Send(std::string_view bytes)
    {
        if (ssl_ != nullptr) {
            return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
        }
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Everything received until the peer closes (or an error), or until the text holds
    // marker (when not empty).
    std::string ReadAll(std::string_view marker = {})
    {
        std::string received;
        char buffer[4096];
        // Searches the whole text again after each read, so a marker split between two reads is
        // still found. The result may go on past the marker with whatever came in the same read.
        while (marker.empty() || received.find(marker) == std::string::npos) {
            int n = ssl_ != nullptr ? SSL_read(ssl_, buffer, sizeof buffer)
                                    : static_cast<int>(read(fd_, buffer, sizeof buffer));
            // Zero is a close and a negative value an error. Both return what came before, so an
            // empty result means that the peer sent no data at all.
            if (n <= 0) {
                return received;
            }
            received.append(buffer, static_cast<size_t>(n));
        }
        return received;
    }

private:
    // -1 stands for no socket, as 0 is a valid descriptor.
    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    // For plain TCP, the connection is open; for TLS, the handshake is finished as well. The
    // destructor sends a TLS shutdown only in that case.
    bool connected_ = false;
};

// GoogleTest builds a new fixture object for each TEST_F, so faults, records and counters start
// empty in each of them and no test depends on another.
class HttpsTestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The size 1000 is written into many expected values, such as "bytes 990-999/1000" and the
        // byte counts, so changing it means changing those too.
        payload_ = testsupport::PatternBytes(1000, 9);
        server_.AddFile("/files/a.bin", payload_);
        client_ = ClientFor(server_.Port());
    }

    HttpsTestServer server_;
    std::string payload_;
    // Declared after the server, so it is destroyed before the server it talks to.
    std::unique_ptr<httplib::SSLClient> client_;
};

TEST_F(HttpsTestServerTest, ServesFilesWithRanges)
{
    Fetched whole = Get(*client_, "/files/a.bin?x=1");
    EXPECT_EQ(whole.Error, httplib::Error::Success);
    EXPECT_EQ(whole.Status, 200);
    EXPECT_TRUE(whole.Body == payload_);
    EXPECT_EQ(HeaderOf(whole, "Content-Length"), "1000");
    EXPECT_EQ(HeaderOf(whole, "Content-Range"), "");

    struct Case {
        const char* range;
        int status;
        const char* contentRange;
        // Not used by the 416 rows, whose body is not compared.
        size_t start, length;  // expected body within the payload
    };
    // "bytes=-3" asks for the last three bytes, 1000 - 3 = 997 to 999. "bytes=999-5000" starts
    // inside the file, so its end is cut to 999 and one byte comes back. 1000 and 5000 lie at or
    // past the end and give 416 with the size.
    const Case cases[] = {
        {"bytes=0-9", 206, "bytes 0-9/1000", 0, 10},
        {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
        {"bytes=-3", 206, "bytes 997-999/1000", 997, 3},
        {"bytes=999-5000", 206, "bytes 999-999/1000", 999, 1},
        {"bytes=1000-", 416, "bytes */1000", 0, 0},
        {"bytes=5000-6000", 416, "bytes */1000", 0, 0},
        {"bytes=9-2", 416, "", 0, 0},         // malformed: refused by the server library
        {"bytes=0-1,5-6", 200, "", 0, 1000},  // several: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Fetched f = Get(*client_, "/files/a.bin", {{"Range", c.range}});
        EXPECT_EQ(f.Status, c.status);
        EXPECT_EQ(HeaderOf(f, "Content-Range"), c.contentRange);
        if (c.status != 416) {
            EXPECT_TRUE(f.Body == payload_.substr(c.start, c.length));
            EXPECT_EQ(HeaderOf(f, "Content-Length"), std::to_string(c.length));
        }
    }

    EXPECT_EQ(Get(*client_, "/files/missing.bin").Status, 404);
    // Resolved, this path would name the existing /files/a.bin, so the 404 shows that the ".."
    // segment itself is refused.
    EXPECT_EQ(Get(*client_, "/files/../files/a.bin").Status, 404);
    EXPECT_EQ(Get(*client_, "/files").Status, 404);  // a folder
}

TEST_F(HttpsTestServerTest, RecordsRequestsOfBothListeners)
{
    Get(*client_, "/files/a.bin?q=a%20b&n=2", {{"X-Test", "one"}, {"Range", "bytes=1-2"}});
    server_.SetReply("/api/post", "reply body");
    auto posted = client_->Post("/api/post", "a=1&b=%C3%A9", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    EXPECT_EQ(posted->body, "reply body");
    auto defaultReply = client_->Post("/api/other", "", "text/plain");
    ASSERT_TRUE(defaultReply);
    EXPECT_EQ(defaultReply->body, "OK");

    httplib::Client plain("127.0.0.1", server_.PlainPort());
    auto viaPlain = plain.Get("/files/a.bin");
    ASSERT_TRUE(viaPlain);
    EXPECT_TRUE(viaPlain->body == payload_);

    // A copy of the three HTTPS requests so far, one GET and two POSTs; the refused request made
    // next does not change it.
    std::vector<RecordedRequest> seen = server_.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(Get(*client_, "/refused", {{"Range", "bytes=9-2"}}).Status, 416);
    // The count covers both listeners: three HTTPS requests, one plain one and the refused one
    // make 5. Without the wait, at(3) could run before the entry exists.
    EXPECT_TRUE(server_.WaitForRequests(5));  // recorded just after its answer
    EXPECT_EQ(server_.Requests().at(3).Path, "/refused");
    EXPECT_EQ(seen[0].Method, "GET");
    EXPECT_EQ(seen[0].Target, "/files/a.bin?q=a%20b&n=2");
    EXPECT_EQ(seen[0].Path, "/files/a.bin");
    EXPECT_EQ(seen[0].Query, "q=a%20b&n=2");
    // The lookups use a different case from the names that were sent, to show that case does not
    // matter.
    EXPECT_EQ(seen[0].Header("x-test"), "one");
    EXPECT_EQ(seen[0].Header("RANGE"), "bytes=1-2");
    EXPECT_TRUE(seen[0].HasHeader("Host"));
    EXPECT_FALSE(seen[0].HasHeader("REMOTE_ADDR"));  // added by the server library itself
    EXPECT_TRUE(seen[0].Tls);
    EXPECT_EQ(seen[1].Method, "POST");
    EXPECT_EQ(seen[1].Body, "a=1&b=%C3%A9");
    EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded");

    std::vector<RecordedRequest> plainSeen = server_.PlainRequests();
    ASSERT_EQ(plainSeen.size(), 1u);
    EXPECT_FALSE(plainSeen[0].Tls);
    // One came over HTTPS with a query, the other over the plain listener; the query is not part
    // of Path.
    EXPECT_EQ(server_.RequestsFor("/files/a.bin").size(), 2u);
    // Five requests are recorded, so with no time to wait the sixth is reported missing at once.
    EXPECT_FALSE(server_.WaitForRequests(6, std::chrono::milliseconds(0)));

    server_.ClearRequests();
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(server_.PlainRequests().empty());
}

TEST_F(HttpsTestServerTest, BodyFaults)
{
    // The connection closes after exactly the given bytes of the body.
    server_.SetFault("/files/a.bin", Fault::CloseAfter(100));
    Fetched cut = Get(*client_, "/files/a.bin");
    // The headers had arrived in full and promised 1000 bytes, so the status is 200 while the
    // early close still makes the transfer an error.
    EXPECT_NE(cut.Error, httplib::Error::Success);
    EXPECT_EQ(cut.Status, 200);
    EXPECT_EQ(cut.Body, payload_.substr(0, 100));
    Fetched cutRange = Get(*client_, "/files/a.bin", {{"Range", "bytes=500-"}});
    EXPECT_EQ(cutRange.Status, 206);
    EXPECT_EQ(cutRange.Body, payload_.substr(500, 100));  // counted in this response's body

    // One byte of the file is flipped, also inside a range that covers it.
    server_.SetFault("/files/a.bin", Fault::Corrupt(700));
    std::string corrupt = payload_;
    // XOR with 0xFF inverts every bit, so the byte differs from the original whatever its value
    // was.
    corrupt[700] = static_cast<char>(corrupt[700] ^ 0xFF);
    Fetched flipped = Get(*client_, "/files/a.bin");
    // Setting a fault replaces the earlier one of the path; had the close after 100 bytes stayed,
    // this read would fail.
    EXPECT_EQ(flipped.Error, httplib::Error::Success);
    EXPECT_TRUE(flipped.Body == corrupt);
    // Offset 700 counts from the start of the file, so it is byte 100 of the range 600-799, while
    // the range 0-99 does not reach it and comes unchanged.
    EXPECT_EQ(Get(*client_, "/files/a.bin", {{"Range", "bytes=600-799"}}).Body, corrupt.substr(600, 200));
    EXPECT_EQ(Get(*client_, "/files/a.bin", {{"Range", "bytes=0-99"}}).Body, payload_.substr(0, 100));

    // Range ignored: 200 with the whole body and no Content-Range.
    server_.SetFault("/files/a.bin", Fault::WholeBodyIgnoringRange());
    Fetched ignored = Get(*client_, "/files/a.bin", {{"Range", "bytes=10-19"}});
    EXPECT_EQ(ignored.Status, 200);
    EXPECT_TRUE(ignored.Body == payload_);
    EXPECT_EQ(HeaderOf(ignored, "Content-Range"), "");
    EXPECT_EQ(HeaderOf(ignored, "Content-Length"), "1000");

    // Faults combine and can be limited to a number of requests.
    Fault twice = Fault::Corrupt(0);
    twice.IgnoreRange = true;
    twice.Times = 2;
    server_.SetFault("/files/a.bin", twice);
    // The first of the two faulty requests asks for one byte and gets 1000, because the range is
    // ignored; the second gets the corrupt byte 0, and the third is served normally.
    EXPECT_EQ(Get(*client_, "/files/a.bin", {{"Range", "bytes=0-0"}}).Body.size(), 1000u);
    EXPECT_NE(Get(*client_, "/files/a.bin").Body, payload_);
    EXPECT_TRUE(Get(*client_, "/files/a.bin").Body == payload_);  // used up

    // 0 is a real limit, a close before the first body byte, unlike the default -1. Clearing the
    // fault before any request must leave the path as it was.
    server_.SetFault("/files/a.bin", Fault::CloseAfter(0));
    server_.ClearFault("/files/a.bin");
    EXPECT_TRUE(Get(*client_, "/files/a.bin").Body == payload_);
}

TEST_F(HttpsTestServerTest, StatusAnswers)
{
    for (int status : {204, 304, 404, 416, 500}) {
        SCOPED_TRACE(status);
        server_.SetFault("/files/a.bin", Fault::Answer(status));
        Fetched f = Get(*client_, "/files/a.bin");
        EXPECT_EQ(f.Status, status);
        if (status == 204 || status == 304) {
            EXPECT_EQ(f.Body, "");
        }
        // A 416 made by the fault names the size of the file behind the path, just as one caused
        // by a real range does.
        EXPECT_EQ(HeaderOf(f, "Content-Range"), status == 416 ? "bytes */1000" : "");
        // The fault has no limit on Times, so it still holds for this second request, and a status
        // answers a POST as it does a GET.
        auto posted = client_->Post("/files/a.bin", "x", "text/plain");
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, status);
    }
    server_.ClearFaults();
    EXPECT_EQ(Get(*client_, "/files/a.bin").Status, 200);
}

TEST_F(HttpsTestServerTest, RedirectsToSecondServerAndToPlainListener)
{
    HttpsTestServer second;
    second.AddFile("/b.bin", "second");
    for (int status : {301, 302, 303}) {
        SCOPED_TRACE(status);
        // No file exists at /r; the fault alone produces the answer.
        server_.SetFault("/r", Fault::Redirect(status, second.Url("/b.bin")));
        Fetched f = Get(*client_, "/r");
        EXPECT_EQ(f.Status, status);
        EXPECT_EQ(HeaderOf(f, "Location"), second.Url("/b.bin"));
    }
    // Up to here the client reported the redirects themselves. From now on it follows them, and
    // the last fault of the loop, 303, is still set on /r.
    client_->set_follow_location(true);
    EXPECT_EQ(Get(*client_, "/r").Body, "second");
    // Exactly one request arrived, so the three redirects that were not followed never reached the
    // second server.
    ASSERT_EQ(second.Requests().size(), 1u);
    EXPECT_EQ(second.Requests()[0].Path, "/b.bin");

    // A redirect to the plain listener of the same server, which serves the same folder.
    server_.SetFault("/to-plain", Fault::Redirect(302, server_.PlainUrl("/files/a.bin")));
    EXPECT_EQ(server_.PlainUrl("/x"), "http://127.0.0.1:" + std::to_string(server_.PlainPort()) + "/x");
    Fetched f = Get(*client_, "/to-plain");
    EXPECT_TRUE(f.Body == payload_);
    ASSERT_EQ(server_.PlainRequests().size(), 1u);
    EXPECT_EQ(server_.PlainRequests()[0].Path, "/files/a.bin");

    // A POST redirected with 307 keeps its body; the target records it.
    server_.SetFault("/post", Fault::Redirect(307, second.Url("/posted")));
    second.SetReply("/posted", "done");
    auto posted = client_->Post("/post", "body=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "done");
    EXPECT_EQ(second.RequestsFor("/posted").at(0).Body, "body=1");
}

TEST_F(HttpsTestServerTest, TrickleSendsOneByteAtATimeUntilTheClientGoesAway)
{
    // 50 bytes a second is one byte every 20 ms; the whole file would take 20 seconds, so the
    // client leaves long before the end.
    server_.SetFault("/files/a.bin", Fault::Trickle(50));
    std::vector<size_t> pieces;
    std::string received;
    auto result = client_->Get("/files/a.bin", [&](const char* data, size_t length) {
        pieces.push_back(length);
        received.append(data, length);
        // Returning false makes the library drop the connection and report Canceled, here after
        // the fourth byte.
        return received.size() < 4;  // then the client goes away
    });
    EXPECT_EQ(result.error(), httplib::Error::Canceled);
    EXPECT_EQ(pieces, std::vector<size_t>({1, 1, 1, 1}));
    EXPECT_EQ(received, payload_.substr(0, 4));
    // The server goes on answering other requests at full speed.
    EXPECT_EQ(Get(*client_, "/files/missing").Status, 404);
    server_.ClearFaults();
    EXPECT_TRUE(Get(*client_, "/files/a.bin").Body == payload_);
}

// A throttled body comes whole and right, ranges included; at 1000 bytes a second it goes in
// chunks of 100 bytes, so what the server has handed over is always a whole number of them.
TEST_F(HttpsTestServerTest, ThrottleSendsWholeChunks)
{
    // A tenth of a second at 64 MiB a second is about 6.7 million bytes, far more than the file,
    // so this part tests the throttled path without a noticeable wait.
    server_.SetFault("/files/a.bin", Fault::Throttle(int64_t(64) << 20));
    EXPECT_TRUE(Get(*client_, "/files/a.bin").Body == payload_);
    const Fetched part = Get(*client_, "/files/a.bin", {{"Range", "bytes=100-349"}});
    EXPECT_EQ(part.Status, 206);
    EXPECT_TRUE(part.Body == payload_.substr(100, 250));

    // The two downloads above added 1000 and 250 bytes; the counts below must cover the slow
    // request alone.
    server_.ClearBytesServed();
    server_.SetFault("/files/a.bin", Fault::Throttle(1000));
    std::string received;
    auto result = client_->Get("/files/a.bin", [&](const char* data, size_t length) {
        received.append(data, length);
        return received.size() < 300;  // then the client goes away
    });
    EXPECT_EQ(result.error(), httplib::Error::Canceled);
    EXPECT_EQ(received, payload_.substr(0, received.size()));
    EXPECT_EQ(received.size() % 100, 0u);
    const int64_t served = server_.BytesServed("/files/a.bin");
    EXPECT_EQ(served % 100, 0);
    // At least the 300 bytes after which the client left. The server may hand over a few more
    // chunks before it notices, but at ten chunks a second it does not get to the end.
    EXPECT_GE(served, 300);
    EXPECT_LT(served, 1000);
}

// The destructor must not wait for a trickle or a stall to end (each would outlast ctest's
// time-out), and the client gets no whole answer.
TEST(HttpsTestServerStopTest, StopsPromptlyDuringTrickleOrStall)
{
    for (const Fault& fault : {Fault::Trickle(1), Fault::Stall(3600000)}) {
        Fetched slow;
        // This and slow are declared outside the inner block, so that the server is destroyed
        // while the client still waits, and the thread can still write its result afterwards.
        std::thread client;
        {
            HttpsTestServer server;
            server.AddFile("/slow.bin", std::string(100000, 'x'));
            server.SetFault("/slow.bin", fault);
            int port = server.Port();
            client = std::thread([&slow, port] {
                auto c = ClientFor(port);
                // Long enough that the client does not give up by itself, so the end of the
                // request comes from the server's stop.
                c->set_read_timeout(300);
                slow = Get(*c, "/slow.bin");
            });
            // A request is recorded before it is answered, so the server does not stop until the
            // slow request has reached it.
            ASSERT_TRUE(server.WaitForRequests(1));
        }
        // slow is written by the thread, so it may be read only after the join.
        client.join();
        EXPECT_NE(slow.Error, httplib::Error::Success) << fault.StallMilliseconds;
        EXPECT_LT(slow.Body.size(), 100000u) << fault.StallMilliseconds;
    }
}

// A stalled request gets nothing, headers included, until the stall is over; then the answer
// is the usual one. Requests of other paths are answered meanwhile.
TEST_F(HttpsTestServerTest, StallHoldsTheWholeAnswer)
{
    Fault once = Fault::Stall(1500);
    once.Times = 1;
    server_.SetFault("/files/a.bin", once);
    auto impatient = ClientFor(server_.Port());
    // Seconds and microseconds: 0.3 s, well below the stall of 1.5 s.
    impatient->set_read_timeout(0, 300000);
    const Fetched cut = Get(*impatient, "/files/a.bin");
    EXPECT_EQ(cut.Error, httplib::Error::Read);
    // Status 0 shows that not even the headers came before the client gave up.
    EXPECT_EQ(cut.Status, 0);
    EXPECT_EQ(Get(*client_, "/files/missing").Status, 404);

    // The first request used up the single use, so the fault has to be set again for the patient
    // client.
    server_.SetFault("/files/a.bin", once);
    auto patient = ClientFor(server_.Port());
    patient->set_read_timeout(30);
    const Fetched whole = Get(*patient, "/files/a.bin");
    EXPECT_EQ(whole.Status, 200);
    EXPECT_TRUE(whole.Body == payload_);
}

TEST(HttpsTestServerCertificateTest, ClientsTrustOnlyTheRightCertificate)
{
    HttpsTestServer trusted;
    trusted.AddFile("/f", "ok");
    EXPECT_EQ(Get(*ClientFor(trusted.Port()), "/f").Body, "ok");
    EXPECT_EQ(Get(*ClientFor(trusted.Port(), "localhost"), "/f").Body, "ok");
    EXPECT_EQ(trusted.LocalhostUrl("/f"), "https://localhost:" + std::to_string(trusted.Port()) + "/f");
    EXPECT_EQ(trusted.HostPort(), "127.0.0.1:" + std::to_string(trusted.Port()));

    // The first certificate fails the chain check. The second comes from the trusted CA but names
    // another host, so it fails the name check alone.
    for (auto identity : {HttpsTestServer::Identity::OtherCa, HttpsTestServer::Identity::OtherHost}) {
        HttpsTestServer::Options options;
        options.Certificate = identity;
        HttpsTestServer wrong(options);
        wrong.AddFile("/f", "ok");
        Fetched f = Get(*ClientFor(wrong.Port()), "/f");
        EXPECT_EQ(f.Error, httplib::Error::SSLServerVerification);
        EXPECT_EQ(f.Body, "");
        // The client refuses during the handshake, before it would send a request, so there is
        // nothing to record.
        EXPECT_TRUE(wrong.Requests().empty());
    }

    // Trusting the other CA accepts the server it issued.
    HttpsTestServer::Options options;
    options.Certificate = HttpsTestServer::Identity::OtherCa;
    HttpsTestServer other(options);
    other.AddFile("/f", "ok");
    // Built by hand, because ClientFor() trusts the main CA and not the other one.
    httplib::SSLClient client("127.0.0.1", other.Port());
    client.set_ca_cert_path(TestCa::Shared().OtherCaFile().c_str());
    client.enable_server_certificate_verification(true);
    EXPECT_EQ(Get(client, "/f").Body, "ok");
}

TEST(HttpsTestServerAddressTest, UnresolvableHostAndClosedPort)
{
    const std::string host = HttpsTestServer::UnresolvableHost();
    // 8 is the length of ".invalid".
    EXPECT_EQ(host.substr(host.size() - 8), ".invalid");
    // The port does not matter, since the lookup of the name fails before any connection is tried.
    Fetched unresolved = Get(*ClientFor(443, host), "/");
    EXPECT_EQ(unresolved.Error, httplib::Error::Connection);

    int port = HttpsTestServer::ClosedPort();
    EXPECT_GT(port, 0);
    Fetched refused = Get(*ClientFor(port), "/");
    EXPECT_EQ(refused.Error, httplib::Error::Connection);
}

TEST(HttpsTestServerLargeTest, ServesLargeFileWithRangesFromGivenRoot)
{
    // Declared before the server, so it is destroyed after it and the served folder object
    // outlives its user.
    testsupport::TempFolder root;
    HttpsTestServer::Options options;
    options.Root = root.Path();
    options.KeepAlive = true;
    HttpsTestServer server(options);
    EXPECT_EQ(server.Root(), root.Path());
    const uint64_t size = 5000000;
    std::string path = server.AddPatternFile("/big/p.bin", size, 5);
    EXPECT_EQ(path, root / "big/p.bin");
    // The same size and seed give the same bytes as the file, so the expected text is made without
    // reading the file back.
    std::string expected = testsupport::PatternBytes(size, 5);
    auto client = ClientFor(server.Port());

    Fetched whole = Get(*client, "/big/p.bin");
    EXPECT_EQ(whole.Body.size(), size);
    // Comparing digests keeps a failure message short, where comparing the strings could print
    // megabytes.
    EXPECT_EQ(testsupport::Md5Hex(whole.Body), testsupport::Md5Hex(expected));
    // Starts at 1 MiB, so 5000000 - 1048576 = 3951424 bytes remain.
    Fetched rest = Get(*client, "/big/p.bin", {{"Range", "bytes=1048576-"}});
    EXPECT_EQ(rest.Status, 206);
    EXPECT_EQ(testsupport::Md5Hex(rest.Body), testsupport::Md5Hex(expected.substr(1048576)));
}

TEST_F(HttpsTestServerTest, SkippedRequestsAndListsOfDrops)
{
    struct Case {
        const char* name;
        Fault fault;
        // Per request: 1000 the whole body, -1 the whole body with the corruption, -500 a 500
        // answer, else the bytes received before the drop.
        std::vector<int> expected;
    };
    Fault skipThenTwice = Fault::Answer(500);
    skipThenTwice.SkipRequests = 2;
    skipThenTwice.Times = 2;
    Fault skipThenAll = Fault::CloseAfter(10);
    skipThenAll.SkipRequests = 1;
    Fault drops;
    // 0 lets the headers through and no body; 999 stops one byte short of the end, the closest
    // drop that must still count as an error.
    drops.DropAfterBodyBytes = {100, 0, 999};
    Fault dropsAfterSkip;
    dropsAfterSkip.DropAfterBodyBytes = {7};
    dropsAfterSkip.SkipRequests = 1;
    Fault dropsThenCorrupt = Fault::Corrupt(1);  // the corruption stays after the drops
    dropsThenCorrupt.DropAfterBodyBytes = {5};
    Fault dropsBoundedByTimes;
    dropsBoundedByTimes.DropAfterBodyBytes = {1, 2, 3};
    dropsBoundedByTimes.Times = 2;
    // In the first row requests 1 and 2 are skipped, 3 and 4 get the 500 and use up Times, and 5
    // is normal again. In the last row Times = 2 ends the fault before the third entry of its list
    // is used.
    const Case cases[] = {
        {"skip 2, then 2 times", skipThenTwice, {1000, 1000, -500, -500, 1000}},
        {"skip 1, then all", skipThenAll, {1000, 10, 10, 10}},
        {"drops, then removed", drops, {100, 0, 999, 1000, 1000}},
        {"drops after a skip", dropsAfterSkip, {1000, 7, 1000}},
        {"drops with a lasting corruption", dropsThenCorrupt, {5, -1, -1}},
        {"drops bounded by Times", dropsBoundedByTimes, {1, 2, 1000}},
    };
    std::string corrupt = payload_;
    corrupt[1] = static_cast<char>(corrupt[1] ^ 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.SetFault("/files/a.bin", c.fault);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            Fetched f = Get(*client_, "/files/a.bin");
            int want = c.expected[i];
            if (want == -500) {
                EXPECT_EQ(f.Status, 500);
            } else if (want == -1) {  // whole body, with the corruption
                EXPECT_EQ(f.Error, httplib::Error::Success);
                EXPECT_TRUE(f.Body == corrupt);
            } else if (want == 1000) {
                EXPECT_EQ(f.Error, httplib::Error::Success);
                EXPECT_TRUE(f.Body == payload_);
            } else {
                EXPECT_NE(f.Error, httplib::Error::Success);
                EXPECT_EQ(f.Status, 200);
                std::string expected = payload_.substr(0, static_cast<size_t>(want));
                // The flipped byte has offset 1, so a cut body holds it only from 2 bytes on; here
                // that is the drop after 5 bytes.
                if (c.fault.CorruptByteAt == 1 && want > 1) {
                    expected = corrupt.substr(0, static_cast<size_t>(want));
                }
                EXPECT_TRUE(f.Body == expected);
            }
        }
        // The rows "skip 1, then all" and "drops with a lasting corruption" end with their fault
        // still set.
        server_.ClearFaults();
    }

    // A drop counts bytes of the response body, so a resumed range drops after as many more.
    Fault resumed;
    resumed.DropAfterBodyBytes = {300, 50};
    server_.SetFault("/files/a.bin", resumed);
    // The first request gets bytes 0 to 299. The resumed one starts at 300 and gets 50 more, up to
    // 349, although 700 remain. That empties the list, so the third request is served whole.
    EXPECT_EQ(Get(*client_, "/files/a.bin").Body, payload_.substr(0, 300));
    Fetched rest = Get(*client_, "/files/a.bin", {{"Range", "bytes=300-"}});
    EXPECT_EQ(rest.Status, 206);
    EXPECT_EQ(rest.Body, payload_.substr(300, 50));
    EXPECT_TRUE(Get(*client_, "/files/a.bin").Body == payload_);

    // The plain listener takes from the same list.
    httplib::ClientImpl plain("127.0.0.1", server_.PlainPort());
    Fault shared;
    shared.DropAfterBodyBytes = {20};
    server_.SetFault("/files/a.bin", shared);
    // This request uses up the single entry, so the HTTPS request after it is served whole; with a
    // list per listener it would be cut after 20 bytes.
    EXPECT_EQ(Get(plain, "/files/a.bin").Body, payload_.substr(0, 20));
    EXPECT_TRUE(Get(*client_, "/files/a.bin").Body == payload_);
}

TEST_F(HttpsTestServerTest, CountsBytesServedPerPath)
{
    server_.AddFile("/files/b.bin", "bee");
    server_.SetReply("/api/post", "reply");
    EXPECT_EQ(server_.BytesServed("/files/a.bin"), 0);
    // A path has no entry until body bytes are served for it, while BytesServed() gives 0 for an
    // unknown path.
    EXPECT_TRUE(server_.BytesServedPerPath().empty());

    Get(*client_, "/files/a.bin?x=1");                         // 1000
    Get(*client_, "/files/a.bin", {{"Range", "bytes=990-"}});  // 10
    server_.SetFault("/files/a.bin", Fault::CloseAfter(100));
    Get(*client_, "/files/a.bin");  // 100, then cut
    server_.ClearFaults();
    httplib::ClientImpl plain("127.0.0.1", server_.PlainPort());
    Get(plain, "/files/b.bin");                     // 3, plain listener
    client_->Post("/api/post", "x", "text/plain");  // 5, a reply
    Get(*client_, "/files/missing.bin");            // a status text: none
    client_->Head("/files/b.bin");                  // no body: none

    // The client stops reading after 4 bytes of a trickle: those 4 at least were sent.
    server_.SetFault("/files/b.bin", Fault::Trickle(1000));
    std::string got;
    client_->Get("/files/b.bin", [&](const char* data, size_t n) {
        got.append(data, n);
        return false;
    });
    server_.ClearFaults();

    // 1000 for the whole file, 10 for the range and 100 before the cut make 1110; the query does
    // not split the count.
    EXPECT_EQ(server_.BytesServed("/files/a.bin"), 1110);
    // The plain request gave 3 bytes, and the client leaves at the first piece of the trickle.
    // That makes at least 3 + 1 = 4, and at most 6 if the server had handed over the other two
    // bytes before it noticed.
    EXPECT_GE(server_.BytesServed("/files/b.bin"), 4);
    EXPECT_LE(server_.BytesServed("/files/b.bin"), 6);
    EXPECT_EQ(server_.BytesServed("/api/post"), 5);
    EXPECT_EQ(server_.BytesServed("/files/missing.bin"), 0);
    std::map<std::string, int64_t> all = server_.BytesServedPerPath();
    // The two files and the POST reply; the missing file has no entry, as the text of a 404 is not
    // counted.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all["/files/a.bin"], 1110);

    server_.ClearBytesServed();
    EXPECT_TRUE(server_.BytesServedPerPath().empty());
    EXPECT_EQ(server_.BytesServed("/files/a.bin"), 0);
}

TEST_F(HttpsTestServerTest, PresentsTheOtherCaFromAChosenConnection)
{
    int before = server_.AcceptedConnections();
    EXPECT_EQ(before, 0);
    EXPECT_EQ(Get(*client_, "/files/a.bin").Status, 200);
    EXPECT_EQ(server_.AcceptedConnections(), 1);

    // Counted from this call, so the next connection still gets the server's own certificate and
    // the one after it the other; the change then lasts, which the loop shows with two refusals.
    server_.PresentOtherCaFromConnection(2);  // the second connection from now on
    EXPECT_EQ(Get(*client_, "/files/a.bin").Status, 200);
    for (int i = 0; i < 2; ++i) {
        Fetched refused = Get(*client_, "/files/a.bin");
        EXPECT_EQ(refused.Error, httplib::Error::SSLServerVerification);
        EXPECT_EQ(refused.Body, "");
    }
    // It is the other CA's certificate: a client that trusts that CA accepts it.
    httplib::SSLClient trustingOther("127.0.0.1", server_.Port());
    trustingOther.set_ca_cert_path(TestCa::Shared().OtherCaFile().c_str());
    trustingOther.enable_server_certificate_verification(true);
    EXPECT_TRUE(Get(trustingOther, "/files/a.bin").Body == payload_);
    // One connection before the switch, one good after it, two refused and one from the client
    // that trusts the other CA make 5. The refused ones count because the certificate had already
    // been chosen for them.
    EXPECT_EQ(server_.AcceptedConnections(), 5);
    EXPECT_EQ(server_.Requests().size(), 3u);  // refused connections send no request

    // The plain listener has no certificate and goes on serving.
    httplib::ClientImpl plain("127.0.0.1", server_.PlainPort());
    EXPECT_EQ(Get(plain, "/files/a.bin").Status, 200);
    EXPECT_EQ(server_.AcceptedConnections(), 5);

    server_.PresentOtherCaFromConnection(0);  // back to the server's own certificate
    EXPECT_EQ(Get(*client_, "/files/a.bin").Status, 200);
    server_.PresentOtherCaFromConnection(1);  // counted from this call: the next one
    EXPECT_EQ(Get(*client_, "/files/a.bin").Error, httplib::Error::SSLServerVerification);
    // The five from before, one accepted after the reset and one refused; the plain request added
    // none.
    EXPECT_EQ(server_.AcceptedConnections(), 7);
}

TEST_F(HttpsTestServerTest, NeverResumesATlsSession)
{
    // A client that offers its earlier session would otherwise skip the certificate of a
    // later connection, and the change of certificate would go unseen.
    for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(version);
        SSL_SESSION* session = nullptr;
        {
            RawConnection first(server_.Port(), version);
            ASSERT_TRUE(first.Connected());
            ASSERT_TRUE(first.Send("GET /files/a.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
            // Reading the answer matters for TLS 1.3, where a server's session tickets come after
            // the handshake and are taken in while reading.
            EXPECT_NE(first.ReadAll("\r\n\r\n").find("200 OK"), std::string::npos);
            // Session() returns a reference of its own, so the session outlives the connection
            // that ends with this block.
            session = first.Session();
        }
        ASSERT_NE(session, nullptr);
        // A resumed session would skip the certificate and the connection would succeed, so the
        // refusal below shows that a full handshake took place.
        server_.PresentOtherCaFromConnection(1);
        RawConnection second(server_.Port(), version, session);
        EXPECT_FALSE(second.Connected());  // the other CA's certificate, verified and refused
        EXPECT_FALSE(second.Resumed());
        // With its own certificate back, the server accepts a client that offers the same session,
        // so the refusal above came from the certificate and not from the offer.
        server_.PresentOtherCaFromConnection(0);
        RawConnection third(server_.Port(), version, session);
        EXPECT_TRUE(third.Connected());
        EXPECT_FALSE(third.Resumed());
        // Gives back the reference from Session(); the two later connections held their own.
        SSL_SESSION_free(session);
    }
}

TEST(HttpsTestServerGoAwayTest, GoesAwayAfterTheBudgetOfPackageBytes)
{
    HttpsTestServer server;
    std::string a = testsupport::PatternBytes(1000, 1);
    std::string b = testsupport::PatternBytes(1000, 2);
    server.AddFile("/p/a.pkgm", a);
    server.AddFile("/p/b.pkgm", b);
    server.AddFile("/p/a.md5", std::string(32, '0'));
    server.AddFile("/slow.bin", std::string(100000, 's'));
    // a.pkgm takes 1000 of the 1500 bytes, so b.pkgm must be cut after 500.
    server.GoAwayAfterBytes(1500, ".pkgm");

    // Bodies and requests in progress when the server goes away.
    server.SetFault("/slow.bin", Fault::Trickle(5));
    Fetched slow;
    // The port is copied into the thread, so the thread does not touch the server object.
    std::thread slowClient([&slow, port = server.Port()] {
        auto c = ClientFor(port);
        c->set_read_timeout(300);
        slow = Get(*c, "/slow.bin");
    });
    ASSERT_TRUE(server.WaitForRequests(1));
    // Promises 4 body bytes that are held back, so the server keeps waiting for the rest and the
    // request is still in progress when it goes away.
    const std::string postHead = "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\n";
    RawConnection tlsHalf(server.Port(), TLS1_3_VERSION);
    ASSERT_TRUE(tlsHalf.Connected());
    ASSERT_TRUE(tlsHalf.Send(postHead));
    RawConnection plainHalf(server.PlainPort(), 0);
    ASSERT_TRUE(plainHalf.Connected());
    ASSERT_TRUE(plainHalf.Send(postHead));

    auto client = ClientFor(server.Port());
    EXPECT_EQ(Get(*client, "/p/a.md5").Body.size(), 32u);  // not a package: not counted
    EXPECT_TRUE(Get(*client, "/p/a.pkgm").Body == a);
    // 1000 of 1500 bytes are used; the 32 bytes of the .md5 file and the running trickle do not
    // match the suffix.
    EXPECT_FALSE(server.HasGoneAway());
    Fetched cut = Get(*client, "/p/b.pkgm");
    EXPECT_NE(cut.Error, httplib::Error::Success);
    EXPECT_TRUE(cut.Body == b.substr(0, 500));  // exactly the budget in all
    EXPECT_TRUE(server.HasGoneAway());
    EXPECT_EQ(server.BytesServed("/p/a.pkgm") + server.BytesServed("/p/b.pkgm"), 1500);

    slowClient.join();  // the trickle ends at once (it would take hours)
    EXPECT_NE(slow.Error, httplib::Error::Success);
    EXPECT_LT(slow.Body.size(), 100000u);

    // The requests that were under way get no answer.
    tlsHalf.Send("body");
    plainHalf.Send("body");
    EXPECT_EQ(tlsHalf.ReadAll(), "");
    EXPECT_EQ(plainHalf.ReadAll(), "");

    // Both listeners refuse new connections.
    EXPECT_EQ(Get(*ClientFor(server.Port()), "/p/a.md5").Error, httplib::Error::Connection);
    httplib::ClientImpl plain("127.0.0.1", server.PlainPort());
    EXPECT_EQ(Get(plain, "/p/a.md5").Error, httplib::Error::Connection);
    server.GoAwayAfterBytes(-1, "");  // gone is gone
    EXPECT_TRUE(server.HasGoneAway());
    EXPECT_EQ(Get(*ClientFor(server.Port()), "/p/a.md5").Error, httplib::Error::Connection);
}

TEST(HttpsTestServerGoAwayTest, BudgetCountsFromTheCallAndCanBeDisarmed)
{
    HttpsTestServer server;
    std::string a = testsupport::PatternBytes(1000, 3);
    server.AddFile("/p/a.pkgm", a);
    auto client = ClientFor(server.Port());
    EXPECT_TRUE(Get(*client, "/p/a.pkgm").Body == a);
    server.GoAwayAfterBytes(1000, ".pkgm");  // the bytes served before do not count
    // The next download of 1000 bytes would reach the budget set just before, so the later answer
    // to a further request shows that it was disarmed.
    server.GoAwayAfterBytes(-1, ".pkgm");    // disarmed
    EXPECT_TRUE(Get(*client, "/p/a.pkgm").Body == a);
    // With a budget of 0 the server goes away as soon as a package body is due, so the client gets
    // none of it.
    server.GoAwayAfterBytes(0, ".pkgm");  // at the first package byte
    Fetched cut = Get(*client, "/p/a.pkgm");
    EXPECT_NE(cut.Error, httplib::Error::Success);
    EXPECT_EQ(cut.Body, "");
    EXPECT_TRUE(server.HasGoneAway());
    // The two complete downloads; arming and disarming the budget does not reset this count, and
    // the third request added nothing.
    EXPECT_EQ(server.BytesServed("/p/a.pkgm"), 2000);
}

}  // namespace
