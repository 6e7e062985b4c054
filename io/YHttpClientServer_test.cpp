// The HTTPS client against the loopback test server: what the server sees, statuses,
// redirects, https only, TLS verification, retries, and verified file downloads with resume.

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "core/testsupport/TextConversions.h"
#include "io/ProgressControls.h"
#include "io/ProgressState.h"
#include "io/YHttpClient.h"
#include "platform/FileSystem.h"
#include "testsupport/HttpsTestServer.h"
#include "testsupport/TestCa.h"
#include "testsupport/TestData.h"

using testsupport::FromSystemPath;
using testsupport::Utf8;

namespace {

using testsupport::Fault;
using testsupport::HttpsTestServer;

// Equals the client's default BlockSize, so a file offset of n * MiB lies at the start of block n
// and lines up with digest n. The resume tests depend on that.
constexpr size_t MiB = 1048576;

// What Catch saw. The defaults stand for a call that returned normally, so comparing message or
// code with a real failure also fails when nothing was thrown.
struct Thrown {
    bool thrown = false;
    std::string message;
    int32_t code = 0;
};

// Runs f and turns a YException into plain values that the EXPECT macros can print. Another
// exception type passes through and fails the test. The return value of f is dropped, so callers
// that need the result of Perform assign it to a captured variable inside the lambda.
template <typename F>
Thrown Catch(F&& f)
{
    Thrown result;
    try {
        f();
    } catch (const YException& e) {
        result.thrown = true;
        result.message = Utf8(e.message);
        result.code = e.code;
    }
    return result;
}

// Converts hexadecimal digests to the client's array type. The order must stay that of the blocks,
// because the client looks a digest up by block index.
YStringArray Digests(const std::vector<std::string>& hex)
{
    YStringArray digests;
    for (const std::string& d : hex)
        digests.Add(FromSystemPath(d));
    return digests;
}

// Takes the expected wording from the libcurl that is linked in, so the comparisons hold when
// another release words a message differently.
std::string CurlText(CURLcode code)
{
    return curl_easy_strerror(code);
}

// The identity of the file at the path as it stands now (empty when it cannot be read).
platform::FileIdentity IdentityNow(const std::string& path)
{
    platform::FileIdentity identity;
    platform::GetPathIdentity(path, identity);
    return identity;
}

// Gives each test its own loopback server and temporary folder, with the test certificate
// authority in place of the system's store. Clients are locals of the test bodies, so they are
// gone before the fixture's members are destroyed.
class HttpServerTest : public ::testing::Test {
protected:
    // Runs once per suite before its first test, and so before any test starts a thread that uses
    // libcurl. VerifiedDownloadTest inherits it and calls it again; libcurl counts repeated calls.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void SetUp() override
    {
        // Must precede the first client of the test: without this bundle the client would check
        // the server against the system's certificate store and refuse it. The last argument
        // replaces a value already in the environment.
        setenv("QUARRIO_CA_FILE", testsupport::TestCa::Shared().CaFile().c_str(), 1);
        server = std::make_unique<HttpsTestServer>();
    }

    // Ends the server here because the members are destroyed in reverse order: dir, declared
    // later, would otherwise be removed while the server still existed.
    void TearDown() override { server.reset(); }

    // Connects the fixed port 443 of a form post to the test server.
    void ConnectPostsToServer(YHttpClient& client)
    {
        connectTo = curl_slist_append(nullptr, ("127.0.0.1:443:127.0.0.1:" + std::to_string(server->Port())).c_str());
        curl_easy_setopt(client.GetHandle(), CURLOPT_CONNECT_TO, connectTo);
    }

    // libcurl keeps the pointer to the list and makes no copy, so the list has to live through the
    // transfer. This destructor runs after the test body has ended; a null list is accepted.
    ~HttpServerTest() override { curl_slist_free_all(connectTo); }

    std::unique_ptr<HttpsTestServer> server;
    testsupport::TempFolder dir;
    curl_slist* connectTo = nullptr;
};

}  // namespace

// Checks the request as it arrives: the encoded query, the client's standing headers and one
// header added after the preparation.
TEST_F(HttpServerTest, WhatTheServerSeesOfAGetWithQueryAndRange)
{
    server->AddFile("/files/a.txt", "abcdefghij");
    AttributeArray parameters;
    // The value is encoded from its UTF-8 bytes: the blank becomes %20, not "+", and U+00E4
    // becomes the two bytes C3 A4, sent as %C3%A4. The integer below is sent as its decimal text.
    parameters.Add(YString("q"), YVariant(YString(u"x y\u00e4")));
    parameters.Add(YString("n"), YVariant(static_cast<int32_t>(7)));
    YHttpClient client;
    client.PrepareGet(FromSystemPath("https://" + server->HostPort()), YString("/files/a.txt"), &parameters);
    // Both ends of a byte range are inclusive and counted from 0, so 2-5 of "abcdefghij" gives the
    // four characters "cdef".
    client.AddHeader(YString("Range"), YString("bytes=2-5"));
    // The 206 of a partial answer lies within 200 to 299 and therefore counts as success.
    EXPECT_TRUE(client.Perform(5));
    EXPECT_EQ(client.ResponseCode, 206);
    EXPECT_EQ(Utf8(client.GetResponseText()), "cdef");
    EXPECT_EQ(Utf8(client.ResponseHeaders.GetText(YKey("content-range"))), "bytes 2-5/10");

    auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    const auto& r = seen[0];
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Path, "/files/a.txt");
    EXPECT_EQ(r.Query, "q=x%20y%C3%A4&n=7");
    EXPECT_EQ(r.Header("User-Agent"), "Corvanta plugin manager.");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_EQ(r.Header("Accept-Language"), "en-US,en;q=0.9");
    // Asks for a body without compression, so the received bytes are the file's own bytes. Ranges,
    // resume offsets and block digests all count in those.
    EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
    EXPECT_EQ(r.Header("Range"), "bytes=2-5");
}

