#include "text/BinaryValue.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <new>
#include <string>

#include "core/ByteLanes.h"
#include "core/CompressionStream.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "core/YStream.h"
#include "text/Base64.h"
#include "text/YVariant.h"

// The form is little-endian; the numbers are copied as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the binary value form assumes a little-endian host");

namespace {

constexpr int64_t LargestSize32 = 2147483647;
constexpr int32_t ExpandQuality = 100;

[[noreturn]] void ThrowRangeNotAvailable()
{
    ThrowException("Data range not available.");
}

// True when [offset, offset + length) lies inside size bytes, without overflow.
bool RangeInside(int64_t offset, int64_t length, int64_t size) noexcept
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

// The length of the zero-terminated text at `at`, as YBuffer::GetStringLength gives it (which
// also gives its failures): whole blocks of 16 bytes are searched here, the rest there.
int64_t TerminatedLength(const YBuffer& bytes, int64_t at)
{
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    if (data != nullptr && at >= 0) {
        for (int64_t i = at; i + 16 <= size; i += 16) {
            const ByteLanes::Bytes zero = ByteLanes::Equal(ByteLanes::LoadBytes(data + i), 0);
            if (ByteLanes::Any(zero))
                return i - at + ByteLanes::FirstSet(zero);
        }
    }
    return bytes.GetStringLength(at);
}

// Widens n bytes into the empty (literal) text. Kept out of line, so that the vectors of the
// widening do not enlarge the reader's own frame for the numbers.
[[gnu::noinline]] void StoreText8(YShortString& target, const uint8_t* source, int64_t n)
{
    if (n <= 0)
        return;
    target.Reserve(static_cast<int32_t>(n));
    // The empty text's reservation is inline storage or a new block of its own, so there is
    // nothing to make unique: its characters are written directly.
    char16_t* out = const_cast<char16_t*>(target.WideChars());
    int64_t i = 0;
    for (; i + 16 <= n; i += 16)
        ByteLanes::StoreWidened(out + i, ByteLanes::LoadBytes(source + i));
    for (; i < n; ++i)
        out[i] = source[i];
    target.SetLength(static_cast<int32_t>(n));
}

// The length of the zero-terminated text at data[at] when its zero lies in the first four whole
// blocks of 16 bytes inside the data (nearly every text of an attribute), else -1.
[[gnu::always_inline]] inline int64_t ShortTerminatedLength(const uint8_t* data, int64_t at, int64_t size) noexcept
{
    for (int64_t k = 0; k < 64 && at + k + 16 <= size; k += 16) {
        const int zero = ByteLanes::FirstSet(ByteLanes::Equal(ByteLanes::LoadBytes(data + at + k), 0));
        if (zero < 16)
            return k + zero;
    }
    return -1;
}

// The 16 bytes at source as 16 units at out. In two halves of 16 bytes, so that the reader that
// takes it in needs no frame aligned for a vector of 32 bytes.
[[gnu::always_inline]] inline void WidenBlock(char16_t* out, const uint8_t* source) noexcept
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
#else
    ByteLanes::StoreWidened(out, ByteLanes::LoadBytes(source));
#endif
}

// StoreText8 for a text found by ShortTerminatedLength (16 bytes at source lie inside the data):
// whole blocks only, the last one overlapping the one before, so no unit is written past the text
// (a text shorter than 16 is inline, with room for 24 units).
[[gnu::always_inline]] inline void StoreShortText8(YShortString& target, const uint8_t* source, int64_t n)
{
    if (n <= 0)
        return;
    target.Reserve(static_cast<int32_t>(n));
    char16_t* out = const_cast<char16_t*>(target.WideChars());
    static_assert(YShortString::InlineUnits >= 16, "a short text takes a whole block of 16");
    WidenBlock(out, source);
    for (int64_t i = 16; i < n; i += 16) {
        const int64_t from = i + 16 <= n ? i : n - 16;
        WidenBlock(out + from, source + from);
    }
    target.SetLength(static_cast<int32_t>(n));
}

// The size of a stored buffer whose size field begins at `at` (32 or 64 bits), after checking that
// the field and the bytes lie inside the data; the bytes begin at `start`.
[[gnu::noinline]] int64_t BufferExtent(const uint8_t* data, int64_t size, int64_t at, bool size64, int64_t& start)
{
    int64_t n;
    if (size64) {
        if (!RangeInside(at, 8, size))
            ThrowRangeNotAvailable();
        std::memcpy(&n, data + at, 8);
        start = at + 8;
    } else {
        if (!RangeInside(at, 4, size))
            ThrowRangeNotAvailable();
        int32_t n32;
        std::memcpy(&n32, data + at, 4);
        n = n32;
        start = at + 4;
    }
    if (!RangeInside(start, n, size))
        ThrowRangeNotAvailable();
    return n;
}

}  // namespace

