// The deflate, Zstandard and bzip2 streams: settings, round trips at block boundaries,
// scrambling, messages and codes of bad and truncated data, rewinding, and the core binding.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CompressionStream.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "dsp/ByteScrambler.h"
#include "io/BindCompressionStreams.h"
#include "io/CompressionLevels.h"
#include "io/YBzip2Stream.h"
#include "io/YZlibStream.h"
#include "io/YZstdStream.h"
#include "core/CoreTestHelpers.h"
#include "core/testsupport/TextConversions.h"

using testsupport::Utf8;

namespace {

using Bytes = std::vector<uint8_t>;

// Selects the stream class in Compress and MakeReader and the expected error in TruncationOf, so a
// new kind needs a case in each of them, in KindName and in AllKinds.
enum class Kind { Zlib, Zstd, Bzip2 };

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Zlib: return "zlib";
    case Kind::Zstd: return "zstd";
    case Kind::Bzip2: return "bzip2";
    }
    // Reached only by a value that is none of the enumerators; it also gives the function a result
    // on every path.
    return "?";
}

// Text-like data that compresses well but not into nothing: words from a small vocabulary
// chosen by a fixed linear congruential sequence.
Bytes CompressibleData(size_t size)
{
    static const char* const words[] = {"plug-in ", "preset ", "version ", "package ", "folder ",
                                        "install ", "\n",      "0.1.2 ",   "éü€ ",     "data "};
    Bytes data;
    // The loop overshoots by less than one word, and the longest word has 8 bytes, so this reserve
    // avoids any reallocation.
    data.reserve(size + 16);
    uint32_t state = 12345;
    while (data.size() < size) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        state = state * 1103515245u + 12345u;
        // The low bits of such a sequence repeat after short periods, so the word comes from the
        // high ones. The first state is 3554416254; shifted by 16 it is 54236, and modulo 10 that
        // picks word 6, the line break.
        const char* word = words[(state >> 16) % 10];
        data.insert(data.end(), word, word + std::strlen(word));
    }
    // Cuts off the overshoot, possibly inside a multi-byte character, which doesn't matter for raw
    // bytes. The result for a smaller size is a prefix of the result for a larger one.
    data.resize(size);
    return data;
}