// The form's host carries a scheme and no port. PreparePost drops the scheme and writes port 443
// itself, which is why the connection has to be diverted to the test server.
TEST_F(HttpServerTest, FormPostsGoToPort443WithTheirBody)
{
    server->SetReply("/form", "line 1\nline 2");
    AttributeArray fields;
    fields.Add(YString("email"), YVariant(YString("a@b.c")));
    // The blank, "&" and "=" sit inside a value. They must arrive as %20, %26 and %3D, or the
    // server would split the body into the wrong pairs.
    fields.Add(YString("text"), YVariant(YString(u"\u00e4 &=")));
    YHttpClient client;
    client.PreparePost(YString("https://127.0.0.1"), YString("/form"), &fields);
    ConnectPostsToServer(client);
    // A redirect limit below 2 is not applied, so 1 means libcurl's own limit here, not a single
    // redirect.
    EXPECT_TRUE(client.Perform(1));
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "line 1");
    EXPECT_EQ(Utf8(client.ReadResponseRest()), "line 2");
    auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Method, "POST");
    EXPECT_EQ(seen[0].Path, "/form");
    EXPECT_EQ(seen[0].Body, "email=a%40b%2Ec&text=%C3%A4%20%26%3D");
    EXPECT_EQ(seen[0].Header("Host"), "127.0.0.1");  // the URL's port 443 is the default
}

// The limit is inclusive: a response of exactly 3 MiB (3,145,728 bytes) passes a limit of
// 3,145,728 and fails one of 3,145,727. A limit of 0 means none. The four requests counted at the
// end show that a transfer stopped by the limit is not retried.
TEST_F(HttpServerTest, AnInMemoryAnswerBeyondTheLimitEndsTheTransfer)
{
    const std::string big(3 * MiB, 'x');
    server->SetReply("/form", big);
    struct Case {
        int64_t limit;
        bool fails;
    } cases[] = {{0, false}, {int64_t(3 * MiB), false}, {int64_t(3 * MiB) - 1, true}, {int64_t(MiB), true}};
    for (const Case& c : cases) {
        YHttpClient post;
        // Set before the preparation, which must leave the limit in force. The message comes back
        // unchanged as the exception's text.
        post.SetMemoryLimit(c.limit, YString("Too large."));
        // HostPort() brings its own port, and PreparePost keeps a port written with the host
        // instead of adding 443, so no diversion is needed here.
        post.PreparePost(FromSystemPath(server->HostPort()), YString("/form"), nullptr);
        bool result = false;
        Thrown t = Catch([&] { result = post.Perform(1); });
        if (c.fails) {
            EXPECT_TRUE(t.thrown) << c.limit;
            EXPECT_EQ(t.message, "Too large.");
            EXPECT_EQ(t.code, 513);
        } else {
            EXPECT_FALSE(t.thrown) << c.limit << " " << t.message;
            EXPECT_TRUE(result);
            EXPECT_EQ(post.GetMemoryResponse()->GetLength(), int64_t(big.size()));
        }
    }
    // The port written with the host reached the server without a connection override.
    EXPECT_EQ(server->Requests().size(), 4u);
}

// Covers the three outcomes of a completed transfer: 2xx returns true, another status below 400
// returns false without an exception, and 400 or more throws with the status in the message.
TEST_F(HttpServerTest, StatusesDecideTheResult)
{
    server->AddFile("/s", "body");
    struct Case {
        int status;
        bool result;
        // Null means that no exception is expected and that result and ResponseCode are compared
        // instead.
        const char* message;
    } cases[] = {
        {204, true, nullptr},
        {304, false, nullptr},
        {404, false, "The server returned HTTP error 404."},
        {500, false, "The server returned HTTP error 500."},
    };
    for (const Case& c : cases) {
        server->SetFault("/s", Fault::Answer(c.status));
        YHttpClient client;
        client.RestrictToHttps();
        client.PrepareDownloadToMemory(FromSystemPath(server->Url("/s")), nullptr);
        bool result = false;
        Thrown t = Catch([&] { result = client.Perform(5); });
        if (c.message) {
            EXPECT_TRUE(t.thrown) << c.status;
            EXPECT_EQ(t.message, c.message);
            EXPECT_EQ(t.code, 513);
        } else {
            EXPECT_FALSE(t.thrown) << c.status << " " << t.message;
            EXPECT_EQ(result, c.result) << c.status;
            EXPECT_EQ(client.ResponseCode, c.status);
        }
    }
}

// Follows redirects for a GET and for a form. The form matters because libcurl by default turns a
// POST into a GET after 301, 302 or 303, which would lose the fields.
TEST_F(HttpServerTest, RedirectsKeepOnlyTheFinalHeadersAndRePostForms)
{
    server->AddFile("/final", "done");
    server->SetFault("/start", Fault::Redirect(302, server->Url("/final")));
    YHttpClient get;
    get.PrepareDownloadToMemory(FromSystemPath(server->Url("/start")), nullptr);
    EXPECT_TRUE(get.Perform(5));
    EXPECT_EQ(Utf8(get.GetResponseText()), "done");
    // The redirect's answer had a Location header. The status line of the next answer clears
    // ResponseHeaders, so nothing of the first one may be left.
    EXPECT_EQ(get.ResponseHeaders.Find(YKey("location")), nullptr);
    EXPECT_EQ(Utf8(get.ResponseHeaders.GetText(YKey("content-length"))), "4");

    for (int status : {301, 302, 303}) {
        // Drops the requests of the previous status, so that the single request expected at
        // /target belongs to this round.
        server->ClearRequests();
        server->SetReply("/target", "posted");
        server->SetFault("/form", Fault::Redirect(status, server->Url("/target")));
        AttributeArray fields;
        fields.Add(YString("a"), YVariant(YString("1")));
        YHttpClient post;
        post.PreparePost(YString("127.0.0.1"), YString("/form"), &fields);
        ConnectPostsToServer(post);
        EXPECT_TRUE(post.Perform(1)) << status;
        EXPECT_EQ(Utf8(post.GetResponseText()), "posted");
        auto seen = server->RequestsFor("/target");
        ASSERT_EQ(seen.size(), 1u) << status;
        EXPECT_EQ(seen[0].Method, "POST") << status;
        EXPECT_EQ(seen[0].Body, "a=1") << status;
        curl_slist_free_all(connectTo);
        // Null lets the next round build a new list and keeps the fixture's destructor from
        // freeing this one a second time.
        connectTo = nullptr;
    }
}