// --- BinaryWriter ---------------------------------------------------------------------------------

BinaryWriter::BinaryWriter(YStream& target, int32_t capacity)
    : stream(&target), buffer(capacity < MinimumCapacity ? MinimumCapacity : capacity)
{
}

BinaryWriter::BinaryWriter(YStream& target, void* block, int32_t capacity) : stream(&target)
{
    buffer.Attach(block, capacity < MinimumCapacity ? MinimumCapacity : capacity);
}

BinaryWriter::~BinaryWriter()
{
    try {
        Flush();
    } catch (const YException&) {
        // The writer is going away during another failure or after the caller's own Flush;
        // a second report of a failing stream would only hide the first.
    }
}

void BinaryWriter::Flush()
{
    if (position > 0) {
        const int32_t count = position;
        position = 0;
        stream->Write(buffer.GetData(), count);
    }
}

void BinaryWriter::WriteByte(uint8_t value)
{
    if (position >= GetCapacity() - 1)
        Flush();
    buffer.GetData()[position++] = value;
}

void BinaryWriter::WriteFixed(const void* data, int32_t size)
{
    if (size > GetCapacity() - position)
        Flush();
    std::memcpy(buffer.GetData() + position, data, static_cast<size_t>(size));
    position += size;
}

void BinaryWriter::WriteCoded(uint8_t code, const void* data, int32_t size)
{
    WriteByte(code);
    WriteFixed(data, size);
}

void BinaryWriter::WriteBlock(const void* data, int64_t size)
{
    if (size <= 0)
        return;
    if (size <= GetCapacity() - position) {
        std::memcpy(buffer.GetData() + position, data, static_cast<size_t>(size));
        position += static_cast<int32_t>(size);
        return;
    }
    Flush();
    stream->Write(data, size);
}

// --- YVariant::WriteBinary ------------------------------------------------------------------------

