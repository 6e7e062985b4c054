// The HTTPS client without a server: header lines, the in-memory response, the progress rules and
// the status text.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "core/testsupport/TextConversions.h"
#include "io/ProgressControls.h"
#include "io/ProgressState.h"
#include "io/YHttpClient.h"
#include "testsupport/TestData.h"

using testsupport::Utf8;

namespace {

// Runs the callable and turns a thrown YException into its message, so that a test can compare
// text. When nothing is thrown, the marker text makes the comparison fail with a readable result,
// and code keeps the caller's value. Other exception types pass through to the test framework.
template <typename F>
std::string ThrownMessage(F&& f, int32_t* code = nullptr)
{
    try {
        f();
    } catch (const YException& e) {
        if (code)
            *code = e.code;
        return Utf8(e.message);
    }
    return "<nothing thrown>";
}

// Plays the part of libcurl's write callback: element size 1, the byte count, and the client as
// user pointer. The callback must return the full count, because libcurl takes any other number as
// a write error. The copy supplies a writable buffer. A failed ASSERT leaves only this helper, not
// the calling test.
void Feed(YHttpClient& client, const std::string& bytes)
{
    std::string copy = bytes;
    ASSERT_EQ(YHttpClient::OnMemoryData(copy.data(), 1, copy.size(), &client), copy.size());
}

// The line is taken by value because the callback wants a writable buffer. As with body data, the
// returned count must equal the size given, or libcurl would end the transfer.
void Header(YHttpClient& client, std::string line)
{
    EXPECT_EQ(YHttpClient::OnHeaderLine(line.data(), 1, line.size(), &client), line.size());
}

}  // namespace

TEST(HttpClientSetup, HttpVersionFollowsFeatureBits)
{
    EXPECT_EQ(YHttpClient::ChooseHttpVersion(0), CURL_HTTP_VERSION_1_1);
    EXPECT_EQ(YHttpClient::ChooseHttpVersion(CURL_VERSION_HTTP2), CURL_HTTP_VERSION_2_0);
    EXPECT_EQ(YHttpClient::ChooseHttpVersion(CURL_VERSION_HTTP3), CURL_HTTP_VERSION_3);
    // With both bits set HTTP/3 wins, so its bit has to be looked at before the HTTP/2 one. Bits
    // that have nothing to do with the protocol version leave the choice at 1.1.
    EXPECT_EQ(YHttpClient::ChooseHttpVersion(CURL_VERSION_HTTP2 | CURL_VERSION_HTTP3), CURL_HTTP_VERSION_3);
    EXPECT_EQ(YHttpClient::ChooseHttpVersion(CURL_VERSION_SSL | CURL_VERSION_IPV6), CURL_HTTP_VERSION_1_1);
    // What this system's libcurl offers: HTTP/2, never HTTP/3.
    curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    // This expectation depends on the libcurl installed on the machine and fails where its feature
    // bits differ.
    EXPECT_EQ(YHttpClient::ChooseHttpVersion(info->features), CURL_HTTP_VERSION_2_0);
}

TEST(HttpClientSetup, PlatformTlsIsReportedAsAvailable)
{
    EXPECT_TRUE(YHttpClient::IsPlatformTls("OpenSSL/3.0.11"));
    EXPECT_TRUE(YHttpClient::IsPlatformTls("schannel"));
    // The comparison is exact in case, and "OpenSSL" counts only with the slash after it, which is
    // why "OpenSSLx" is refused. A null name gives false instead of being read.
    EXPECT_FALSE(YHttpClient::IsPlatformTls("Schannel/2"));
    EXPECT_FALSE(YHttpClient::IsPlatformTls("GnuTLS/3.7"));
    EXPECT_FALSE(YHttpClient::IsPlatformTls("OpenSSLx"));
    EXPECT_FALSE(YHttpClient::IsPlatformTls(nullptr));
    YHttpClient client;
    EXPECT_TRUE(client.TlsIsSchannel);
    // -1 means that no response has been received yet; the block size starts at 1 MiB.
    EXPECT_EQ(client.ResponseCode, -1);
    EXPECT_EQ(client.BlockSize, 1048576u);
}