// Separates a limit that is exceeded by one, a limit that is exactly reached, and a value too
// small to be applied.
TEST_F(HttpServerTest, RedirectLimitIsTheCallersFromTwoOn)
{
    // /r0 -> /r1 -> ... -> /r5 -> /end: six redirects.
    server->AddFile("/end", "x");
    // Each step points at the next, and i == 5 points at /end. From /r0 that makes six redirects,
    // from /r1 five.
    for (int i = 0; i < 6; ++i)
        server->SetFault("/r" + std::to_string(i),
                         Fault::Redirect(302, server->Url(i == 5 ? "/end" : "/r" + std::to_string(i + 1))));
    YHttpClient five;
    five.PrepareDownloadToMemory(FromSystemPath(server->Url("/r0")), nullptr);
    // Five redirects lead to /r5, and the sixth, to /end, is one too many.
    Thrown t = Catch([&] { five.Perform(5); });
    EXPECT_EQ(t.message, CurlText(CURLE_TOO_MANY_REDIRECTS));
    YHttpClient six;
    six.PrepareDownloadToMemory(FromSystemPath(server->Url("/r1")), nullptr);  // five redirects
    EXPECT_TRUE(six.Perform(5));
    YHttpClient own;
    own.PrepareDownloadToMemory(FromSystemPath(server->Url("/r0")), nullptr);
    // Were 1 taken as the limit, the redirect from /r1 would already fail. All six pass because
    // values below 2 leave libcurl's setting alone.
    EXPECT_TRUE(own.Perform(1));  // libcurl's own limit
}

// Tries three ways to a plain http address: the first URL, a redirected download and a redirected
// form. All must end with libcurl's unsupported-protocol failure before the plain listener sees a
// request.
TEST_F(HttpServerTest, EveryRequestIsHttpsOnly)
{
    server->AddFile("/x", "secret");
    const std::string unsupported = CurlText(CURLE_UNSUPPORTED_PROTOCOL);
    // A plain address, even without RestrictToHttps.
    YHttpClient plain;
    // PrepareGet uses the host with its scheme unchanged, so the http address really reaches
    // libcurl. PreparePost could not be used for this, as it writes https itself.
    plain.PrepareGet(FromSystemPath("http://" + server->PlainHostPort()), YString("/x"), nullptr);
    EXPECT_EQ(Catch([&] { plain.Perform(5); }).message, unsupported);
    // A redirect of a download to http.
    server->SetFault("/down", Fault::Redirect(302, server->PlainUrl("/x")));
    YHttpClient down;
    down.PrepareDownloadToMemory(FromSystemPath(server->Url("/down")), nullptr);
    EXPECT_EQ(Catch([&] { down.Perform(5); }).message, unsupported);
    // A form post redirected to http would carry its body in the clear.
    server->SetFault("/form", Fault::Redirect(307, server->PlainUrl("/x")));
    // Status 307 asks the client to repeat the method and the body, so following this redirect
    // would send the e-mail field unencrypted.
    AttributeArray fields;
    fields.Add(YString("email"), YVariant(YString("a@b.c")));
    YHttpClient post;
    post.PreparePost(YString("127.0.0.1"), YString("/form"), &fields);
    ConnectPostsToServer(post);
    Thrown t = Catch([&] { post.Perform(1); });
    EXPECT_EQ(t.message, unsupported);
    EXPECT_EQ(t.code, 513);
    // The error text alone would not prove that nothing was sent. The empty list shows that no
    // request arrived over plain http.
    EXPECT_TRUE(server->PlainRequests().empty());
}