Bytes ContentOf(const YMemoryStream& stream)
{
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

// Gives at most `piece` bytes per read, as a pipe or a socket may.
class TrickleStream : public YStream {
public:
    TrickleStream(YStream& inner, int64_t piece) : inner(inner), piece(piece) {}
    // The request is only ever made smaller, so a return value of 0 still means that the inner
    // stream gave nothing.
    int64_t Read(void* buffer, int64_t count) override { return inner.Read(buffer, count < piece ? count : piece); }
    // Seek and position pass straight through, so a reader placed on top sees the positions of the
    // inner stream and not those of its pieces.
    int64_t Seek(int64_t offset, int32_t origin) override { return inner.Seek(offset, origin); }
    int64_t GetPosition() override { return inner.GetPosition(); }

private:
    // Not owned: the wrapped stream must outlive this one.
    YStream& inner;
    int64_t piece;
};

struct Options {
    // Has no effect for Kind::Bzip2, whose case in Compress makes no scramble call.
    bool scramble = false;
    int32_t quality = 100;  // zlib and bzip2
    int32_t level = 5;      // zstd
};

Bytes Compress(Kind kind, const Bytes& plain, const Options& options = {})
{
    // Declared before the streams in the switch, so each of them is destroyed while its target
    // still exists.
    YMemoryStream out;
    switch (kind) {
    case Kind::Zlib: {
        YZlibStream stream(&out, true, options.quality);
        // Set before the first Write, so that the whole output is scrambled from its first byte.
        stream.SetScramble(options.scramble);
        stream.Write(plain.data(), static_cast<int64_t>(plain.size()));
        // Finish writes what the compressor still holds and the end of the format. Without it the
        // result would read back as truncated data.
        stream.Finish();
        break;
    }
    case Kind::Zstd: {
        YZstdStream stream(&out, true, options.level);
        stream.SetScramble(options.scramble);
        stream.Write(plain.data(), static_cast<int64_t>(plain.size()));
        stream.Finish();
        break;
    }
    case Kind::Bzip2: {
        YBzip2Stream stream(&out, true, options.quality);
        stream.Write(plain.data(), static_cast<int64_t>(plain.size()));
        stream.Finish();
        break;
    }
    }
    return ContentOf(out);
}

// The reader keeps using inner, so the caller must keep that stream alive for as long as the
// reader. The scramble flag is ignored for bzip2.
std::unique_ptr<YStream> MakeReader(Kind kind, YStream& inner, bool scramble = false)
{
    switch (kind) {
    case Kind::Zlib: {
        auto stream = std::make_unique<YZlibStream>(&inner, false, 0);
        stream->SetScramble(scramble);
        return stream;
    }
    case Kind::Zstd: {
        auto stream = std::make_unique<YZstdStream>(&inner, false, 0);
        stream->SetScramble(scramble);
        return stream;
    }
    case Kind::Bzip2: return std::make_unique<YBzip2Stream>(&inner, false, 0);
    }
    return nullptr;
}

// Reads until a read returns 0, in pieces of `piece` bytes.
Bytes ReadAll(YStream& stream, int64_t piece)
{
    Bytes result;
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    for (;;) {
        int64_t got = stream.Read(buffer.data(), piece);
        EXPECT_GE(got, 0);
        EXPECT_LE(got, piece);
        // A read shorter than the piece does not end the loop. The tests thus also check that a
        // reader at its end returns 0 instead of failing.
        if (got <= 0)
            break;
        result.insert(result.end(), buffer.begin(), buffer.begin() + got);
    }
    return result;
}

Bytes Decompress(Kind kind, const Bytes& compressed, int64_t piece, bool scramble = false)
{
    // The memory stream takes a non-const pointer, hence the cast. It is declared before the
    // reader, which is therefore destroyed first.
    YMemoryStream inner(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
    auto reader = MakeReader(kind, inner, scramble);
    return ReadAll(*reader, piece);
}

// Runs body and returns the exception it throws (message empty when it throws none).
using coretest::Thrown;

// For behaviour that the three kinds share. The scrambling and rewinding tests name zlib and zstd
// themselves, since bzip2 takes part in neither.
const Kind AllKinds[] = {Kind::Zlib, Kind::Zstd, Kind::Bzip2};

// --- settings -------------------------------------------------------------------------------

TEST(CompressionSettings, QualityToLevel)
{
    struct Case {
        int32_t quality;
        int32_t deflate;
        int32_t bzip2;
    };
    // The steps fall after each multiple of ten: 20 gives 19 / 10 = 1 and 21 gives 20 / 10 = 2.
    // Quality 5 gives 0, which deflate accepts and bzip2 raises to 1; 150 gives 14, cut to 9.
    // INT32_MIN shows that the subtraction is done in 64 bits and can't overflow.
    const Case cases[] = {{1, 0, 1},  {5, 0, 1},   {10, 0, 1},        {11, 1, 1},       {20, 1, 1},
                          {21, 2, 2}, {61, 6, 6},  {91, 9, 9},        {100, 9, 9},      {150, 9, 9},
                          {0, 0, 1},  {-50, 0, 1}, {INT32_MIN, 0, 1}, {INT32_MAX, 9, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(DeflateLevelForQuality(c.quality), c.deflate) << c.quality;
        EXPECT_EQ(Bzip2BlockSizeForQuality(c.quality), c.bzip2) << c.quality;
    }
}

TEST(CompressionSettings, HeadersShowTheLevelsUsed)
{
    const Bytes plain = CompressibleData(1000);
    // zlib's second header byte carries the level class: 0-1 → 0x01, 6 → 0x9C, 7-9 → 0xDA.
    struct ZlibCase {
        int32_t quality;
        uint8_t second;
    };
    // The qualities become deflate levels 0, 6 and 9, one for each of the header classes checked
    // here.
    for (const ZlibCase& c : {ZlibCase{1, 0x01}, ZlibCase{61, 0x9C}, ZlibCase{100, 0xDA}}) {
        Options options;
        options.quality = c.quality;
        Bytes z = Compress(Kind::Zlib, plain, options);
        // ASSERT rather than EXPECT: the test must stop here if the output is too short for the
        // bytes indexed next.
        ASSERT_GE(z.size(), 2u);
        EXPECT_EQ(z[0], 0x78);
        EXPECT_EQ(z[1], c.second) << c.quality;
    }
    // bzip2 names its block size in the header: "BZh1" .. "BZh9".
    for (auto [quality, digit] : {std::pair{5, '1'}, std::pair{35, '3'}, std::pair{100, '9'}}) {
        Options options;
        // Quality 5 gives 4 / 10 = 0, raised to block size 1; 35 gives 34 / 10 = 3; 100 gives 9.
        options.quality = quality;
        Bytes b = Compress(Kind::Bzip2, plain, options);
        ASSERT_GE(b.size(), 4u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("BZh") + digit) << quality;
    }
    // A Zstandard frame begins with its magic number.
    Bytes s = Compress(Kind::Zstd, plain);
    ASSERT_GE(s.size(), 4u);
    // The magic number 0xFD2FB528 is stored with its lowest byte first.
    EXPECT_EQ(s[0], 0x28);
    EXPECT_EQ(s[1], 0xB5);
    EXPECT_EQ(s[2], 0x2F);
    EXPECT_EQ(s[3], 0xFD);
}

TEST(CompressionSettings, ZstdWorkBufferGrowsAndIsReused)
{
    YMemoryStream out;
    YZstdStream stream(&out, true, 3);
    EXPECT_EQ(stream.GetWorkBufferSize(), YZstdStream::CompressingBufferSize);
    stream.Finish();
    YMemoryStream in;
    // The same object turns from writer to reader and keeps the buffer it already has. The empty
    // inner stream does no harm, because setting up a reader does not yet need a frame.
    stream.Init(&in, false, 0);
    EXPECT_EQ(stream.GetWorkBufferSize(), YZstdStream::CompressingBufferSize);  // never shrinks

    // A stream that starts out as a reader takes the decompressing size, so the size kept above
    // comes from the object's earlier use as a writer.
    YZstdStream reader(&in, false, 0);
    EXPECT_EQ(reader.GetWorkBufferSize(), YZstdStream::DecompressingBufferSize);
}

// --- round trips ------------------------------------------------------------------------------

// Sizes around the 64 KiB blocks of the readers, read in pieces of 1 byte, 64 KiB and 1 MiB: a
// decompressor that still holds output when its input is used up must not be taken as
// truncated.
TEST(CompressionRoundTrip, SizesAndPieces)
{
    // 65535, 65536 and 65537 lie just below, on and just above one block. Size 0 checks that an
    // empty input still makes a complete compressed form.
    const size_t sizes[] = {0, 1, 65535, 65536, 65537, 131072, 1048576};
    const int64_t pieces[] = {1, 65536, 1048576};
    for (Kind kind : AllKinds) {
        for (size_t size : sizes) {
            const Bytes plain = CompressibleData(size);
            const Bytes compressed = Compress(kind, plain);
            // Small inputs are left out because headers and trailers outweigh them: the compressed
            // form of 0 or 1 bytes is longer than the input.
            if (size >= 65536) {
                EXPECT_LT(compressed.size(), size / 2) << KindName(kind) << " " << size;
            }
            for (int64_t piece : pieces) {
                SCOPED_TRACE(std::string(KindName(kind)) + " size " + std::to_string(size) + " piece " +
                             std::to_string(piece));
                // A new memory stream for each piece size, since the previous reader has moved the
                // position of its own.
                YMemoryStream inner(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
                auto reader = MakeReader(kind, inner);
                Bytes back = ReadAll(*reader, piece);
                EXPECT_TRUE(back == plain);
                EXPECT_TRUE(reader->IsEnd());
                // The position of a reader counts plain bytes delivered, not compressed bytes
                // consumed.
                EXPECT_EQ(reader->GetPosition(), static_cast<int64_t>(size));
            }
        }
    }
}

// An inner stream that delivers a few bytes per read makes the readers refill often and at
// every place in the data.
TEST(CompressionRoundTrip, InnerStreamWithShortReads)
{
    const Bytes plain = CompressibleData(200000);
    for (Kind kind : AllKinds) {
        const Bytes compressed = Compress(kind, plain);
        // 7 and 4097 do not divide 65536, so the refills fall at shifting places in the compressed
        // data; 1 puts a refill at every byte.
        for (int64_t trickle : {1, 7, 4097}) {
            SCOPED_TRACE(std::string(KindName(kind)) + " trickle " + std::to_string(trickle));
            YMemoryStream memory(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
            TrickleStream inner(memory, trickle);
            auto reader = MakeReader(kind, inner);
            EXPECT_TRUE(ReadAll(*reader, 65536) == plain);
        }
    }
}

// A reader whose input is used up may still hold output (the rest of a long match, a decoded
// block). Fed one compressed byte per inner read and read one plain byte at a time, it must
// give that output before it asks the inner stream again, and must not take the end of the
// inner stream as truncation while it still has output.
TEST(CompressionRoundTrip, PendingOutputWithInputUsedUp)
{
    // A run of zeros packs so tightly that a single compressed byte can stand for a great many
    // plain ones, which leaves much output pending after the input is used up.
    const Bytes zeros(300000, 0);
    const Bytes text = CompressibleData(70000);
    for (Kind kind : AllKinds) {
        for (const Bytes* plain : {&zeros, &text}) {
            SCOPED_TRACE(std::string(KindName(kind)) + (plain == &zeros ? " zeros" : " text"));
            const Bytes compressed = Compress(kind, *plain);
            YMemoryStream memory(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
            TrickleStream inner(memory, 1);
            auto reader = MakeReader(kind, inner);
            // The loop stops at the first 0, so a reader that returned 0 while it waited for more
            // input would give a result that is too short.
            EXPECT_TRUE(ReadAll(*reader, 1) == *plain);
            EXPECT_TRUE(reader->IsEnd());
        }
    }
}

// Incompressible data makes the compressed form larger than the plain one.
TEST(CompressionRoundTrip, IncompressibleData)
{
    Bytes plain(300000);
    uint32_t state = 99;
    for (uint8_t& b : plain) {
        state = state * 1664525u + 1013904223u;
        // The top byte is the least regular part of the state. The low bits repeat quickly and
        // would give the compressors something to find.
        b = static_cast<uint8_t>(state >> 24);
    }
    for (Kind kind : AllKinds) {
        const Bytes compressed = Compress(kind, plain);
        EXPECT_TRUE(Decompress(kind, compressed, 10000) == plain) << KindName(kind);
    }
}

TEST(CompressionRoundTrip, ManySmallWrites)
{
    const Bytes plain = CompressibleData(70000);
    for (Kind kind : AllKinds) {
        YMemoryStream out;
        std::unique_ptr<YStream> writer;
        if (kind == Kind::Zlib)
            writer = std::make_unique<YZlibStream>(&out, true, 100);
        else if (kind == Kind::Zstd)
            writer = std::make_unique<YZstdStream>(&out, true, 5);
        else
            writer = std::make_unique<YBzip2Stream>(&out, true, 100);
        // 70000 is 23333 times 3 plus 1, so the last write carries a single byte; the minimum
        // keeps it from running past the end.
        for (size_t i = 0; i < plain.size(); i += 3)
            writer->Write(plain.data() + i, static_cast<int64_t>(std::min<size_t>(3, plain.size() - i)));
        // Checked before Finish: the position counts the plain bytes accepted, even if the
        // compressor has not yet written them out.
        EXPECT_EQ(writer->GetPosition(), static_cast<int64_t>(plain.size()));
        // Finish is called through YBzip2Stream for bzip2 and through YCompressionStream for the
        // other two. The casts are valid because kind decided above which class was created.
        if (kind == Kind::Bzip2)
            static_cast<YBzip2Stream&>(*writer).Finish();
        else
            static_cast<YCompressionStream&>(*writer).Finish();
        EXPECT_TRUE(Decompress(kind, ContentOf(out), 4096) == plain) << KindName(kind);
    }
}

TEST(CompressionRoundTrip, ZstdNegativeWriteEndsTheFrame)
{
    const Bytes plain = CompressibleData(5000);
    YMemoryStream out;
    {
        YZstdStream writer(&out, true, 5);
        writer.Write(plain.data(), static_cast<int64_t>(plain.size()));
        // A negative count carries no data, so the null pointer is not an issue. It stands in for
        // Finish, which this test never calls, and it must leave the position at 5000.
        writer.Write(nullptr, -1);
        EXPECT_EQ(writer.GetPosition(), 5000);
    }
    // Read back after the writer's scope has closed, so its destructor must not add anything that
    // spoils the finished frame.
    EXPECT_TRUE(Decompress(Kind::Zstd, ContentOf(out), 100) == plain);
}

TEST(CompressionRoundTrip, SmallTextAndEndTest)
{
    for (Kind kind : AllKinds) {
        SCOPED_TRACE(KindName(kind));
        const Bytes abc = {'a', 'b', 'c'};
        const Bytes compressed = Compress(kind, abc);
        YMemoryStream inner(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
        auto reader = MakeReader(kind, inner);
        // A new reader is not at its end although nothing has been decoded yet.
        EXPECT_FALSE(reader->IsEnd());
        char buffer[100] = {};
        EXPECT_EQ(reader->Read(buffer, 100), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        // The end is known as soon as the last byte is delivered; the caller need not make a
        // further read that returns 0.
        EXPECT_TRUE(reader->IsEnd());
        EXPECT_EQ(reader->Read(buffer, 100), 0);

        // 40 plain bytes asked for 100: 40, then 0.
        const Bytes forty = CompressibleData(40);
        const Bytes compressed40 = Compress(kind, forty);
        YMemoryStream inner40(const_cast<uint8_t*>(compressed40.data()), static_cast<int64_t>(compressed40.size()));
        auto reader40 = MakeReader(kind, inner40);
        // Asking for more than is left is no error: the reader gives what it has, and the next
        // call returns 0.
        EXPECT_EQ(reader40->Read(buffer, 100), 40);
        EXPECT_EQ(reader40->Read(buffer, 100), 0);
        EXPECT_EQ(reader40->Read(buffer, 0), 0);
    }
}

// --- scrambling ------------------------------------------------------------------------------

TEST(CompressionScramble, ScrambledDataDiffersAndReadsBack)
{
    const Bytes plain = CompressibleData(300000);  // several output blocks: the key runs on
    for (Kind kind : {Kind::Zlib, Kind::Zstd}) {
        SCOPED_TRACE(KindName(kind));
        Options scrambled;
        scrambled.scramble = true;
        const Bytes plainForm = Compress(kind, plain);
        const Bytes scrambledForm = Compress(kind, plain, scrambled);
        // Scrambling replaces bytes one for one after compression, so the length can't change.
        ASSERT_EQ(plainForm.size(), scrambledForm.size());
        // The scrambler XORs with a key stream from a fixed start: undoing it on the whole
        // compressed form in one call gives the unscrambled form.
        Bytes undone = scrambledForm;
        uint8_t state = ScrambleStartKey;
        // The writer scrambles its output block by block, while this is one call over everything.
        // The two agree only if the key state carries over from block to block; a restart at each
        // block would differ from the second block on.
        ScrambleBytesBaseline(undone.data(), static_cast<int>(undone.size()), &state);
        EXPECT_TRUE(undone == plainForm);
        // Guards against a scramble flag that does nothing, with which the checks of size and
        // content could still pass.
        EXPECT_FALSE(scrambledForm == plainForm);

        EXPECT_TRUE(Decompress(kind, scrambledForm, 65536, true) == plain);
        // A second piece size, because the key stream must follow the compressed bytes and not the
        // sizes of the caller's reads.
        EXPECT_TRUE(Decompress(kind, scrambledForm, 1000, true) == plain);
        // Read without the scramble flag, the scrambled data is invalid.
        EXPECT_THROW(Decompress(kind, scrambledForm, 65536, false), YException);
    }
}

// --- bad and truncated data --------------------------------------------------------------------

const char* const InvalidContent = "Source compressed stream has invalid content.";
const char* const ZstdTruncated = "Source compressed stream ended before the ZSTD frame was complete.";

// The message and code that each kind gives when its data stops early.
struct Expected {
    std::string message;
    int32_t code;
};

// Zlib gives code 0 for data that stops early but 256 for damaged data, with the same message, so
// only the code tells the two apart. Bzip2 uses 256 for both, and zstd has a message of its own
// for truncation.
Expected TruncationOf(Kind kind)
{
    switch (kind) {
    case Kind::Zlib: return {InvalidContent, 0};
    case Kind::Zstd: return {ZstdTruncated, 256};
    case Kind::Bzip2: return {InvalidContent, 256};
    }
    return {};
}

TEST(CompressionErrors, TruncatedData)
{
    const size_t sizes[] = {0, 1, 65535, 65537, 1048576};
    for (Kind kind : AllKinds) {
        for (size_t size : sizes) {
            const Bytes compressed = Compress(kind, CompressibleData(size));
            // Half cuts into the middle and 0 leaves nothing. With one byte missing the plain data
            // may already be complete, but the end of the format is not, and the reader must still
            // report it. Even an empty input compresses to some bytes, so the subtraction can't
            // wrap.
            for (size_t keep : {compressed.size() / 2, compressed.size() - 1, size_t{0}}) {
                SCOPED_TRACE(std::string(KindName(kind)) + " size " + std::to_string(size) + " keep " +
                             std::to_string(keep));
                const Bytes cut(compressed.begin(), compressed.begin() + keep);
                for (int64_t piece : {1, 65536}) {
                    // Reading 1 MiB one byte at a time would mean up to a million calls for each
                    // cut, so the largest size is read in big pieces only.
                    if (piece == 1 && size > 65537)
                        continue;
                    // Plain bytes delivered before the cut are dropped; what counts is that the
                    // loop in ReadAll ends with an exception and not with a read of 0.
                    YException e = Thrown([&] { Decompress(kind, cut, piece); });
                    Expected expected = TruncationOf(kind);
                    EXPECT_EQ(Utf8(e.message), expected.message);
                    EXPECT_EQ(e.code, expected.code);
                }
            }
        }
    }
}

TEST(CompressionErrors, GarbageData)
{
    // The bytes begin 0x0D, 0x14, which fits none of the formats: the low four bits of a zlib
    // header must be 8, bzip2 data starts with "BZ", and zstd data starts with its magic number.
    Bytes garbage(5000);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 7 + 13);
    YException zlib = Thrown([&] { Decompress(Kind::Zlib, garbage, 4096); });
    EXPECT_EQ(Utf8(zlib.message), InvalidContent);
    EXPECT_EQ(zlib.code, 256);

    YException bzip2 = Thrown([&] { Decompress(Kind::Bzip2, garbage, 4096); });
    EXPECT_EQ(Utf8(bzip2.message), InvalidContent);
    EXPECT_EQ(bzip2.code, 256);

    YException zstd = Thrown([&] { Decompress(Kind::Zstd, garbage, 4096); });
    // The zstd stream adds the error text of the library after the common sentence, so this exact
    // comparison depends on the library's wording.
    EXPECT_EQ(Utf8(zstd.message), "Source compressed stream has invalid content.\n\nError: Unknown frame descriptor");
    EXPECT_EQ(zstd.code, 256);

    // A damaged byte in the middle of good data.
    for (Kind kind : AllKinds) {
        // The header stays intact, so the error has to come from decoding or from a checksum and
        // not from the first bytes.
        Bytes damaged = Compress(kind, CompressibleData(100000));
        // XOR with a value other than zero changes each of the eight bytes for certain, whatever
        // they held.
        for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 8; ++i)
            damaged[i] ^= 0x55;
        YException e = Thrown([&] { Decompress(kind, damaged, 65536); });
        EXPECT_EQ(e.code, 256) << KindName(kind);
        // rfind with start position 0 tests whether the message begins with the sentence. That
        // allows for the library's text after it in the zstd case.
        EXPECT_EQ(Utf8(e.message).rfind(InvalidContent, 0), 0u) << KindName(kind) << ": " << Utf8(e.message);
    }
}

TEST(CompressionErrors, ZstdOverAnEmptyStream)
{
    YMemoryStream empty;
    YZstdStream reader(&empty, false, 0);
    char buffer[16];
    // An empty source is a truncated frame and not an empty result, so the read throws instead of
    // returning 0. The constructor above accepts the empty stream, and the error comes with the
    // first read.
    YException e = Thrown([&] { reader.Read(buffer, sizeof buffer); });
    EXPECT_EQ(Utf8(e.message), ZstdTruncated);
    EXPECT_EQ(e.code, 256);
}

TEST(CompressionErrors, WrongDirectionAndMissingOperations)
{
    YMemoryStream memory;
    YZlibStream zlibWriter(&memory, true, 100);
    YZstdStream zstdWriter(&memory, true, 5);
    YBzip2Stream bzip2Writer(&memory, true, 100);
    char buffer[8] = {};
    // Called through YStream pointers, so these are the virtual operations that a user of the base
    // class would reach.
    for (YStream* writer : std::initializer_list<YStream*>{&zlibWriter, &zstdWriter, &bzip2Writer}) {
        YException read = Thrown([&] { writer->Read(buffer, 8); });
        EXPECT_EQ(Utf8(read.message), "Service \"read from stream\" is not implemented.");
        EXPECT_EQ(read.code, 1);
        YException size = Thrown([&] { writer->GetSize(); });
        EXPECT_EQ(Utf8(size.message), "Service \"stream size detection\" is not implemented.");
        EXPECT_EQ(size.code, 1);
        YException truncate = Thrown([&] { writer->Truncate(); });
        EXPECT_EQ(Utf8(truncate.message), "Service \"truncate stream\" is not implemented.");
        // After three refused operations the writer must still be attached and open: a refusal
        // changes no state.
        EXPECT_EQ(writer->GetSubstream(), &memory);
        EXPECT_TRUE(writer->IsOpen());
    }
    const Bytes compressed = Compress(Kind::Zlib, CompressibleData(10));
    YMemoryStream inner(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
    for (Kind kind : AllKinds) {
        // The three readers share one stream of zlib data, also for the other kinds. That works
        // because the write is refused before anything is decoded.
        auto reader = MakeReader(kind, inner);
        YException write = Thrown([&] { reader->Write("x", 1); });
        EXPECT_EQ(Utf8(write.message), "Service \"write to stream\" is not implemented.");
        EXPECT_EQ(write.code, 1);
    }
    // An inert stream (never given an inner stream) refuses both directions.
    YZlibStream inert;
    // Code 1 is also what a stream gives when used in the wrong direction, so the caller can't
    // tell the two cases apart by it.
    EXPECT_EQ(Thrown([&] { inert.Read(buffer, 8); }).code, 1);
    EXPECT_EQ(Thrown([&] { inert.Write("x", 1); }).code, 1);
    inert.Finish();  // nothing to finish
}

// --- rewinding and seeking --------------------------------------------------------------------

TEST(CompressionSeek, RewindReadsAgainAndBackwardSeekFails)
{
    const Bytes plain = CompressibleData(150000);
    for (Kind kind : {Kind::Zlib, Kind::Zstd}) {
        for (bool scramble : {false, true}) {
            SCOPED_TRACE(std::string(KindName(kind)) + (scramble ? " scrambled" : ""));
            Options options;
            options.scramble = scramble;
            const Bytes compressed = Compress(kind, plain, options);
            YMemoryStream inner(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
            auto reader = MakeReader(kind, inner, scramble);
            EXPECT_TRUE(ReadAll(*reader, 65536) == plain);
            EXPECT_TRUE(reader->IsEnd());

            // Start position 0 is the one backward target that works: decoding begins again from
            // the first compressed byte, which requires an inner stream that can seek.
            EXPECT_EQ(reader->Seek(0, YStream::FromStart), 0);
            EXPECT_FALSE(reader->IsEnd());
            EXPECT_EQ(reader->GetPosition(), 0);
            // In the scrambled case the key has to return to its start value as well; a key that
            // ran on would turn the second pass into invalid data.
            EXPECT_TRUE(ReadAll(*reader, 1000) == plain);

            // Rewind in the middle, then skip forward by reading.
            reader->Seek(0, YStream::FromStart);
            uint8_t buffer[100];
            ASSERT_EQ(reader->Read(buffer, 100), 100);
            // From position 100 this decodes and drops 900 bytes. The comparison below shows that
            // the next byte delivered is plain byte 1000.
            reader->Seek(1000, YStream::FromStart);
            EXPECT_EQ(reader->GetPosition(), 1000);
            ASSERT_EQ(reader->Read(buffer, 10), 10);
            EXPECT_EQ(0, std::memcmp(buffer, plain.data() + 1000, 10));

            // The position is 1010 by now. Going back to 5 would need a rewind followed by a skip,
            // which the stream does not do by itself; a caller must seek to 0 first.
            YException back = Thrown([&] { reader->Seek(5, YStream::FromStart); });
            EXPECT_EQ(Utf8(back.message), "Service \"backward seek in a stream\" is not implemented.");
            EXPECT_EQ(back.code, 1);
            // An offset relative to the current position is judged by its target, so one step back
            // fails like the absolute seek.
            EXPECT_EQ(Thrown([&] { reader->Seek(-1, YStream::FromCurrent); }).code, 1);
        }
    }
}

TEST(CompressionSeek, Bzip2SkipsForwardOnly)
{
    const Bytes plain = CompressibleData(20000);
    const Bytes compressed = Compress(Kind::Bzip2, plain);
    YMemoryStream inner(const_cast<uint8_t*>(compressed.data()), static_cast<int64_t>(compressed.size()));
    YBzip2Stream reader(&inner, false, 0);
    // The first operation on the reader is a skip, so seeking must work before any read has
    // started the decoding.
    reader.Seek(5000, YStream::FromStart);
    uint8_t buffer[4];
    ASSERT_EQ(reader.Read(buffer, 4), 4);
    EXPECT_EQ(0, std::memcmp(buffer, plain.data() + 5000, 4));
    // Even position 0 is refused here, while the zlib and zstd readers take it as a rewind. To
    // read bzip2 data again, create a new reader over a rewound inner stream.
    EXPECT_EQ(Thrown([&] { reader.Seek(0, YStream::FromStart); }).code, 1);
}

// --- ownership and repeated set-up ------------------------------------------------------------

TEST(CompressionLifecycle, OwnedInnerStreamsAreDeleted)
{
    // Under the leak checker a stream that is not deleted fails the test.
    {
        YZlibStream writer;
        writer.Init(new YMemoryStream, true, 100);
        // Ownership is off unless it is asked for: the other tests pass the address of local
        // streams, which must not be deleted.
        writer.SetOwnsInner(true);
        writer.Write("abc", 3);
        writer.Finish();
        // The owned stream is still attached here, so it is the destructor that has to delete it.
        EXPECT_NE(writer.GetSubstream(), nullptr);  // deflate keeps its inner stream attached
    }
    {
        YZstdStream writer(new YMemoryStream, true, 5);
        writer.SetOwnsInner(true);
        writer.Write("abc", 3);
        writer.Finish();  // detaches, and deletes what it owns
        // After Finish no pointer to the deleted stream may remain, or the destructor would delete
        // it a second time.
        EXPECT_EQ(writer.GetSubstream(), nullptr);
    }
    {
        YZstdStream reader(new YMemoryStream, false, 0);
        reader.SetOwnsInner(true);
        // Ownership is a property of the compression stream and outlasts Init, so the second inner
        // stream is owned without a further call and goes with the reader.
        reader.Init(new YMemoryStream, false, 0);  // the replaced one is deleted
        EXPECT_TRUE(reader.GetOwnsInner());
    }
}

TEST(CompressionLifecycle, RepeatedInitStartsAfresh)
{
    const Bytes first = CompressibleData(3000);
    const Bytes second = CompressibleData(7000);
    YMemoryStream outFirst;
    YMemoryStream outSecond;
    YZlibStream zlib(&outFirst, true, 100);
    zlib.SetScramble(true);
    zlib.Write(first.data(), 3000);
    // The second output must start with a fresh compressor and the start key, while the scramble
    // setting itself stays. The Decompress call below, with scramble on, checks all of this.
    zlib.Init(&outSecond, true, 100);  // abandons the first data
    EXPECT_EQ(zlib.GetPosition(), 0);
    EXPECT_TRUE(zlib.GetScramble());
    zlib.Write(second.data(), 7000);
    zlib.Finish();
    EXPECT_TRUE(Decompress(Kind::Zlib, ContentOf(outSecond), 512, true) == second);

    YMemoryStream bz;
    // Quality 10 gives 9 / 10 = 0, raised to 1: the smallest block size.
    YBzip2Stream bzip2(&bz, true, 10);
    bzip2.Write(first.data(), 3000);
    bzip2.Finish();
    bzip2.Finish();  // a second Finish does nothing
    bzip2.Close();
    // Close detaches the stream, and the local bz keeps the finished data, which is read back
    // below.
    EXPECT_EQ(bzip2.GetSubstream(), nullptr);
    EXPECT_TRUE(Decompress(Kind::Bzip2, ContentOf(bz), 512) == first);
}

// --- the core binding -------------------------------------------------------------------------

TEST(CompressionBinding, UnboundFailsBoundWorks)
{
    // The factories are state shared by the whole program. Emptying them first makes the unbound
    // case hold even if something has bound them earlier.
    SetCompressionStreamFactories(CompressionStreamFactories{});
    EXPECT_FALSE(AreCompressionStreamsAvailable());
    YMemoryStream memory;
    for (auto make : {std::function<void()>([&] { CreateDeflateStream(memory, true, 100); }),
                      std::function<void()>([&] { CreateZstdStream(memory, false, 5); })}) {
        // The error comes from the create function itself, so a caller learns of the missing
        // binding before any data is written.
        YException e = Thrown(make);
        EXPECT_EQ(Utf8(e.message), "Compression streams are not available.");
        EXPECT_EQ(e.code, 257);
    }

    // Stays in force after this test. The other tests here construct the stream classes directly
    // and do not depend on the binding.
    BindCompressionStreams();
    EXPECT_TRUE(AreCompressionStreamsAvailable());
    const Bytes plain = CompressibleData(100000);
    for (bool zstd : {false, true}) {
        YMemoryStream packed;
        {
            std::unique_ptr<YCompressionStream> writer =
                zstd ? CreateZstdStream(packed, true, 5) : CreateDeflateStream(packed, true, 100);
            writer->Write(plain.data(), static_cast<int64_t>(plain.size()));
            writer->Finish();
        }
        // The first byte tells the formats apart, 0x28 for zstd and 0x78 for zlib, and so shows
        // that each create function is bound to the right class.
        EXPECT_EQ(packed.GetData()[0], zstd ? 0x28 : 0x78);
        // Writing has left the position at the end, where a reader would find no data and report
        // truncation.
        packed.Seek(0, YStream::FromStart);
        std::unique_ptr<YCompressionStream> reader =
            zstd ? CreateZstdStream(packed, false, 0) : CreateDeflateStream(packed, false, 0);
        EXPECT_TRUE(ReadAll(*reader, 4096) == plain);
        // Still attached after everything has been read; the rewind that follows needs the inner
        // stream.
        EXPECT_EQ(reader->GetSubstream(), &packed);
        // A rewound reader reads again.
        reader->Seek(0, YStream::FromStart);
        EXPECT_TRUE(ReadAll(*reader, 65536) == plain);
    }
    // The caller keeps its stream: destroying the compression stream leaves it usable.
    EXPECT_TRUE(AreCompressionStreamsAvailable());
}

}  // namespace