TEST(HttpHeaders, HeaderLinesAreCollectedPerResponse)
{
    YHttpClient client;
    Header(client, "HTTP/1.1 302 Found\r\n");
    Header(client, "Location: https://x/y\r\n");
    Header(client, "X-A:  v\r\n");
    // Two fields from three lines: the status line itself is not stored.
    EXPECT_EQ(client.ResponseHeaders.GetCount(), 2);
    // A new status line: only the final response's fields remain.
    Header(client, "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(client.ResponseHeaders.GetCount(), 0);
    Header(client, "X-A:  v\r\n");
    // This line, the next one and the blank line add nothing: a field needs a colon with at least
    // one character before it.
    Header(client, ":starts with a colon\r\n");
    Header(client, "no colon at all\r\n");
    Header(client, "\r\n");
    // A tab after the colon is stripped like a space, and a line ending in a bare line feed is
    // accepted too.
    Header(client, "Content-Type:\ttext/plain; charset=x\n");
    Header(client, "Empty:\r\n");
    Header(client, "x-a: second\r\n");
    // The four are X-A, Content-Type, Empty and x-a, kept in the order of arrival.
    ASSERT_EQ(client.ResponseHeaders.GetCount(), 4);
    AttributeNode* first = client.ResponseHeaders.GetNode(0);
    EXPECT_EQ(Utf8(first->key.GetNameString()), "X-A");
    EXPECT_EQ(Utf8(first->value.ToText()), "v");
    EXPECT_EQ(Utf8(client.ResponseHeaders.GetText(YKey("content-type"))), "text/plain; charset=x");
    EXPECT_EQ(Utf8(client.ResponseHeaders.GetText(YKey("EMPTY"))), "");
    // The empty text alone would not prove that the field is there; the node found does.
    EXPECT_NE(client.ResponseHeaders.Find(YKey("empty")), nullptr);
    // Names compare without case; the first match wins, equal names stay.
    EXPECT_EQ(Utf8(client.ResponseHeaders.GetText(YKey("x-A"))), "v");
    EXPECT_EQ(Utf8(client.ResponseHeaders.GetNode(3)->value.ToText()), "second");
    // Bytes are taken as characters, without UTF-8 decoding.
    Header(client, "Raw: \xc3\xa4\r\n");
    EXPECT_EQ(client.ResponseHeaders.GetText(YKey("raw")), YString(u"\u00c3\u00a4"));
    // A short line that only looks like a status line is a field line (and is ignored here).
    Header(client, "HTTP\r\n");
    // Five is the four from before plus Raw. Had "HTTP" been taken as a status line, the count
    // would be 0; as a field line it lacks a colon and is dropped.
    EXPECT_EQ(client.ResponseHeaders.GetCount(), 5);
}

TEST(HttpResponse, LinesRestAndTextOfTheMemoryResponse)
{
    YHttpClient client;
    // Before any Prepare call there is no memory response, and reading is an error rather than an
    // empty text.
    EXPECT_EQ(ThrownMessage([&] { client.ReadResponseLine(); }), "The HTTP response was not downloaded into memory.");
    client.PrepareDownloadToMemory(YString("https://127.0.0.1/x"), nullptr);
    // Once prepared, a response without data reads as empty. These early reads do not end the
    // reading: the "a" fed next is still found.
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "");
    EXPECT_EQ(Utf8(client.ReadResponseRest()), "");
    Feed(client, "a\n");
    Feed(client, "b");
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "a");
    // The last line has no line feed; the end of the data closes it.
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "b");
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "");
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "");
    EXPECT_EQ(Utf8(client.ReadResponseRest()), "");
    // New data after the end marker is not read: the marker stays.
    Feed(client, "\nc\n");
    EXPECT_EQ(Utf8(client.ReadResponseLine()), "");

    YHttpClient second;
    second.PrepareGet(YString("https://127.0.0.1"), YString("/x"), nullptr);
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // The count is 6 for the first two lines, 10 for the one with the zero, and 5 each for "four"
    // and "five".
    Feed(second, std::string("one\r\n\ntwo\0three\nfour\nfive\n", 26));
    EXPECT_EQ(Utf8(second.ReadResponseLine()), "one\r");  // a carriage return stays
    EXPECT_EQ(Utf8(second.ReadResponseLine()), "");       // the empty line
    EXPECT_EQ(Utf8(second.ReadResponseLine()), "two");    // cut at the zero byte
    // The cut shortens only the returned text. Reading has moved past the whole line, so "three"
    // is skipped and "four" comes next.
    EXPECT_EQ(Utf8(second.ReadResponseLine()), "four");
    // The rest starts at the current read position and keeps its line feed, unlike a single line.
    EXPECT_EQ(Utf8(second.ReadResponseRest()), "five\n");
    EXPECT_EQ(Utf8(second.ReadResponseRest()), "");
    EXPECT_EQ(Utf8(second.ReadResponseLine()), "");
    // The whole text does not depend on the read position, which is at the end by now, but it too
    // stops at the zero byte.
    EXPECT_EQ(Utf8(second.GetResponseText()), "one\r\n\ntwo");
    // Bytes become characters one by one.
    YHttpClient third;
    third.PrepareDownloadToMemory(YString("https://127.0.0.1/x"), nullptr);
    Feed(third, "\xe4\xc3\xa4\n\xff");
    EXPECT_EQ(third.ReadResponseLine(), YString(u"\u00e4\u00c3\u00a4"));
    EXPECT_EQ(third.ReadResponseRest(), YString(u"\u00ff"));
}