// One certificate fails on its issuer and the other on its host name. libcurl reports both with
// the same code, so the two cases share one expected text.
TEST_F(HttpServerTest, CertificatesOfAnotherCaOrHostAreRefused)
{
    for (auto identity : {HttpsTestServer::Identity::OtherCa, HttpsTestServer::Identity::OtherHost}) {
        HttpsTestServer::Options options;
        options.Certificate = identity;
        HttpsTestServer other(options);
        other.AddFile("/x", "x");
        YHttpClient client;
        client.PrepareDownloadToMemory(FromSystemPath(other.Url("/x")), nullptr);
        Thrown t = Catch([&] { client.Perform(5); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(t.message, CurlText(CURLE_PEER_FAILED_VERIFICATION));
        // Verification happens in the TLS handshake, before any HTTP is sent, so the refused
        // server must not have seen a request.
        EXPECT_TRUE(other.Requests().empty());
    }
    // The trusted one, also by its name.
    server->AddFile("/x", "ok");
    YHttpClient byName;
    byName.PrepareDownloadToMemory(FromSystemPath(server->LocalhostUrl("/x")), nullptr);
    EXPECT_TRUE(byName.Perform(5));
}

// Clients one after another, on one thread or another, reach a server that keeps connections
// open over one connection; a server that closes them is reached afresh each time, and a child
// made by fork never uses its parent's connection.
TEST_F(HttpServerTest, ConsecutiveClientsShareAConnectionWhereTheServerKeepsIt)
{
    HttpsTestServer::Options options;
    options.KeepAlive = true;
    HttpsTestServer keeping(options);
    keeping.AddFile("/a", "first");
    keeping.AddFile("/b", "second");
    // The client ends when the lambda returns, which hands its libcurl handle back to the
    // process-wide keep. The next call can then take the same handle with its open connection.
    const auto fetch = [](const std::string& url) {
        YHttpClient client;
        client.PrepareDownloadToMemory(FromSystemPath(url), nullptr);
        const Thrown t = Catch([&] { client.Perform(5); });
        return t.thrown ? std::string("(failed)") : Utf8(client.GetResponseText());
    };
    EXPECT_EQ(fetch(keeping.Url("/a")), "first");
    // A path the server does not have ends in an exception. The handle of a failed request must
    // still be usable for the next client, at the cost of one new connection at most.
    EXPECT_EQ(fetch(keeping.Url("/missing")), "(failed)");
    EXPECT_EQ(fetch(keeping.Url("/b")), "second");
    std::string onAnotherThread;
    // Joined at once, so the calls stay strictly one after another. Overlapping clients would need
    // separate handles and connections, and the count below would no longer hold.
    std::thread([&] { onAnotherThread = fetch(keeping.Url("/a")); }).join();
    EXPECT_EQ(onAnotherThread, "first");
    const int kept = keeping.AcceptedConnections();
    EXPECT_LE(kept, 2) << "one connection, and one more after the failed request at most";

    // The child inherits copies of the parent's sockets. If both used the same TLS connection,
    // their record counters would drift apart and break it, so the child must start with an empty
    // keep and connect anew.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors, exit handlers or the rest of the test
    // program. The answer travels back as the exit status, 0 for the expected text.
    if (child == 0)
        _exit(fetch(keeping.Url("/b")) == "second" ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(keeping.AcceptedConnections(), kept + 1) << "the child connects on its own";
    // The parent's next request still has to succeed after the child has used the network and
    // ended.
    EXPECT_EQ(fetch(keeping.Url("/a")), "first");
    // Four requests before the fork, one from the child and one after it: six, the failed one
    // included.
    EXPECT_EQ(keeping.Requests().size(), 6u);

    server->AddFile("/c", "closed");
    EXPECT_EQ(fetch(server->Url("/c")), "closed");
    EXPECT_EQ(fetch(server->Url("/c")), "closed");
    // The fixture's server closes after each answer, so two requests need two connections. A kept
    // handle must cope with a connection the other side has closed.
    EXPECT_EQ(server->AcceptedConnections(), 2);
}

// Each failure keeps libcurl's own account of it, which names what the code alone does not
// (the port, the host).
TEST_F(HttpServerTest, ConnectionFailuresAreRetriedOnceThenFalse)
{
    // Nothing listens on this port, so both tries are refused at once and Perform gives false
    // instead of throwing.
    const std::string closedPort = std::to_string(HttpsTestServer::ClosedPort());
    YHttpClient closed;
    closed.PrepareDownloadToMemory(FromSystemPath("https://127.0.0.1:" + closedPort + "/x"), nullptr);
    EXPECT_FALSE(closed.Perform(5));
    // The value changes from its initial -1 to 0, libcurl's value for a transfer that received no
    // status.
    EXPECT_EQ(closed.ResponseCode, 0);
    // A numeric address needs no name lookup, so this failure must not be taken for a lookup
    // failure. The unresolvable name further down sets the flag.
    EXPECT_FALSE(closed.HostUnresolved);
    EXPECT_NE(Utf8(closed.GetTransferError()).find(closedPort), std::string::npos) << Utf8(closed.GetTransferError());

    // The handle is still cleaned up afterwards (LeakSanitizer watches this one).
    YHttpClient unresolved;
    unresolved.PrepareDownloadToMemory(FromSystemPath("https://" + HttpsTestServer::UnresolvableHost() + "/x"),
                                       nullptr);
    EXPECT_FALSE(unresolved.Perform(5));
    EXPECT_EQ(unresolved.ResponseCode, 0);
    EXPECT_TRUE(unresolved.HostUnresolved);
    EXPECT_NE(Utf8(unresolved.GetTransferError()).find(HttpsTestServer::UnresolvableHost()), std::string::npos)
        << Utf8(unresolved.GetTransferError());
}

// The first try delivers part of the body before it times out. The retry has to empty the memory
// response first: with 120 bytes kept from the first try, the copy would be 3,120 bytes long
// instead of 3,000.
TEST_F(HttpServerTest, ATimedOutTransferIsRetriedFromTheStartInMemory)
{
    const std::string payload = testsupport::PatternBytes(3000, 3);
    server->AddFile("/slow", payload);
    Fault slow = Fault::Trickle(40);
    // Limits the fault to one request, so the retry is answered at full speed.
    slow.Times = 1;
    server->SetFault("/slow", slow);
    YHttpClient client;
    // Ends a try that stays below 100 bytes per second for one second, which keeps the test short.
    client.SetLowSpeedTime(1);
    client.PrepareDownloadToMemory(FromSystemPath(server->Url("/slow")), nullptr);
    EXPECT_TRUE(client.Perform(5));
    EXPECT_EQ(server->RequestsFor("/slow").size(), 2u);
    YMemoryStream copy;
    // The largest limit, so the whole response is copied and surplus bytes would show up in the
    // length.
    client.CopyResponseTo(copy, INT64_MAX);
    ASSERT_EQ(copy.GetLength(), static_cast<int64_t>(payload.size()));  // no doubled start
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.GetData()), payload.size()), payload);
    // The retry completed: nothing failed in the end.
    EXPECT_EQ(Utf8(client.GetTransferError()), "");
}

// A body that trickles, or a server that says nothing at all: both tries end at the low-speed
// limit, and libcurl's account of it (with the limit's seconds) is kept.
TEST_F(HttpServerTest, ATrickleOrAStallTimesOutTwiceAndGivesFalse)
{
    for (const Fault& fault : {Fault::Trickle(10), Fault::Stall(10000)}) {
        const std::string label = fault.StallMilliseconds > 0 ? "stall" : "trickle";
        server->ClearRequests();
        server->AddFile("/slow", testsupport::PatternBytes(3000, 3));
        server->SetFault("/slow", fault);
        YHttpClient client;
        client.SetLowSpeedTime(1);
        client.PrepareDownloadToMemory(FromSystemPath(server->Url("/slow")), nullptr);
        EXPECT_FALSE(client.Perform(5)) << label;
        // After a failed retry the code is 0 for the trickle as well, although its body had begun
        // to arrive. Callers cannot read the server's status from it.
        EXPECT_EQ(client.ResponseCode, 0) << label;
        EXPECT_EQ(server->RequestsFor("/slow").size(), 2u) << label;
        const std::string text = Utf8(client.GetTransferError());
        // The number of seconds appears in libcurl's error buffer and not in the fixed text for
        // the code. The next check makes sure that the fixed text was not kept instead.
        EXPECT_NE(text.find("1 second"), std::string::npos) << label << ": " << text;
        EXPECT_NE(text, CurlText(CURLE_OPERATION_TIMEDOUT)) << label;
    }
}