void YVariant::WriteBinary(BinaryWriter& writer) const
{
    switch (kind) {
    case VariantKind::Int64:
    case VariantKind::Int32:
    case VariantKind::Int16:
    case VariantKind::Int8: {
        const int64_t value = ToInt64();
        if (value >= -128 && value <= 127) {
            const int8_t v = static_cast<int8_t>(value);
            writer.WriteCoded(BinaryCodeInt8, &v, 1);
        } else if (value >= -32768 && value <= 32767) {
            const int16_t v = static_cast<int16_t>(value);
            writer.WriteCoded(BinaryCodeInt16, &v, 2);
        } else if (value >= INT32_MIN && value <= INT32_MAX) {
            const int32_t v = static_cast<int32_t>(value);
            writer.WriteCoded(BinaryCodeInt32, &v, 4);
        } else {
            writer.WriteCoded(BinaryCodeInt64, &value, 8);
        }
        return;
    }
    case VariantKind::Float: writer.WriteCoded(BinaryCodeFloat, payload.bytes, 4); return;
    case VariantKind::Double: writer.WriteCoded(BinaryCodeDouble, payload.bytes, 8); return;
    case VariantKind::Text: {
        if (const char* literal = text.LiteralChars()) {
            // An 8-bit literal is always written as 's'; its terminating zero comes with it.
            writer.WriteByte(BinaryCodeText8);
            writer.WriteBlock(literal, static_cast<int64_t>(text.Length()) + 1);
            return;
        }
        const char16_t* chars = text.WideChars();
        const int32_t n = text.Length();
        // 's' ends at a zero byte, so a text holding a zero character takes the counted 'u'
        // form too; otherwise the rest of the text would be read as the commands that follow.
        bool wide = false;
        for (int32_t i = 0; i < n; ++i) {
            if (chars[i] > 255 || chars[i] == 0) {
                wide = true;
                break;
            }
        }
        if (wide) {
            std::string bytes;
            AppendUTF8(bytes, chars, n);
            if (bytes.size() > static_cast<size_t>(LargestSize32))
                ThrowException("The text is too long for its binary form.");
            writer.WriteByte(BinaryCodeTextUTF8);
            writer.WriteInt32(static_cast<int32_t>(bytes.size()));
            writer.WriteBlock(bytes.data(), static_cast<int64_t>(bytes.size()));
            return;
        }
        writer.WriteByte(BinaryCodeText8);
        if (static_cast<int64_t>(n) + 1 <= writer.GetCapacity() - writer.GetPosition()) {
            // The common case: narrowed straight into the staging buffer.
            uint8_t* out = writer.GetStagingData() + writer.GetPosition();
            for (int32_t i = 0; i < n; ++i)
                out[i] = static_cast<uint8_t>(chars[i]);
            out[n] = 0;
            writer.SetPosition(writer.GetPosition() + n + 1);
            return;
        }
        std::string bytes(static_cast<size_t>(n) + 1, '\0');
        for (int32_t i = 0; i < n; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(chars[i]);
        writer.WriteBlock(bytes.data(), static_cast<int64_t>(bytes.size()));
        return;
    }
    case VariantKind::Buffer: {
        const int64_t size = buffer != nullptr ? buffer->GetSize() : 0;
        const uint8_t compression = payload.bytes[0];
        static constexpr uint8_t small[3] = {BinaryCodeBuffer, BinaryCodeDeflateBuffer, BinaryCodeZstdBuffer};
        static constexpr uint8_t large[3] = {BinaryCodeBuffer64, BinaryCodeDeflateBuffer64, BinaryCodeZstdBuffer64};
        const int index = compression <= CompressionZstd ? static_cast<int>(compression) : 0;
        if (size > LargestSize32) {
            writer.WriteByte(large[index]);
            writer.WriteInt64(size);
        } else {
            writer.WriteByte(small[index]);
            writer.WriteInt32(static_cast<int32_t>(size));
        }
        if (size > 0)
            writer.WriteBlock(buffer->GetData(), size);
        return;
    }
    }
}

// --- YVariant::ReadBinary -------------------------------------------------------------------------

int64_t YVariant::ReadBinary(const YBuffer& bytes, int64_t offset)
{
    // A fresh value (an empty text without a buffer record) has nothing to release first.
    const bool fresh = buffer == nullptr && kind == VariantKind::Text && text.IsLiteral() && text.IsEmpty();
    return BinaryValueAccess::Read(*this, bytes, offset, fresh);
}

int64_t BinaryValueAccess::ReadIntoNew(YVariant& value, const YBuffer& bytes, int64_t offset)
{
    return Read(value, bytes, offset, true);
}

int64_t BinaryValueAccess::Read(YVariant& value, const YBuffer& bytes, int64_t offset, bool fresh)
{
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    if (!RangeInside(offset, 1, size))
        ThrowRangeNotAvailable();
    const uint8_t code = data[offset];
    const int64_t at = offset + 1;

    // A fresh value has nothing to release: its numbers and texts are put straight in (a failed
    // reservation leaves its empty text).
    const auto readNumber = [&](VariantKind newKind, int32_t width) {
        if (!RangeInside(at, width, size))
            ThrowRangeNotAvailable();
        if (fresh) {
            value.kind = newKind;
            value.payload.bits = 0;
            std::memcpy(value.payload.bytes, data + at, static_cast<size_t>(width));
        } else {
            value.SetNumber(newKind, data + at, width);
        }
        return at + width;
    };
    const auto readBuffer = [&](uint8_t compression, bool size64) {
        int64_t start;
        const int64_t n = BufferExtent(data, size, at, size64, start);
        value.SetStoredBuffer(data + start, n, compression);
        return start + n;
    };

    switch (code) {
    case BinaryCodeInt8: return readNumber(VariantKind::Int8, 1);
    case BinaryCodeInt16: return readNumber(VariantKind::Int16, 2);
    case BinaryCodeInt32: return readNumber(VariantKind::Int32, 4);
    case BinaryCodeInt64: return readNumber(VariantKind::Int64, 8);
    case BinaryCodeFloat: return readNumber(VariantKind::Float, 4);
    case BinaryCodeDouble: return readNumber(VariantKind::Double, 8);
    case BinaryCodeText8: {
        if (fresh) {
            const int64_t n = ShortTerminatedLength(data, at, size);
            if (n >= 0) {
                StoreShortText8(value.text, data + at, n);
                value.kind = VariantKind::Text;
                value.payload.bits = 0;
                return at + n + 1;
            }
        }
        const int64_t n = TerminatedLength(bytes, at);
        if (n > YString::WholeText - 1)
            ThrowRangeNotAvailable();
        if (fresh) {
            StoreText8(value.text, data + at, n);
            value.kind = VariantKind::Text;
            value.payload.bits = 0;
            return at + n + 1;
        }
        YShortString text;
        StoreText8(text, data + at, n);
        value.ReleaseBuffer();
        value.text = std::move(text);
        value.kind = VariantKind::Text;
        value.payload.bits = 0;
        return at + n + 1;
    }
    case BinaryCodeTextUTF8: {
        if (!RangeInside(at, 4, size))
            ThrowRangeNotAvailable();
        int32_t n;
        std::memcpy(&n, data + at, 4);
        if (!RangeInside(at + 4, n, size))
            ThrowRangeNotAvailable();
        if (fresh) {
            // A new value is an empty text: the characters go straight into it.
            DecodeUTF8Into(value.text, data + at + 4, n);
            value.kind = VariantKind::Text;
            value.payload.bits = 0;
            return at + 4 + n;
        }
        // Decoded straight into the value's own string type.
        YShortString text = DecodeUTF8Short(data + at + 4, n);
        value.ReleaseBuffer();
        value.text = std::move(text);
        value.kind = VariantKind::Text;
        value.payload.bits = 0;
        return at + 4 + n;
    }
    case BinaryCodeBuffer: return readBuffer(YVariant::CompressionNone, false);
    case BinaryCodeDeflateBuffer: return readBuffer(YVariant::CompressionDeflate, false);
    case BinaryCodeZstdBuffer: return readBuffer(YVariant::CompressionZstd, false);
    case BinaryCodeBuffer64: return readBuffer(YVariant::CompressionNone, true);
    case BinaryCodeDeflateBuffer64: return readBuffer(YVariant::CompressionDeflate, true);
    case BinaryCodeZstdBuffer64: return readBuffer(YVariant::CompressionZstd, true);
    default: break;
    }
    ThrowException("Unknown variant type.");
}

// --- YVariant::WriteBufferTo ----------------------------------------------------------------------

int64_t YVariant::WriteBufferTo(YStream& target, bool expand, bool dollarMode, int64_t maximum) const
{
    if (maximum < 0)
        maximum = 0;
    if (kind == VariantKind::Buffer) {
        const int64_t size = buffer != nullptr ? buffer->GetSize() : 0;
        const uint8_t compression = payload.bytes[0];
        if (compression != CompressionZstd && compression != CompressionDeflate) {
            const int64_t count = size < maximum ? size : maximum;
            if (count > 0)
                target.Write(buffer->GetData(), count);
            return count;
        }
        // The flag decides for buffer values; expand does not matter here.
        YMemoryStream stored(size > 0 ? buffer->GetData() : nullptr, size);
        std::unique_ptr<YCompressionStream> expander = compression == CompressionZstd
                                                           ? CreateZstdStream(stored, false, 0)
                                                           : CreateDeflateStream(stored, false, ExpandQuality);
        return CopyStream(*expander, target, maximum);
    }
    if (kind != VariantKind::Text)
        ThrowException("Not a buffer variant.");

    YMemoryStream decoded;
    Base64Decode(decoded, text.ToString(), dollarMode);
    decoded.Seek(0, YStream::FromStart);
    if (!expand)
        return CopyStream(decoded, target, maximum);

    // Every expansion goes into memory first, so a failed one writes nothing to the target; the
    // target's own failures are not caught here.
    const uint8_t* bytes = decoded.GetData();
    const int64_t length = decoded.GetLength();
    YMemoryStream expanded;
    bool done = false;
    if (length > 3 && bytes[0] == 0x28 && bytes[1] == 0xB5 && bytes[2] == 0x2F && bytes[3] == 0xFD) {
        try {
            std::unique_ptr<YCompressionStream> zstd = CreateZstdStream(decoded, false, 0);
            CopyStream(*zstd, expanded, maximum);
            done = true;
        } catch (const YException&) {
            // Not a whole Zstandard frame after all: try deflate, then the plain bytes.
        }
    }
    if (!done) {
        decoded.Seek(0, YStream::FromStart);
        expanded.FreeBuffer();
        try {
            std::unique_ptr<YCompressionStream> deflate = CreateDeflateStream(decoded, false, ExpandQuality);
            CopyStream(*deflate, expanded, maximum);
            done = true;
        } catch (const YException&) {
            // Neither form: the decoded bytes as they are.
        }
    }
    if (done) {
        expanded.Seek(0, YStream::FromStart);
        return CopyStream(expanded, target, expanded.GetLength());
    }
    decoded.Seek(0, YStream::FromStart);
    return CopyStream(decoded, target, maximum);
}