TEST(HttpResponse, CopyResponseToAndFileDownloadsHaveNoMemoryResponse)
{
    testsupport::TempFolder dir;
    YHttpClient client;
    client.PrepareDownloadToMemory(YString("https://127.0.0.1/x"), nullptr);
    Feed(client, "0123456789");
    YMemoryStream target;
    target.Write("old content", 11);
    // The target is replaced, not appended to: its 11 old bytes give way to the first 3 of the
    // response, and its position goes back to the start.
    client.CopyResponseTo(target, 3);
    EXPECT_EQ(target.GetLength(), 3);
    EXPECT_EQ(target.GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), 3), "012");
    // A limit above the response size copies what there is, here 10 bytes. A limit of 0 copies
    // nothing and still empties the target.
    client.CopyResponseTo(target, INT64_MAX);
    EXPECT_EQ(target.GetLength(), 10);
    client.CopyResponseTo(target, 0);
    EXPECT_EQ(target.GetLength(), 0);

    YStringArray digests;
    // Preparing a file download on the same client drops the memory response, so the ten bytes fed
    // above can no longer be read.
    client.PrepareDownloadToFile(YString("https://127.0.0.1/x"), PathFromSystem(dir / "f.bin"), 0, digests, nullptr);
    const std::string expected = "The HTTP response was not downloaded into memory.";
    int32_t code = 0;
    EXPECT_EQ(ThrownMessage([&] { client.GetResponseText(); }, &code), expected);
    EXPECT_EQ(code, 513);
    EXPECT_EQ(ThrownMessage([&] { client.ReadResponseLine(); }), expected);
    EXPECT_EQ(ThrownMessage([&] { client.ReadResponseRest(); }), expected);
    EXPECT_EQ(ThrownMessage([&] { client.CopyResponseTo(target, 5); }), expected);
    // The memory writer has nowhere to write, and does not fail.
    Feed(client, "ignored");
}