// A stop request that arrives during the retry of a timed-out download is an abort, as in the
// first attempt: the caller must not take it for a lost connection and try again.
TEST_F(HttpServerTest, AStopRequestDuringTheRetryIsAnAbort)
{
    const std::string payload = testsupport::PatternBytes(3000, 6);
    server->AddFile("/p.pkgm", payload);
    server->SetFault("/p.pkgm", Fault::Trickle(50));
    ProgressState state;
    // The value decides the message of an abort: above 0 it is the text expected below, while at 0
    // the exception carries an empty message.
    state.ProgressValue = 0.5;
    YHttpClient client;
    // Both tries end at this limit. The second one therefore lasts about two seconds, in which the
    // stop request has to arrive.
    client.SetLowSpeedTime(2);
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(dir / "p.pkgm"), 0,
                                 Digests(testsupport::BlockMd5Hex(payload)), &state);
    // Waits until the server has seen a second request, which proves that the retry is under way,
    // and then asks for the stop. Asking earlier would abort the first try and leave the retry
    // untested.
    std::thread stopper([&] {
        // Bounds the wait, so that the thread ends and the join returns even if no retry comes.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server->RequestsFor("/p.pkgm").size() < 2 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The transfer reads and clears the flag on another thread, so the record's lock is held
        // while it is set.
        ScopedLock hold(state.ProgressLock);
        state.AbortRequested = true;
    });
    Thrown t = Catch([&] { client.Perform(5); });
    // Must come before the checks: after the join, AbortRequested can be read without the lock,
    // and a std::thread destroyed while still joinable would end the process.
    stopper.join();
    EXPECT_EQ(server->RequestsFor("/p.pkgm").size(), 2u);
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(t.message, "Current download has been aborted.");
    EXPECT_EQ(t.code, 513);
    // A flag left set would also stop the next download that uses this record.
    EXPECT_FALSE(state.AbortRequested);  // taken by the transfer it stopped
}

