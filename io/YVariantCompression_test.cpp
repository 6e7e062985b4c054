// Tagged values with real deflate and Zstandard data: compressed buffers stay compressed in the
// value and in its binary form, and WriteBufferTo expands them (and base64 texts of them).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CompressionStream.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/Base64.h"
#include "text/BinaryValue.h"
#include "text/YVariant.h"

namespace {

using Bytes = std::vector<uint8_t>;

class YVariantCompressionTest : public ::testing::Test {
protected:
    void SetUp() override { BindCompressionStreams(); }
};

// The text has 9 characters, repeated and shifted by 0, 1 or 2 for successive 4096-byte blocks:
// byte 0 is 's', byte 4096 is 'e' + 1 = 'f', byte 8192 is 't' + 2 = 'v'. The repetition compresses
// well, and the fixed rule lets tests compare exact bytes.
Bytes Compressible(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>("settings "[i % 9] + (i / 4096) % 3);
    return bytes;
}

Bytes Deflated(const Bytes& plain)
{
    YMemoryStream memory;
    {
        std::unique_ptr<YCompressionStream> deflate = CreateDeflateStream(memory, true, 100);
        deflate->Write(plain.data(), static_cast<int64_t>(plain.size()));
        // Finish has to run before the copy below, because the end of the compressed data is
        // written only then.
        deflate->Finish();
    }
    return Bytes(memory.GetData(), memory.GetData() + memory.GetLength());
}

Bytes Contents(YMemoryStream& stream)
{
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
}

YString Base64Text(const Bytes& bytes)
{
    // The const_cast only meets the parameter type; the bytes serve as the source of the encoding.
    YMemoryStream memory(const_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return Base64EncodeStream(memory, {.rewind = true, .dollar = true});
}

TEST_F(YVariantCompressionTest, SetBufferStoresOneZstandardFrame)
{
    const Bytes plain = Compressible(200000);
    YVariant v;
    v.SetBuffer(plain.data(), static_cast<int64_t>(plain.size()), true);
    ASSERT_EQ(v.GetKind(), VariantKind::Buffer);
    EXPECT_EQ(v.GetCompression(), YVariant::CompressionZstd);
    const YBuffer* stored = v.GetBuffer();
    // An assertion that stops the test, since the magic check below reads the first four stored
    // bytes.
    ASSERT_GT(stored->GetSize(), 4);
    EXPECT_LT(stored->GetSize(), 20000);  // stays compressed
    EXPECT_EQ(Bytes(stored->GetData(), stored->GetData() + 4), (Bytes{0x28, 0xB5, 0x2F, 0xFD}));

    // Its binary form carries the stored frame as it is.
    YMemoryStream binary;
    {
        // The block destroys the writer before binary is inspected.
        BinaryWriter writer(binary, 1024);
        v.WriteBinary(writer);
    }
    EXPECT_EQ(binary.GetData()[0], 0x78);
    // Five bytes, the leading 0x78 among them, surround the stored frame. An expanded buffer would
    // make the binary form longer than 200000 bytes.
    EXPECT_EQ(binary.GetLength(), 5 + stored->GetSize());
    YBuffer wrapped;
    wrapped.Attach(binary.GetData(), binary.GetLength());
    YVariant back;
    // Reading starts at offset 0 and must come out at the very end, so no byte of the binary form
    // is left over.
    EXPECT_EQ(back.ReadBinary(wrapped, 0), binary.GetLength());
    EXPECT_EQ(back.Compare(v), 0);
    EXPECT_EQ(back.GetCompression(), YVariant::CompressionZstd);

    // Expanded only on the way out, whatever expand says.
    for (const bool expand : {false, true}) {
        YMemoryStream out;
        EXPECT_EQ(back.WriteBufferTo(out, expand, true), static_cast<int64_t>(plain.size()));
        EXPECT_EQ(Contents(out), plain);
    }
    YMemoryStream limited;
    // The limit counts plain bytes, not stored ones: the whole frame is under 20000 bytes, yet
    // 70000 come out. The value lies past 64 KiB and is no multiple of it, so the cut falls inside
    // a larger piece.
    EXPECT_EQ(back.WriteBufferTo(limited, false, false, 70000), 70000);
    EXPECT_EQ(Contents(limited), Bytes(plain.begin(), plain.begin() + 70000));
}

TEST_F(YVariantCompressionTest, DeflateBuffersExpandOnTheWayOut)
{
    // One byte is the smallest content, 65536 and 65537 sit on both sides of 64 KiB, and 300000
    // spans several such pieces.
    for (const size_t size : {size_t{1}, size_t{65536}, size_t{65537}, size_t{300000}}) {
        SCOPED_TRACE(size);
        const Bytes plain = Compressible(size);
        const Bytes deflated = Deflated(plain);
        YVariant v;
        v.SetStoredBuffer(deflated.data(), static_cast<int64_t>(deflated.size()), YVariant::CompressionDeflate);
        YMemoryStream out;
        EXPECT_EQ(v.WriteBufferTo(out, false, false), static_cast<int64_t>(plain.size()));
        EXPECT_EQ(Contents(out), plain);
    }
}

TEST_F(YVariantCompressionTest, DamagedCompressedBufferFails)
{
    Bytes deflated = Deflated(Compressible(5000));
    // The first half still begins like a proper stream, so the failure has to come from the data
    // running out, not from an unknown header.
    deflated.resize(deflated.size() / 2);
    YVariant v;
    v.SetStoredBuffer(deflated.data(), static_cast<int64_t>(deflated.size()), YVariant::CompressionDeflate);
    YMemoryStream out;
    EXPECT_THROW(v.WriteBufferTo(out, false, false), YException);
}

TEST_F(YVariantCompressionTest, TextsOfCompressedBytesExpandWhenAsked)
{
    const Bytes plain = Compressible(100000);
    YVariant zstd;
    zstd.SetBuffer(plain.data(), static_cast<int64_t>(plain.size()), true);
    // A copy of the stored frame, used below both as input and as the expected result when nothing
    // is expanded.
    const Bytes frame(zstd.GetBuffer()->GetData(), zstd.GetBuffer()->GetData() + zstd.GetBuffer()->GetSize());
    const Bytes deflated = Deflated(plain);

    struct Case {
        const char* name;
        Bytes decoded;
        bool expand;
        Bytes written;
    };
    // Looking like a frame is not enough: these bytes must come out unchanged even with expand
    // set, without an exception.
    Bytes fakeMagic = {0x28, 0xB5, 0x2F, 0xFD, 1, 2, 3, 4, 5};  // the magic, then no frame
    const Case cases[] = {
        {"zstd expanded", frame, true, plain},
        {"zstd as decoded", frame, false, frame},
        {"deflate expanded", deflated, true, plain},
        {"deflate as decoded", deflated, false, deflated},
        {"magic without a frame", fakeMagic, true, fakeMagic},
        {"plain bytes", {'a', 'b', 'c'}, true, {'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const YVariant text(Base64Text(c.decoded));
        YMemoryStream out;
        // The returned count is that of the bytes written, so it is the plain size when expanded
        // and the decoded size otherwise.
        EXPECT_EQ(text.WriteBufferTo(out, c.expand, true), static_cast<int64_t>(c.written.size()));
        EXPECT_EQ(Contents(out), c.written);
    }
    // The maximum limits expanded texts too.
    YMemoryStream limited;
    // Stops after 1000 of the 100000 plain bytes.
    EXPECT_EQ(YVariant(Base64Text(frame)).WriteBufferTo(limited, true, true, 1000), 1000);
    EXPECT_EQ(Contents(limited), Bytes(plain.begin(), plain.begin() + 1000));
}

TEST_F(YVariantCompressionTest, CompressedBufferEqualsItsTextForm)
{
    const Bytes plain = Compressible(3000);
    YVariant v;
    v.SetBuffer(plain.data(), static_cast<int64_t>(plain.size()), true);
    const YVariant text(v.ToText());
    EXPECT_EQ(text.GetKind(), VariantKind::Text);
    // The two values differ in kind, Buffer against Text, and must still compare as equal.
    EXPECT_EQ(v.Compare(text), 0);
    // The text form holds the stored (compressed) bytes, not the plain ones.
    YMemoryStream decoded;
    Base64Decode(decoded, text.ToText(), true);
    // Had the text been made from the expanded content, 3000 bytes would be decoded here.
    EXPECT_EQ(decoded.GetLength(), v.GetBuffer()->GetSize());
}

}  // namespace