TEST(HttpPrepare, PostAndGetUrls)
{
    AttributeArray parameters;
    parameters.Add(YString("name"), YVariant(YString(u"a b")));
    parameters.Add(YString("count"), YVariant(static_cast<int32_t>(3)));
    YHttpClient withScheme;
    withScheme.PreparePost(YString("https://example.org"), YString("/p"), &parameters);
    YHttpClient withoutScheme;
    withoutScheme.PreparePost(YString("example.org"), YString("/p"), nullptr);
    // A POST address gets the scheme and port 443 when the host lacks them, so both ways of
    // writing the host give the same address.
    EXPECT_EQ(Utf8(withScheme.GetUrl()), "https://example.org:443/p");
    EXPECT_EQ(withScheme.GetUrl(), withoutScheme.GetUrl());
    EXPECT_EQ(withScheme.ResponseCode, -1);
    // A port written with the host is kept, also after an IPv6 literal.
    const struct {
        const char* host;
        const char* url;
    } ports[] = {
        {"https://example.org:8443", "https://example.org:8443/p"},
        {"127.0.0.1:5000", "https://127.0.0.1:5000/p"},
        {"[::1]", "https://[::1]:443/p"},
        {"[::1]:9", "https://[::1]:9/p"},
    };
    // The colons inside the brackets of an IPv6 literal are no port separator: "[::1]" still gets
    // 443, while "[::1]:9" keeps 9.
    for (const auto& c : ports) {
        YHttpClient post;
        post.PreparePost(YString::FromLatin1(c.host), YString("/p"), nullptr);
        EXPECT_EQ(Utf8(post.GetUrl()), c.url) << c.host;
    }

    YHttpClient get;
    get.PrepareGet(YString("https://example.org"), YString("/q"), &parameters);
    // Unlike POST, GET adds no port here. Parameters follow in the order they were added, the
    // space becomes %20 and the number is written as text.
    EXPECT_EQ(Utf8(get.GetUrl()), "https://example.org/q?name=a%20b&count=3");
    AttributeArray empty;
    YHttpClient bare;
    bare.PrepareGet(YString("https://example.org"), YString("/q"), &empty);
    // An empty parameter list leaves no trailing question mark.
    EXPECT_EQ(Utf8(bare.GetUrl()), "https://example.org/q");
}

// --- progress rules, driven without a transfer ------------------------------------------------

namespace {

// The client is declared last and so destroyed first, while the folder, digests, state and log it
// was given still exist. Keep that order when adding members.
class ProgressRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.PrepareDownloadToFile(YString("https://127.0.0.1/x"), PathFromSystem(dir / "p.bin"), 0, digests, &state);
        client.Log = &log;
        state.ItemName = YString("X");
        state.IsPackage = true;
        // A package of 56 MiB in the slice from 0.25 to 0.75: the full download moves the bar by
        // 0.5, and one MiB by 0.5 / 56.
        state.ExpectedBytes = 56.0 * 1048576;
        state.SliceStart = 0.25f;
        state.SliceEnd = 0.75f;
    }

    std::string LogText() { return std::string(reinterpret_cast<const char*>(log.GetData()), log.GetLength()); }

    testsupport::TempFolder dir;
    YStringArray digests;
    ProgressState state;
    YMemoryStream log;
    YHttpClient client;
};

}  // namespace

TEST_F(ProgressRules, StatusTextOfTheExample)
{
    // 56 - 12 = 44 MiB remain; 44 / 1.25 = 35.2, which rounds to 35 seconds.
    EXPECT_EQ(YHttpClient::RemainingSeconds(56.0 * 1048576, 12 * 1048576ull, 1.25), 35);
    EXPECT_EQ(Utf8(YHttpClient::BuildStatusText(true, YString("X"), 1.25, 12 * 1048576ull + 5, 35)),
              "Downloading package X ... 1.25 MB/s, downloaded 12 MB, remaining 0 min, 35 sec");
    // 3700 seconds are 1 hour, 1 minute and 40 seconds; once hours are shown the seconds are left
    // out.
    EXPECT_EQ(Utf8(YHttpClient::BuildStatusText(false, YString("Y"), 0.5, 0, 3700)),
              "Downloading addon Y ... 0.50 MB/s, downloaded 0 MB, remaining 1 hours, 1 min");
    // Whole MiB only, then rounding to even; nonsense gives 0.
    EXPECT_EQ(YHttpClient::RemainingSeconds(2.9 * 1048576, 0, 4.0), 0);  // 2 / 4 = 0.5 -> 0
    EXPECT_EQ(YHttpClient::RemainingSeconds(6.0 * 1048576, 0, 4.0), 2);  // 1.5 -> 2
    EXPECT_EQ(YHttpClient::RemainingSeconds(1e30, 0, 1.0), 0);
    // 100 MiB at this speed would take 1e14 seconds; such an estimate is given as 0.
    EXPECT_EQ(YHttpClient::RemainingSeconds(1048576.0 * 100, 0, 1e-12), 0);
}