TEST_F(HttpServerTest, ACancelledProgressWindowEndsThePerform)
{
    // Stands for a window whose user has cancelled: the first progress report throws. The
    // exception cannot pass through libcurl's C code, so the client keeps it, aborts the transfer
    // and throws it again from Perform.
    class Cancelled : public SilentProgressControls {
    public:
        void SetStageValue(double, int32_t, bool) override
        {
            throw YException(YString("Processing has been cancelled."), ErrorCodeCancelled);
        }
    } window;
    server->AddFile("/big", testsupport::PatternBytes(2 * MiB, 4));
    YHttpClient client;
    client.PrepareDownloadToMemory(FromSystemPath(server->Url("/big")), &window);
    Thrown t = Catch([&] { client.Perform(5); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(t.message, "Processing has been cancelled.");
    // The window's own code survives, not the client's 513, so a caller can tell a cancellation
    // from a failed transfer.
    EXPECT_EQ(t.code, ErrorCodeCancelled);

    SilentProgressControls silent;
    YHttpClient shown;
    shown.PrepareDownloadToMemory(FromSystemPath(server->Url("/big")), &silent);
    EXPECT_TRUE(shown.Perform(5));
    // Progress goes both to stage 0 of the window and to the bar, and both must stand at full
    // after a complete transfer.
    EXPECT_DOUBLE_EQ(silent.GetStageValue(0), 1.0);
    EXPECT_DOUBLE_EQ(silent.GetBarValue(), 1.0);
}

// --- verified file downloads ------------------------------------------------------------------

// The verified downloads run twice: on every processor the test may use (helper threads hash the
// blocks) and on one (the client thread verifies and writes them itself).
enum class Processors { All, One };

// Repeats the file tests under two processor masks, since the client chooses between helper
// threads and its own thread by the processors the process may use. The verifier is made with the
// first received bytes, so a mask set in SetUp is in force by then.
class VerifiedDownloadTest : public HttpServerTest, public ::testing::WithParamInterface<Processors> {
protected:
    void SetUp() override
    {
        HttpServerTest::SetUp();
        // Remembers the mask so that TearDown can restore it; the other tests of the process would
        // otherwise stay on one processor.
        ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
        if (GetParam() == Processors::One) {
            cpu_set_t one;
            CPU_ZERO(&one);
            // Picks the processor the thread is running on, which is certain to be allowed.
            // Processor 0 might lie outside the mask of a container. Threads started from here on
            // inherit the single processor.
            CPU_SET(sched_getcpu(), &one);
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        }
    }
    void TearDown() override
    {
        sched_setaffinity(0, sizeof saved, &saved);
        HttpServerTest::TearDown();
    }

private:
    cpu_set_t saved{};
};

// The last argument names the variants, so a failing test ends in /All or /One instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Processors, VerifiedDownloadTest, ::testing::Values(Processors::All, Processors::One),
                         [](const ::testing::TestParamInfo<Processors>& info) {
                             return info.param == Processors::All ? "All" : "One";
                         });

// The sizes cover an exact number of blocks and several short last ones: 5,000,000 bytes are four
// blocks and 805,696 bytes, 10,000,000 are nine and 562,816, and 17 MiB + 3 ends in a block of
// three bytes.
TEST_P(VerifiedDownloadTest, VerifiedDownloadsOfSeveralSizes)
{
    struct Case {
        size_t size;
        bool upperCase;
        int extraDigests;
    } cases[] = {{2 * MiB, false, 1},
                 {2 * MiB + MiB / 2, true, 0},
                 {5000000, false, 0},
                 {10000000, true, 0},
                 // More blocks than a group of sixteen, the widest.
                 {17 * MiB + 3, false, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string payload = testsupport::PatternBytes(c.size, 11 + n);
        const std::string urlPath = "/pkg/p" + std::to_string(n) + ".pkgm";
        server->AddFile(urlPath, payload);
        std::vector<std::string> hex = testsupport::BlockMd5Hex(payload);
        // Digests may be written in either case, so some payloads are checked against capital
        // letters.
        for (std::string& d : hex)
            if (c.upperCase)
                d = testsupport::ToUpperAscii(d);
        // A payload of 2 MiB has blocks 0 and 1 only. A digest at index 2 must be ignored and not
        // be compared with an empty last block.
        for (int i = 0; i < c.extraDigests; ++i)
            hex.push_back("00000000000000000000000000000000");
        const std::string target = dir / ("out" + std::to_string(n) + ".pkgm");
        YHttpClient client;
        client.RestrictToHttps();
        client.PrepareDownloadToFile(FromSystemPath(server->Url(urlPath)), FromSystemPath(target), 0, Digests(hex),
                                     nullptr);
        // Removes the limit on the whole transfer, so a large file is bounded only by the
        // low-speed rule.
        client.SetTimeout(0);
        EXPECT_TRUE(client.Perform(5)) << c.size;
        EXPECT_EQ(client.VerifiedBytes.load(), c.size);
        EXPECT_FALSE(client.Md5Mismatch);
        EXPECT_TRUE(testsupport::ReadFileBytes(target) == payload) << c.size;
        // Written whole from its first byte: the identity is the file's as the transfer left it.
        platform::FileIdentity written;
        EXPECT_TRUE(client.GetWrittenFile(written)) << c.size;
        EXPECT_EQ(written, IdentityNow(target)) << c.size;
        EXPECT_EQ(written.size, static_cast<int64_t>(c.size));
        ++n;
    }
}

TEST_P(VerifiedDownloadTest, AMissingLastDigestFailsAfterTheFullBlocks)
{
    const std::string payload = testsupport::PatternBytes(2 * MiB + MiB / 2, 5);
    server->AddFile("/p.pkgm", payload);
    std::vector<std::string> hex = testsupport::BlockMd5Hex(payload);
    // Removes the digest of block 2, the half block at the end. An index past the list counts as a
    // mismatch, so unchecked bytes are never accepted for want of a digest.
    hex.pop_back();
    const std::string target = dir / "p.pkgm";
    YHttpClient client;
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(target), 0, Digests(hex),
                                 nullptr);
    Thrown t = Catch([&] { client.Perform(5); });
    // This wording belongs to the short last block, which is judged after the transfer. A full
    // block that fails during the transfer gives "MD5 mismatch detected, retrying.".
    EXPECT_EQ(t.message, "MD5 mismatch detected after retries.");
    EXPECT_EQ(t.code, 513);
    platform::FileIdentity written;
    EXPECT_FALSE(client.GetWrittenFile(written));
    // Blocks 0 and 1 had matching digests and stay, so a later call can resume at 2 MiB.
    EXPECT_EQ(client.VerifiedBytes.load(), 2 * MiB);
    EXPECT_EQ(std::filesystem::file_size(target), 2 * MiB);
}

TEST_P(VerifiedDownloadTest, ACorruptBlockStopsAtTheLastGoodOneAndResumeCompletes)
{
    const std::string payload = testsupport::PatternBytes(3 * MiB + 1000, 6);
    server->AddFile("/p.pkgm", payload);
    YStringArray digests = Digests(testsupport::BlockMd5Hex(payload));
    // Byte 1,060,921 lies in block 1, so block 0 is kept and block 1 is dropped whole, its good
    // first 12,345 bytes included. The fault applies to one request, and the resumed download gets
    // the right bytes.
    Fault corrupt = Fault::Corrupt(MiB + 12345);
    corrupt.Times = 1;
    server->SetFault("/p.pkgm", corrupt);
    const std::string target = dir / "p.pkgm";
    {
        YHttpClient client;
        client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(target), 0, digests,
                                     nullptr);
        Thrown t = Catch([&] { client.Perform(5); });
        EXPECT_EQ(t.message, "MD5 mismatch detected, retrying.");
        EXPECT_TRUE(client.Md5Mismatch);
        EXPECT_EQ(client.VerifiedBytes.load(), MiB);
        platform::FileIdentity written;
        EXPECT_FALSE(client.GetWrittenFile(written));
    }
    EXPECT_EQ(std::filesystem::file_size(target), MiB);
    EXPECT_TRUE(testsupport::ReadFileBytes(target) == payload.substr(0, MiB));

    server->ClearRequests();
    YHttpClient resumed;
    // The full digest list is passed again. The offset selects where checking starts: 1,048,576 /
    // 1,048,576 = index 1.
    resumed.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(target), MiB, digests,
                                  nullptr);
    // Counting starts at the offset, so VerifiedBytes is the length of the good file and not the
    // size of this transfer.
    EXPECT_EQ(resumed.VerifiedBytes.load(), MiB);
    EXPECT_TRUE(resumed.Perform(5));
    EXPECT_EQ(resumed.ResponseCode, 206);
    auto seen = server->Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Header("Range"), "bytes=1048576-");
    EXPECT_EQ(resumed.VerifiedBytes.load(), payload.size());
    EXPECT_TRUE(testsupport::ReadFileBytes(target) == payload);
    // Its first block was not written by this transfer, so the file is not vouched for whole.
    platform::FileIdentity written;
    EXPECT_FALSE(resumed.GetWrittenFile(written));
}

// A server may answer a range request with the whole body. Written at the resume offset, byte 0 of
// the payload would land at byte 1,048,576, so the client has to notice this before it writes
// anything.
TEST_F(HttpServerTest, AServerIgnoringTheRangeGetsThePartialFileDeleted)
{
    const std::string payload = testsupport::PatternBytes(2 * MiB, 7);
    server->AddFile("/p.pkgm", payload);
    server->SetFault("/p.pkgm", Fault::WholeBodyIgnoringRange());
    const std::string target = dir.Write("p.pkgm", payload.substr(0, MiB));
    YHttpClient client;
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(target), MiB,
                                 Digests(testsupport::BlockMd5Hex(payload)), nullptr);
    Thrown t = Catch([&] { client.Perform(5); });
    EXPECT_EQ(t.message,
              "Server refused partial download (Range Error). Temporary file deleted, restarting from scratch.");
    // With the partial file gone, the caller's next attempt has nothing to resume and begins at
    // offset 0. Perform itself only throws and does not restart.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_P(VerifiedDownloadTest, AConnectionClosedMidBlockLeavesOnlyVerifiedBlocks)
{
    const std::string payload = testsupport::PatternBytes(3 * MiB, 8);
    server->AddFile("/p.pkgm", payload);
    // 2,092,152 bytes arrive: block 0 in full and block 1 without its last 5,000 bytes. The
    // unfinished block cannot be checked, so none of it reaches the file.
    server->SetFault("/p.pkgm", Fault::CloseAfter(2 * MiB - 5000));
    const std::string target = dir / "p.pkgm";
    YHttpClient client;
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(target), 0,
                                 Digests(testsupport::BlockMd5Hex(payload)), nullptr);
    Thrown t = Catch([&] { client.Perform(5); });
    EXPECT_TRUE(t.thrown);
    // A connection that breaks after data has arrived is thrown at once. The silent retry is for
    // connection failures and time-outs.
    EXPECT_EQ(t.message, CurlText(CURLE_PARTIAL_FILE));
    EXPECT_EQ(client.VerifiedBytes.load(), MiB);
    EXPECT_EQ(std::filesystem::file_size(target), MiB);
}

