// Fuzzes the binary value form.
//
// From offset 0 the input is read value by value with YVariant::ReadBinary; where a value does
// not read, reading goes on at the next byte. Checks (abort on a mismatch):
// - every value that reads is written with YVariant::WriteBinary and reads back from those bytes,
//   consuming all of them, equal under YVariant::Compare and in detail: integers equal, floating
//   bits identical, buffers with the same flag and bytes, texts equal less their lone surrogates
//   (which the UTF-8 form cannot hold);
// - writing the value read back gives the same bytes again (a text that lost lone surrogates
//   may change from 'u' to 's' once, then stays);
// - the conversions and WriteBufferTo (limited to 1 MB) do not fail for any value, except that
//   expanding a buffer value may throw YException for data that is not what its flag says.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YFileStream.h"
#include "io/BindCompressionStreams.h"
#include "text/BinaryValue.h"
#include "text/YVariant.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text less its unpaired surrogates.
YString WithoutLoneSurrogates(const YShortString& text)
{
    YString result;
    const int32_t n = text.Length();
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = text.CharAt(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char16_t next = text.CharAt(i + 1);
            if (i + 1 < n && next >= 0xDC00 && next <= 0xDFFF) {
                result.AppendChar(c);
                result.AppendChar(next);
                ++i;
            }
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            continue;
        result.AppendChar(c);
    }
    return result;
}

std::vector<uint8_t> Written(const YVariant& value)
{
    YMemoryStream stream;
    {
        BinaryWriter writer(stream, 256);
        value.WriteBinary(writer);
        writer.Flush();
    }
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetLength());
}

void CheckRoundTrip(const YVariant& value)
{
    const std::vector<uint8_t> bytes = Written(value);
    Check(!bytes.empty());
    YBuffer wrapped;
    wrapped.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    YVariant back;
    Check(back.ReadBinary(wrapped, 0) == static_cast<int64_t>(bytes.size()));

    switch (value.GetKind()) {
    case VariantKind::Int64:
    case VariantKind::Int32:
    case VariantKind::Int16:
    case VariantKind::Int8:
        Check(back.IsInteger());
        Check(back.ToInt64() == value.ToInt64());
        Check(back.Compare(value) == 0);
        break;
    case VariantKind::Float:
    case VariantKind::Double:
        Check(back.GetKind() == value.GetKind());
        Check(back.GetPayloadBits() == value.GetPayloadBits());
        Check(back.Compare(value) == 0);
        break;
    case VariantKind::Text: {
        Check(back.GetKind() == VariantKind::Text);
        const YString expected = WithoutLoneSurrogates(value.GetText());
        Check(back.GetText().Equals(expected));
        Check(back.Compare(YVariant(expected)) == 0);
        break;
    }
    case VariantKind::Buffer: {
        Check(back.GetKind() == VariantKind::Buffer);
        Check(back.GetCompression() == value.GetCompression());
        const YBuffer* a = value.GetBuffer();
        const YBuffer* b = back.GetBuffer();
        Check(a != nullptr && b != nullptr && a->GetSize() == b->GetSize());
        Check(a->GetSize() == 0 || std::memcmp(a->GetData(), b->GetData(), static_cast<size_t>(a->GetSize())) == 0);
        Check(back.Compare(value) == 0);
        break;
    }
    }
    // Written again, the bytes are the same; only a text that lost lone surrogates may change
    // its form (to 's' when no character above 255 is left), and is stable from then on.
    const std::vector<uint8_t> again = Written(back);
    if (value.GetKind() != VariantKind::Text ||
        WithoutLoneSurrogates(value.GetText()).Length() == value.GetText().Length()) {
        Check(again == bytes);
    } else {
        YBuffer wrappedAgain;
        wrappedAgain.Attach(const_cast<uint8_t*>(again.data()), static_cast<int64_t>(again.size()));
        YVariant third;
        Check(third.ReadBinary(wrappedAgain, 0) == static_cast<int64_t>(again.size()));
        Check(Written(third) == again);
    }
}

void Exercise(const YVariant& value)
{
    (void)value.ToBool();
    (void)value.ToInt16();
    (void)value.ToInt();
    (void)value.ToInt64();
    (void)value.ToFloat();
    (void)value.ToDouble();
    const YString text = value.ToText();
    Check(YVariant(text).Compare(value) == 0 || value.IsFloatingPoint() || value.IsText());
    if (value.GetKind() == VariantKind::Buffer || value.GetKind() == VariantKind::Text) {
        YMemoryStream out;
        try {
            const int64_t n = value.WriteBufferTo(out, true, true, 1 << 20);
            Check(n == out.GetLength() && n <= (1 << 20));
        } catch (const YException&) {
            // A flagged buffer whose bytes are not what the flag says, or hexadecimal text with
            // a character that is not a digit.
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bound = (BindCompressionStreams(), true);
    (void)bound;
    YBuffer input;
    input.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    int64_t offset = 0;
    const int64_t end = static_cast<int64_t>(size);
    while (offset < end) {
        YVariant value;
        int64_t next;
        try {
            next = value.ReadBinary(input, offset);
        } catch (const YException&) {
            ++offset;
            continue;
        }
        Check(next > offset && next <= end);
        CheckRoundTrip(value);
        Exercise(value);
        offset = next;
    }
    return 0;
}