TEST_F(ProgressRules, OneTextPerReceivedMiBAndOnlyWithSpeed)
{
    // The text takes its "downloaded" figure from VerifiedBytes, while the byte count passed to
    // ReportProgress decides when a text is due and where the bar stands. That is why the text
    // says 12 MB after only one received MiB.
    client.VerifiedBytes = 12 * 1048576ull;
    const int64_t expected = static_cast<int64_t>(state.ExpectedBytes);
    // One byte short of a MiB: the transferred count is updated, but no text is made.
    EXPECT_EQ(client.ReportProgress(1.25, expected, 1048575), 0);
    EXPECT_TRUE(state.StatusText.IsEmpty());
    EXPECT_EQ(state.TransferredBytes, 1048575);
    EXPECT_EQ(client.ReportProgress(1.25, expected, 1048576), 0);
    EXPECT_EQ(Utf8(state.StatusText), "Downloading package X ... 1.25 MB/s, downloaded 12 MB, remaining 0 min, 35 sec");
    EXPECT_EQ(state.LastReportedBytes, 1048576u);
    EXPECT_FLOAT_EQ(static_cast<float>(state.ProgressValue), 0.25f + 0.5f / 56.0f);
    std::string line = LogText();
    ASSERT_GE(line.size(), 20u);
    // The first 19 characters of the log line are left out of the comparison. The size check
    // before it matters because substr throws when its start lies beyond the end.
    EXPECT_EQ(line.substr(19), " Downloading package X ... 1.25 MB/s, downloaded 12 MB, remaining 0 min, 35 sec\n");
    // Below the next MiB nothing changes; with speed 0 no text, but the mark moves on.
    client.ReportProgress(1.25, expected, 2 * 1048576 - 1);
    client.ReportProgress(0.0, expected, 3 * 1048576);
    EXPECT_EQ(state.LastReportedBytes, 3 * 1048576u);
    std::string once = LogText();
    EXPECT_EQ(std::count(once.begin(), once.end(), '\n'), 1);
    // One MiB past the mark of 3 MiB, so a text is due again; 44 MiB at 2 MB/s leave 22 seconds.
    client.ReportProgress(2.0, expected, 4 * 1048576);
    std::string text = LogText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(Utf8(state.StatusText), "Downloading package X ... 2.00 MB/s, downloaded 12 MB, remaining 0 min, 22 sec");
}

TEST_F(ProgressRules, AbortsResumedAddOnsAndWindowTargets)
{
    // Abort: consumed by the callback.
    {
        // The inner block releases the lock before ReportProgress runs on this same thread.
        ScopedLock hold(state.ProgressLock);
        state.AbortRequested = true;
    }
    // A nonzero result makes libcurl abort the transfer. The request is cleared with it, so the
    // next call returns 0 and a later transfer is not stopped by an old request.
    EXPECT_EQ(client.ReportProgress(1.0, 100, 0), 1);
    EXPECT_FALSE(state.AbortRequested);
    EXPECT_EQ(client.ReportProgress(1.0, 100, 0), 0);

    // A resumed add-on at 40 % reports at least 0.4 from its first text on.
    state.IsPackage = false;
    state.ExpectedBytes = 10.0 * 1048576;
    state.ResumedBytes = 4.0 * 1048576;
    client.VerifiedBytes = 4 * 1048576ull;
    // 4 MiB resumed plus 1 MiB received, out of 10 MiB expected, gives 0.5.
    client.ReportProgress(3.0, 6 * 1048576, 1048576);
    EXPECT_NEAR(state.ProgressValue, 0.5, 1e-9);
    EXPECT_GE(state.ProgressValue, 0.4);

    // A package is kept inside its slice.
    state.IsPackage = true;
    state.LastReportedBytes = 0;
    // Four times the announced size would carry the bar far beyond the slice; it stops at
    // SliceEnd.
    client.ReportProgress(3.0, 1048576, 4 * 1048576);  // more than announced
    EXPECT_FLOAT_EQ(static_cast<float>(state.ProgressValue), 0.75f);
}