TEST_F(HttpServerTest, OpeningTheTargetFile)
{
    server->AddFile("/small", "tiny");
    YStringArray digests = Digests(testsupport::BlockMd5Hex("tiny"));
    // Resuming a file that does not exist fails and creates nothing.
    const std::string missing = dir / "missing.pkgm";
    {
        YHttpClient client;
        // The failure comes from the preparation, before any request, since the file is opened
        // there.
        Thrown t = Catch([&] {
            client.PrepareDownloadToFile(FromSystemPath(server->Url("/small")), FromSystemPath(missing), MiB, digests,
                                         nullptr);
        });
        EXPECT_EQ(t.message, "Failed to open file " + missing + " for writing.");
        EXPECT_EQ(t.code, 513);
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
    // A fresh download creates the missing folders; an existing file is truncated first.
    const std::string nested = dir / "a/b/c/new.pkgm";
    {
        YHttpClient client;
        client.PrepareDownloadToFile(FromSystemPath(server->Url("/small")), FromSystemPath(nested), 0, digests,
                                     nullptr);
        EXPECT_TRUE(client.Perform(5));
        EXPECT_EQ(testsupport::ReadFileBytes(nested), "tiny");
    }
    // Longer than the new content on purpose: without truncation the file would keep 4,996 bytes
    // of the old text after "tiny".
    const std::string existing = dir.Write("existing.pkgm", std::string(5000, 'z'));
    {
        YHttpClient client;
        client.PrepareDownloadToFile(FromSystemPath(server->Url("/small")), FromSystemPath(existing), 0, digests,
                                     nullptr);
        EXPECT_TRUE(client.Perform(5));
        EXPECT_EQ(testsupport::ReadFileBytes(existing), "tiny");
    }
    // A symbolic link at the target is refused, fresh or resumed; its target stays untouched.
    const std::string victim = dir.Write("victim", "keep me");
    const std::string link = dir / "link.pkgm";
    std::filesystem::create_symlink(victim, link);
    // A fresh start and a resume open the file in different modes, and both have to refuse the
    // link. Following it at offset 0 would empty the file it points to.
    for (uint64_t offset : {uint64_t(0), uint64_t(MiB)}) {
        YHttpClient client;
        Thrown t = Catch([&] {
            client.PrepareDownloadToFile(FromSystemPath(server->Url("/small")), FromSystemPath(link), offset, digests,
                                         nullptr);
        });
        EXPECT_EQ(t.message, "Failed to open file " + link + " for writing.");
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me");
    }
}

// Linux's /dev/full can be opened, but every write to it fails with "No space left on device",
// which gives a full disk without filling one.
TEST_P(VerifiedDownloadTest, AFullDiskIsReportedAndNothingIsCounted)
{
    const std::string payload = testsupport::PatternBytes(2 * MiB + 100, 9);
    server->AddFile("/p.pkgm", payload);
    YStringArray digests = Digests(testsupport::BlockMd5Hex(payload));
    const std::string expected = "Error writing to file \"/dev/full\", error \"No space left on device\".";
    for (uint64_t offset : {uint64_t(0), uint64_t(MiB)}) {
        YHttpClient client;
        client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), YString("/dev/full"), offset, digests,
                                     nullptr);
        Thrown t = Catch([&] { client.Perform(5); });
        EXPECT_EQ(t.message, expected) << offset;
        EXPECT_EQ(t.code, 513);
        // A block is counted after its write has succeeded, so the count stays at the prepared
        // offset. Counting earlier would make a later resume skip bytes that are not in the file.
        EXPECT_EQ(client.VerifiedBytes.load(), offset);
    }
    // The device must still be there: a client that deleted its target after a failure and created
    // a new one would have left a regular file.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    // The last, short block is written by Perform itself: the same report.
    const std::string tail = "short";
    // Five bytes never fill a block, so they are written by the step after the transfer and not by
    // the receiving callback. The error has to come out of Perform all the same.
    server->AddFile("/short", tail);
    YHttpClient client;
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/short")), YString("/dev/full"), 0,
                                 Digests(testsupport::BlockMd5Hex(tail)), nullptr);
    EXPECT_EQ(Catch([&] { client.Perform(5); }).message, expected);
    EXPECT_EQ(client.VerifiedBytes.load(), 0u);
}

TEST_P(VerifiedDownloadTest, AbortRequestsEndTheDownload)
{
    const std::string payload = testsupport::PatternBytes(2 * MiB, 10);
    server->AddFile("/p.pkgm", payload);
    // At a progress of 0 the abort is thrown with an empty message, and above 0 with a text. The
    // code is 513 in both cases, so a caller has to compare the message to recognise a stop
    // request.
    for (double progressValue : {0.0, 0.5}) {
        ProgressState state;
        // Set before Perform, so the first progress callback already finds it.
        state.AbortRequested = true;
        state.ProgressValue = progressValue;
        YHttpClient client;
        client.PrepareDownloadToFile(FromSystemPath(server->Url("/p.pkgm")), FromSystemPath(dir / "p.pkgm"), 0,
                                     Digests(testsupport::BlockMd5Hex(payload)), &state);
        Thrown t = Catch([&] { client.Perform(5); });
        EXPECT_TRUE(t.thrown);
        EXPECT_EQ(t.message, progressValue == 0.0 ? "" : "Current download has been aborted.");
        EXPECT_EQ(t.code, 513);
        EXPECT_FALSE(state.AbortRequested);
    }
}

