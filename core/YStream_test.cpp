/*
 * Checks the default stream operations and the helpers built on them, using small in-memory
 * streams whose missing overrides leave the base behaviour exposed. ReadOnlyStream logs the size
 * each read asked for and RecordingStream the size of each write, so the tests can check how work
 * is split as well as the resulting bytes. The console tests run their body in a forked child with
 * pipes in place of standard input and output, and compare what comes back.
 */
#include "core/YStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/CoreTestHelpers.h"
#include "core/YException.h"
#include "core/YFileStream.h"

namespace {

// A stream that only reads: every other operation is the interface's default.
class ReadOnlyStream : public YStream {
public:
    explicit ReadOnlyStream(std::string bytes) : bytes(std::move(bytes)) {}
    // Hands out what is left, 0 at the end, and logs the count asked for rather than the count
    // returned.
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - at);
        std::memcpy(buffer, bytes.data() + at, static_cast<size_t>(n));
        at += n;
        reads.push_back(count);
        return n;
    }
    std::string bytes;
    int64_t at = 0;
    std::vector<int64_t> reads;
};

// A stream that records what is written, piece by piece; it knows its position and size.
class RecordingStream : public YStream {
public:
    void Write(const void* data, int64_t count) override
    {
        pieces.push_back(count);
        bytes.append(static_cast<const char*>(data), static_cast<size_t>(count));
    }
    std::string bytes;
    std::vector<int64_t> pieces;
};

// A stream without any operation of its own.
class BareStream : public YStream {};

using coretest::ExpectThrows;

// The explicit length keeps zero bytes inside the text, where a conversion from a plain C string
// would stop.
std::string Bytes(const char* text, size_t n)
{
    return std::string(text, n);
}