namespace {

// A window that has been cancelled.
class CancelledWindow : public SilentProgressControls {
public:
    // Throws from within the progress update, so the exception starts underneath the client's
    // callback.
    void SetStageValue(double, int32_t, bool) override
    {
        throw YException(YString("Processing has been cancelled."), ErrorCodeCancelled);
    }
};

}  // namespace

TEST(HttpProgressTarget, WindowAndBarGetTheFraction)
{
    SilentProgressControls sink;
    YHttpClient client;
    client.PrepareDownloadToMemory(YString("https://127.0.0.1/x"), &sink);
    EXPECT_EQ(client.ReportProgress(0, 2000, 500), 0);
    // 500 of 2000 bytes is 0.25, and the stage and the bar both receive it. The speed of 0 does
    // not hold it back, as it does with the status text.
    EXPECT_DOUBLE_EQ(sink.GetStageValue(0), 0.25);
    EXPECT_DOUBLE_EQ(sink.GetBarValue(), 0.25);
    // Below 1,025 announced bytes the fraction is 0.
    client.ReportProgress(0, 1024, 1000);
    // The stage stood at 0.25, so this also shows that 0 is really written and not just left
    // unset.
    EXPECT_DOUBLE_EQ(sink.GetStageValue(0), 0.0);

    // The callback never lets the cancellation through libcurl: it aborts and keeps it.
    CancelledWindow cancelled;
    YHttpClient other;
    other.PrepareDownloadToMemory(YString("https://127.0.0.1/x"), &cancelled);
    // libcurl is C code, and an exception must not unwind through its frames. OnProgress therefore
    // has to catch it and answer with 1, which stops the transfer.
    HttpProgressContext context{&cancelled, nullptr, nullptr, &other};
    EXPECT_EQ(YHttpClient::OnProgress(&context, 2000, 10, 0, 0), 1);
}

namespace {

// A log whose next line fails once, as a full disk would make it.
class FailingLog : public YMemoryStream {
public:
    // Number of writes still to fail. It is counted down before the throw, so writing works again
    // once it reaches 0.
    int failures = 1;
    void WriteTextLine(const YString& text, bool lineFeedOnly) override
    {
        if (failures > 0) {
            --failures;
            throw YException(YString("Error writing to file \"quarrio.log\", error \"No space left on device\"."), 256);
        }
        YMemoryStream::WriteTextLine(text, lineFeedOnly);
    }
};

}  // namespace

TEST_F(ProgressRules, AFailingLogGetsTheExceptionLineAndTheTransferGoesOn)
{
    FailingLog failing;
    client.Log = &failing;
    client.VerifiedBytes = 12 * 1048576ull;
    const int64_t expected = static_cast<int64_t>(state.ExpectedBytes);
    // The first write fails and uses up the one failure; the second, which reports the exception,
    // succeeds. The status text is set all the same, and the result 0 keeps the transfer running.
    EXPECT_EQ(client.ReportProgress(1.25, expected, 1048576), 0);
    EXPECT_EQ(Utf8(state.StatusText), "Downloading package X ... 1.25 MB/s, downloaded 12 MB, remaining 0 min, 35 sec");
    std::string text(reinterpret_cast<const char*>(failing.GetData()), failing.GetLength());
    // The comparison covers the whole log: the failed text left nothing behind, and the exception
    // line has no prefix such as the progress lines carry.
    EXPECT_EQ(text,
              "Exception in WriteToLog! Error writing to file \"quarrio.log\", error \"No space left on device\".\n");
    // The next text is logged as usual.
    EXPECT_EQ(client.ReportProgress(2.0, expected, 2 * 1048576), 0);
    text.assign(reinterpret_cast<const char*>(failing.GetData()), failing.GetLength());
    EXPECT_NE(text.find(" Downloading package X ... 2.00 MB/s, downloaded 12 MB, remaining 0 min, 22 sec\n"),
              std::string::npos)
        << text;

    // A log that fails for the exception line too is given up on for that line; nothing escapes.
    failing.failures = 2;
    EXPECT_EQ(client.ReportProgress(2.0, expected, 3 * 1048576), 0);
    EXPECT_EQ(failing.GetLength(), static_cast<int64_t>(text.size()));
}
