#include "text/BinaryValue.h"

#include <bit>
#include <cstring>
#include <memory>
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

[[noreturn]] void ThrowRangeNotAvailable() { ThrowException("Data range not available."); }

// True when [offset, offset + length) lies inside size bytes, without overflow.
bool RangeInside(int64_t offset, int64_t length, int64_t size) noexcept {
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

}  // namespace

// --- BinaryWriter ---------------------------------------------------------------------------------

BinaryWriter::BinaryWriter(YStream& target, int32_t capacity)
    : stream(&target), buffer(capacity < MinimumCapacity ? MinimumCapacity : capacity) {}

BinaryWriter::BinaryWriter(YStream& target, void* block, int32_t capacity) : stream(&target) {
    buffer.Attach(block, capacity < MinimumCapacity ? MinimumCapacity : capacity);
}

BinaryWriter::~BinaryWriter() {
    try {
        Flush();
    } catch (const YException&) {
        // The writer is going away during another failure or after the caller's own Flush;
        // a second report of a failing stream would only hide the first.
    }
}

void BinaryWriter::Flush() {
    if (position > 0) {
        const int32_t count = position;
        position = 0;
        stream->Write(buffer.GetData(), count);
    }
}

void BinaryWriter::WriteByte(uint8_t value) {
    if (position >= GetCapacity() - 1)
        Flush();
    buffer.GetData()[position++] = value;
}

void BinaryWriter::WriteFixed(const void* data, int32_t size) {
    if (size > GetCapacity() - position)
        Flush();
    std::memcpy(buffer.GetData() + position, data, static_cast<size_t>(size));
    position += size;
}

void BinaryWriter::WriteCoded(uint8_t code, const void* data, int32_t size) {
    WriteByte(code);
    WriteFixed(data, size);
}

void BinaryWriter::WriteBlock(const void* data, int64_t size) {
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

void YVariant::WriteBinary(BinaryWriter& writer) const {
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
    case VariantKind::Float:
        writer.WriteCoded(BinaryCodeFloat, payload.bytes, 4);
        return;
    case VariantKind::Double:
        writer.WriteCoded(BinaryCodeDouble, payload.bytes, 8);
        return;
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

int64_t YVariant::ReadBinary(const YBuffer& bytes, int64_t offset) {
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    if (!RangeInside(offset, 1, size))
        ThrowRangeNotAvailable();
    const uint8_t code = data[offset];
    const int64_t at = offset + 1;

    const auto readNumber = [&](VariantKind newKind, int32_t width) {
        if (!RangeInside(at, width, size))
            ThrowRangeNotAvailable();
        SetNumber(newKind, data + at, width);
        return at + width;
    };
    const auto readBuffer = [&](uint8_t compression, bool size64) {
        int64_t n;
        int64_t start;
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
        SetStoredBuffer(data + start, n, compression);
        return start + n;
    };

    switch (code) {
    case BinaryCodeInt8:
        return readNumber(VariantKind::Int8, 1);
    case BinaryCodeInt16:
        return readNumber(VariantKind::Int16, 2);
    case BinaryCodeInt32:
        return readNumber(VariantKind::Int32, 4);
    case BinaryCodeInt64:
        return readNumber(VariantKind::Int64, 8);
    case BinaryCodeFloat:
        return readNumber(VariantKind::Float, 4);
    case BinaryCodeDouble:
        return readNumber(VariantKind::Double, 8);
    case BinaryCodeText8: {
        const int64_t n = bytes.GetStringLength(at);
        if (n > YString::WholeText - 1)
            ThrowRangeNotAvailable();
        YShortString value;
        if (n > 0) {
            value.Reserve(static_cast<int32_t>(n));
            char16_t* out = value.GetWritableChars();
            int64_t i = 0;
            for (; i + 16 <= n; i += 16)
                ByteLanes::StoreWidened(out + i, ByteLanes::LoadBytes(data + at + i));
            for (; i < n; ++i)
                out[i] = data[at + i];
            value.SetLength(static_cast<int32_t>(n));
        }
        ReleaseBuffer();
        text = std::move(value);
        kind = VariantKind::Text;
        payload.bits = 0;
        return at + n + 1;
    }
    case BinaryCodeTextUTF8: {
        if (!RangeInside(at, 4, size))
            ThrowRangeNotAvailable();
        int32_t n;
        std::memcpy(&n, data + at, 4);
        if (!RangeInside(at + 4, n, size))
            ThrowRangeNotAvailable();
        // Decoded straight into the value's own string type.
        YShortString value = DecodeUTF8Short(data + at + 4, n);
        ReleaseBuffer();
        text = std::move(value);
        kind = VariantKind::Text;
        payload.bits = 0;
        return at + 4 + n;
    }
    case BinaryCodeBuffer:
        return readBuffer(CompressionNone, false);
    case BinaryCodeDeflateBuffer:
        return readBuffer(CompressionDeflate, false);
    case BinaryCodeZstdBuffer:
        return readBuffer(CompressionZstd, false);
    case BinaryCodeBuffer64:
        return readBuffer(CompressionNone, true);
    case BinaryCodeDeflateBuffer64:
        return readBuffer(CompressionDeflate, true);
    case BinaryCodeZstdBuffer64:
        return readBuffer(CompressionZstd, true);
    default:
        break;
    }
    ThrowException("Unknown variant type.");
}

// --- YVariant::WriteBufferTo ----------------------------------------------------------------------

int64_t YVariant::WriteBufferTo(YStream& target, bool expand, bool dollarMode, int64_t maximum) const {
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