// Reads the log back and compares it with the shared record: the form of the lines, how many there
// are, and that the counts do not fall.
TEST_P(VerifiedDownloadTest, ProgressTextsAndLogLinesOncePerMiB)
{
    const std::string payload = testsupport::PatternBytes(10000000, 12);
    server->AddFile("/big.pkgm", payload);
    ProgressState state;
    state.ItemName = YString("X");
    state.IsPackage = true;
    state.ExpectedBytes = static_cast<double>(payload.size());
    state.SliceStart = 0.0f;
    state.SliceEnd = 1.0f;
    YMemoryStream log;
    YHttpClient client;
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/big.pkgm")), FromSystemPath(dir / "big.pkgm"), 0,
                                 Digests(testsupport::BlockMd5Hex(payload)), &state);
    // Log is only a pointer, set after the preparation and before the transfer. The stream belongs
    // to the test and is declared before the client, so it outlives it.
    client.Log = &log;
    EXPECT_TRUE(client.Perform(5));
    EXPECT_EQ(state.TransferredBytes, static_cast<int64_t>(payload.size()));

    std::string text(reinterpret_cast<const char*>(log.GetData()), log.GetLength());
    // Matches a whole line: the local time, the speed with two decimals, the downloaded MiB as
    // group 1 and the remaining time as two units, such as "3 min, 20 sec".
    const std::regex pattern(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Downloading package X \.\.\. \d+\.\d\d MB/s, downloaded (\d+) MB, remaining \d+ (min|hours|days), \d+ (sec|min|hours))");
    std::vector<int> downloaded;
    std::string lastLine;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Each line has to end with a line feed; a line cut off at the end of the log fails here.
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, pattern)) << line;
        downloaded.push_back(std::stoi(m[1]));
        lastLine = line;
        start = end + 1;
    }
    // 10,000,000 bytes are 9.54 MiB: at most one text per received MiB, so at most nine (libcurl
    // calls back after each batch of reads, which may hold several MiB).
    EXPECT_GE(downloaded.size(), 1u);
    EXPECT_LE(downloaded.size(), 9u);
    for (size_t i = 1; i < downloaded.size(); ++i)
        EXPECT_GE(downloaded[i], downloaded[i - 1]);
    ASSERT_GT(lastLine.size(), 20u);
    // The time "YYYY-MM-DD HH:MM:SS" takes 19 characters and the blank one more, so the shared
    // status text starts at index 20. The length check before it keeps substr within the string.
    EXPECT_EQ(Utf8(state.StatusText), lastLine.substr(20));  // the line is the time, a blank, the text
    // The exact end value is not required, because the last report may come before the last bytes
    // have been verified.
    EXPECT_GT(state.ProgressValue, 0.8);
    EXPECT_LE(state.ProgressValue, 1.0);
}

namespace {

// A log that notes the shared progress value with every line it gets (the progress callback
// writes the line on the transfer's thread, right after setting the value).
class ProgressRecordingLog : public YMemoryStream {
public:
    explicit ProgressRecordingLog(const ProgressState& state) : state(state) {}
    // Takes the value before the line is stored, so values[i] belongs to line i. libcurl runs its
    // callbacks on the thread that called Perform, so the vector needs no lock.
    void WriteTextLine(const YString& text, bool lineFeedOnly) override
    {
        values.push_back(state.ProgressValue);
        YMemoryStream::WriteTextLine(text, lineFeedOnly);
    }
    std::vector<double> values;

private:
    // A reference, so the record must be declared before the log and outlive it.
    const ProgressState& state;
};

}  // namespace

TEST_F(HttpServerTest, AResumedAddOnReportsItsResumedShareFromTheFirstText)
{
    const std::string payload = testsupport::PatternBytes(10000000, 13);
    server->AddFile("/addon.pkgm", payload);
    const uint64_t offset = 4 * MiB;
    const std::string target = dir.Write("addon.pkgm", payload.substr(0, offset));
    ProgressState state;
    state.ItemName = YString("Y");
    state.IsPackage = false;
    state.ExpectedBytes = static_cast<double>(payload.size());
    // Tells the record how much was there before the transfer. Without it the share would start
    // near 0 and not at the 0.42 that is already on disk.
    state.ResumedBytes = static_cast<double>(offset);
    ProgressRecordingLog log(state);
    YHttpClient client;
    client.PrepareDownloadToFile(FromSystemPath(server->Url("/addon.pkgm")), FromSystemPath(target), offset,
                                 Digests(testsupport::BlockMd5Hex(payload)), &state);
    client.Log = &log;
    EXPECT_TRUE(client.Perform(5));
    EXPECT_TRUE(testsupport::ReadFileBytes(target) == payload);
    // Counts this transfer alone, 10,000,000 - 4,194,304 = 5,805,696 bytes, unlike the
    // "downloaded" figure in the text.
    EXPECT_EQ(state.TransferredBytes, static_cast<int64_t>(payload.size() - offset));

    // 4 MiB of 10,000,000 bytes are 0.42 of the file: no text shows less, and none goes back.
    ASSERT_FALSE(log.values.empty());
    // The first text comes after at least one received MiB: (4,194,304 + 1,048,576) / 10,000,000 =
    // 0.524288. The small allowance absorbs rounding in the division.
    EXPECT_GE(log.values.front(), static_cast<double>(offset + MiB) / 10000000.0 - 1e-9);
    for (size_t i = 0; i < log.values.size(); ++i) {
        EXPECT_GE(log.values[i], 0.4) << i;
        EXPECT_LE(log.values[i], 1.0) << i;
        if (i > 0) {
            EXPECT_GE(log.values[i], log.values[i - 1]) << i;
        }
    }
    // "downloaded" counts the resumed part too, and the text names an add-on.
    std::string text(reinterpret_cast<const char*>(log.GetData()), log.GetLength());
    // Looks at the start of the log, where the two \S+ stand for the date and the time. The rest
    // of the line is left open, since its form is checked in the test of the full download.
    const std::regex first(R"(^\S+ \S+ Downloading addon Y \.\.\. \d+\.\d\d MB/s, downloaded (\d+) MB, )");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, first)) << text;
    EXPECT_GE(std::stoi(m[1]), 4);
}