TEST(YStream, DefaultsNameTheMissingService)
{
    BareStream s;
    char buffer[8];
    // WriteZeros and Seek are listed with the service they depend on: their defaults run until
    // they reach the unsupported Write or Read.
    struct Case {
        std::function<void()> action;
        const char* service;
    } cases[] = {
        {[&] { s.GetSubstream(); }, "return substream"},
        {[&] { s.Write("x", 1); }, "write to stream"},
        {[&] { s.Read(buffer, 1); }, "read from stream"},
        {[&] { s.GetPosition(); }, "get stream position"},
        {[&] { s.Flush(); }, "flush stream"},
        {[&] { s.IsEnd(); }, "end of stream test"},
        {[&] { s.Truncate(); }, "truncate stream"},
        {[&] { s.GetSize(); }, "stream size detection"},
        {[&] { s.WriteZeros(1); }, "write to stream"},
        {[&] { s.Seek(1, YStream::FromCurrent); }, "read from stream"},
    };
    for (const Case& c : cases)
        ExpectThrows(c.action, std::string("Service \"") + c.service + "\" is not implemented.", 1);
    EXPECT_TRUE(s.IsOpen());
    // The bad origin has to be rejected before the position is asked for, or this stream would
    // fail with code 1 instead.
    ExpectThrows([&] { s.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST(YStream, ForwardSeekByReadingAndBackwardRefused)
{
    ReadOnlyStream s("0123456789");
    s.Seek(3, YStream::FromCurrent);
    char c = 0;
    ASSERT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, '3');
    // Origin 0 needs the position, which this kind does not have.
    ExpectThrows([&] { s.Seek(0, YStream::FromStart); }, "Service \"get stream position\" is not implemented.", 1);
    ExpectThrows([&] { s.Seek(-1, YStream::FromCurrent); }, "Service \"backward seek in a stream\" is not implemented.",
                 1);
    // Beyond the end: stops there without error.
    s.Seek(5000, YStream::FromCurrent);
    EXPECT_EQ(s.at, 10);
    // The seek asked for 1024 bytes, got the 6 that were left and stopped at that short read.
    EXPECT_EQ(s.reads.back(), 1024);

    // With a position and a size (a file), origins 0 and 2 work through the default too.
    YMemoryStream m;
    m.Write("abcdef", 6);
    m.Seek(0, YStream::FromStart);
    // The qualified call runs the base version of Seek, while GetPosition and GetSize inside it
    // still go to the memory stream.
    m.YStream::Seek(4, YStream::FromStart);
    EXPECT_EQ(m.GetPosition(), 4);
    m.YStream::Seek(-1, YStream::FromEnd);
    EXPECT_EQ(m.GetPosition(), 5);
    ExpectThrows([&] { m.YStream::Seek(1, YStream::FromStart); },
                 "Service \"backward seek in a stream\" is not implemented.", 1);
}

TEST(YStream, DefaultLineRead)
{
    ReadOnlyStream s(Bytes("ab\r\ncd", 6));
    char line[64];
    EXPECT_EQ(s.ReadLine8(line, sizeof line), YStream::LineRead);
    EXPECT_STREQ(line, "ab");
    // The last line has no line end but still counts as a line; the end is reported by the next
    // call.
    EXPECT_EQ(s.ReadLine8(line, sizeof line), YStream::LineRead);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(s.ReadLine8(line, sizeof line), YStream::LineEndOfStream);
    EXPECT_STREQ(line, "");

    ReadOnlyStream small(Bytes("ab\r\ncd", 6));
    // Size 2 has room for one character, so the b is left in the stream; size 1 then takes nothing
    // from it.
    EXPECT_EQ(small.ReadLine8(line, 2), YStream::LineBufferFull);
    EXPECT_STREQ(line, "a");
    EXPECT_EQ(small.ReadLine8(line, 1), YStream::LineBufferFull);
    EXPECT_STREQ(line, "");

    ReadOnlyStream zero(Bytes("x\0y", 3));
    EXPECT_EQ(zero.ReadLine8(line, sizeof line), YStream::LineRead);
    EXPECT_STREQ(line, "x");
    EXPECT_EQ(zero.ReadLine8(line, sizeof line), YStream::LineRead);
    EXPECT_STREQ(line, "y");

    // The 13 is skipped and nothing is stored, so this is the end and not an empty line.
    ReadOnlyStream cr("\r");
    EXPECT_EQ(cr.ReadLine8(line, sizeof line), YStream::LineEndOfStream);
    EXPECT_STREQ(line, "");
}

TEST(YStream, WritesZerosInPiecesAndTextAsUtf8)
{
    RecordingStream s;
    s.WriteZeros(2500);
    EXPECT_EQ(s.pieces, (std::vector<int64_t>{1024, 1024, 452}));
    EXPECT_EQ(s.bytes, std::string(2500, '\0'));
    s.WriteZeros(0);
    s.WriteZeros(-3);
    EXPECT_EQ(s.pieces.size(), 3u);

    // The wide texts go through the encoder: the surrogate pair for U+1F600 becomes four bytes and
    // the unpaired 0xD800 is dropped.
    struct Case {
        YString text;
        bool lineFeedOnly;
        std::string expected;
    } cases[] = {
        {YString("plain"), false, "plain\r\n"},
        {YString("plain"), true, "plain\n"},
        {YString(u"\u00e9\U0001F600"), true, "\xC3\xA9\xF0\x9F\x98\x80\n"},
        {YString(u"a\xD800"), false, "a\r\n"},
        {YString(), true, "\n"},
    };
    for (const Case& c : cases) {
        RecordingStream line;
        line.WriteTextLine(c.text, c.lineFeedOnly);
        EXPECT_EQ(line.bytes, c.expected);
        RecordingStream utf8;
        utf8.WriteTextUTF8(c.text, c.lineFeedOnly);
        EXPECT_EQ(utf8.bytes, c.expected);
        // Only WriteTextUTF8 is held to one write; WriteTextLine sends the text and its ending
        // separately.
        EXPECT_EQ(utf8.pieces.size(), 1u);
    }
    // A literal goes out byte for byte, in one write.
    RecordingStream literal;
    literal.WriteText(YString("abc"));
    EXPECT_EQ(literal.bytes, "abc");
    EXPECT_EQ(literal.pieces, std::vector<int64_t>{3});
}

TEST(YStream, ReadLineJoinsPiecesAndTellsTheEnd)
{
    ReadOnlyStream s(std::string(300, 'x'));
    YString text;
    // Joins two pieces, 255 and 45 bytes, the second ended by the end of the stream.
    EXPECT_TRUE(YStream::ReadLine(s, text, false));
    EXPECT_EQ(text.Length(), 300);
    EXPECT_FALSE(YStream::ReadLine(s, text, false));
    EXPECT_TRUE(text.IsEmpty());

    ReadOnlyStream empty("");
    EXPECT_FALSE(YStream::ReadLine(empty, text, false));
    ReadOnlyStream lf("\n");
    EXPECT_TRUE(YStream::ReadLine(lf, text, false));
    EXPECT_TRUE(text.IsEmpty());

    // The same two bytes on both lines: two characters as Latin-1, one as UTF-8.
    ReadOnlyStream latin("\xC3\xA9\n\xC3\xA9\n");
    EXPECT_TRUE(YStream::ReadLine(latin, text, false));
    EXPECT_EQ(text, YString(u"\u00C3\u00A9"));
    EXPECT_TRUE(YStream::ReadLine(latin, text, true));
    EXPECT_EQ(text, YString(u"\u00e9"));

    ReadOnlyStream one("a\n");
    EXPECT_EQ(YStream::ReadLineOrThrow(one, false), YString("a"));
    ExpectThrows([&] { YStream::ReadLineOrThrow(one, true); }, "Could not load a line from stream.", 256);
}

TEST(YStream, ReadAllTextAndHex)
{
    YMemoryStream m;
    m.Write("\x61\x00\x62\x0D\x0A\x01\x09", 7);
    EXPECT_EQ(YStream::ReadAllText(m, true), YString(u"a\nb\n\t"));
    EXPECT_EQ(m.GetPosition(), 7);
    // Only the bytes 1 and 9 are left from here, which shows that nothing is rewound without
    // fromStart.
    m.Seek(5, YStream::FromStart);
    YString rest;
    YStream::ReadAllText(m, rest, false);
    EXPECT_EQ(rest, YString(u"\t"));

    YMemoryStream h;
    h.Write("\x00\xAB\x7F", 3);
    EXPECT_EQ(YStream::ReadAllHex(h, true), YString("00AB7F"));
    // Larger than the 128-byte read buffer, so the digits of several reads have to join up.
    std::string big(1000, '\xC5');
    YMemoryStream b;
    b.Write(big.data(), 1000);
    const YString hex = YStream::ReadAllHex(b, true);
    EXPECT_EQ(hex.Length(), 2000);
    EXPECT_EQ(hex.Mid(1996), YString("C5C5"));
}

TEST(YStream, CopyStreamStopsAfterAShortBlock)
{
    ReadOnlyStream source(std::string(70000, 'q'));
    RecordingStream target;
    EXPECT_EQ(CopyStream(source, target, 100000), 70000);
    EXPECT_EQ(source.reads, (std::vector<int64_t>{65536, 34464}));
    EXPECT_EQ(target.pieces, (std::vector<int64_t>{65536, 4464}));

    ReadOnlyStream limited(std::string(70000, 'q'));
    RecordingStream one;
    EXPECT_EQ(CopyStream(limited, one, 65536), 65536);
    // The count reaches 0 after the full block, so no second read follows although the source has
    // 4464 bytes left.
    EXPECT_EQ(limited.reads.size(), 1u);

    ReadOnlyStream exact(std::string(65536, 'q'));
    RecordingStream all;
    EXPECT_EQ(CopyStream(exact, all, INT64_MAX), 65536);
    // A full block does not tell that the source is finished: a second read returns 0 and causes
    // no write.
    EXPECT_EQ(exact.reads.size(), 2u);
    EXPECT_EQ(all.pieces.size(), 1u);
}

TEST(YStream, ErrorHelpers)
{
    ExpectThrows([] { ThrowStreamReadError(); }, "Could not read the required data from stream.", 256);
    EXPECT_EQ(GetErrnoText(ENOENT), YString("No such file or directory"));
    errno = EACCES;
    EXPECT_EQ(GetErrnoText(), YString("Permission denied"));
    // The wording for an unknown number depends on the platform, so just its presence is checked.
    EXPECT_FALSE(GetErrnoText(99999).IsEmpty());
}

// The console writes to the inherited standard output; what a child process writes there
// arrives through a pipe.
std::string RunInChildWithPipes(const std::string& input, const std::function<void()>& body)
{
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    // Text still buffered here would be copied by fork and printed again by the child, into the
    // pipe.
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        // While the child kept its own copy of the write end, its standard input would never reach
        // the end.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        body();
        fflush(stdout);
        // _exit skips exit handlers and static destructors, so the child does not finish the
        // parent's test run a second time. It also skips the stdio buffers, hence the flush before
        // it.
        _exit(0);
    }
    close(in[0]);
    // While the parent held this write end, the read loop below would not see the end of the
    // output.
    close(out[1]);
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    std::string result;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return result;
}

TEST(YConsoleStream, WritesUtf8LinesToStandardOutput)
{
    const std::string out = RunInChildWithPipes("", [] {
        YConsoleStream console;
        console.WriteLine(YString(u"caf\u00e9"));
        console.WriteText(YString("x"));
        // The console ends this line with 10 alone although lineFeedOnly is false; WriteTextUTF8
        // below goes through Write and gives 13, 10.
        console.WriteTextLine(YString("y"), false);
        console.Write("z", 1);
        console.WriteTextUTF8(YString("w"));
        GetStdConsoleStream().WriteLine(YString("global"));
    });
    EXPECT_EQ(out, "caf\xC3\xA9\nxy\nzw\r\nglobal\n");
}

TEST(YConsoleStream, ReadsLinesFromStandardInput)
{
    const std::string out = RunInChildWithPipes("ab\r\ncdefgh\nlast", [] {
        YConsoleStream console;
        // Room for four characters, so cdefgh comes back as cdef and gh, both with result 0, where
        // the default ReadLine8 would give 1 for cdef.
        char line[5];
        std::string report;
        // Six calls: four pieces of text, then the end twice, which shows that it is reported
        // again.
        for (int i = 0; i < 6; ++i) {
            const int32_t r = console.ReadLine8(line, sizeof line);
            report += std::to_string(r) + ":" + line + ";";
        }
        YConsoleStream().WriteText(YString::FromLatin1(report.c_str()));
    });
    // A line longer than the buffer comes back in pieces, each reported as a line.
    EXPECT_EQ(out, "0:ab;0:cdef;0:gh;0:last;2:;2:;");
}

TEST(YConsoleStream, NeverClosesTheStandardFiles)
{
    const std::string out = RunInChildWithPipes("", [] {
        {
            YConsoleStream console;
            // This runs in the child: a failure message would go to standard output, hence into
            // the pipe, and the comparison at the end would fail.
            EXPECT_TRUE(console.IsOpen());
            // Both ways of ending a console stream are covered, Close here and the destructor at
            // the end of the scope.
            console.Close();
        }
        // Still open: the output arrives.
        YConsoleStream().WriteLine(YString("still"));
    });
    EXPECT_EQ(out, "still\n");
}

}  // namespace
