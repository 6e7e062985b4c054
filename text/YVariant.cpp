/*
 * Implements a tagged value: kind says which member counts, with numbers in the low bytes of
 * payload, texts in text, and buffers in a pooled record whose compression flag sits in payload
 * byte 0. Switching to another kind means giving back the old record and clearing the old text, so
 * setters do that around writing the new tag. Readers switch on kind and send texts through the
 * digit or decimal reader and floating values through the rounding helpers. Compare stays in the
 * kind's own terms when both sides match, and otherwise tries 64-bit integers, then text forms,
 * then doubles.
 */
#include "text/YVariant.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/CharFold.h"
#include "core/CompressionStream.h"
#include "core/DecimalReader.h"
#include "core/YException.h"
#include "core/YFileStream.h"
#include "text/Base64.h"

namespace {

// Nearest integer, halves to even, independent of the floating-point rounding mode.
double RoundHalfEven(double x) noexcept
{
    const double lower = std::floor(x);
    // Working from the fraction avoids the error of floor(x + 0.5), where the sum itself can round
    // up: 0.49999999999999994 would become 1.
    const double fraction = x - lower;
    if (fraction > 0.5)
        return lower + 1.0;
    if (fraction < 0.5)
        return lower;
    // An exact tie goes to the even neighbour: 2.5 has lower 2 and gives 2, while -2.5 has the odd
    // lower -3 and gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The 32-bit rule: the rounded value, or 0 outside the signed 32-bit range, for NaN and infinities.
int32_t RoundTo32(double x) noexcept
{
    // A NaN fails both range comparisons below, so without this test it would reach the cast,
    // which is undefined for it.
    if (!std::isfinite(x))
        return 0;
    const double r = RoundHalfEven(x);
    // The range is checked after rounding: 2147483647.4 rounds to the largest int32 and passes,
    // 2147483647.6 rounds to 2147483648 and gives 0.
    if (r < -2147483648.0 || r > 2147483647.0)
        return 0;
    return static_cast<int32_t>(r);
}

// The 64-bit rule: the rounded value, or 0 outside the signed 64-bit range.
int64_t RoundTo64(double x) noexcept
{
    if (!std::isfinite(x))
        return 0;
    const double r = RoundHalfEven(x);
    // 2^63 is exact in double; every double below it converts without overflow.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return 0;
    return static_cast<int64_t>(r);
}

// The integer reading of a text: an optional '-' as the very first character, then the longest
// run of digits, accumulated in U (unsigned, so it wraps).
template <class U, class Char>
U ReadDigits(const Char* p, int32_t n) noexcept
{
    int32_t i = 0;
    bool negative = false;
    if (n > 0 && p[0] == '-') {
        negative = true;
        i = 1;
    }
    U value = 0;
    for (; i < n; ++i) {
        const uint32_t c = static_cast<std::make_unsigned_t<Char>>(p[i]);
        if (c < '0' || c > '9')
            break;
        // The cast back to U makes the sum wrap in the target width even though the arithmetic is
        // done in a wider type. For "256" in 8 bits the value runs 2, 25, 0.
        value = static_cast<U>(value * 10u + (c - '0'));
    }
    // Negating in unsigned arithmetic is defined for every value. "-12" in 32 bits gives 2^32 -
    // 12, which the caller's cast turns into -12, and a lone "-" gives 0.
    return negative ? static_cast<U>(0u - value) : value;
}

// The caller picks U, and with it the width in which long digit runs wrap. Visit supplies the
// characters in their stored width, so ReadDigits is instantiated for each.
template <class U>
U TextDigits(const YShortString& text) noexcept
{
    return text.Visit([](const auto* p, int32_t n) { return ReadDigits<U>(p, n); });
}

template <class Char>
double ParseDecimalChars(const Char* p, int32_t n)
{
    // ',' counts as '.', exactly as if every ',' had been replaced first.
    if constexpr (sizeof(Char) == 1)
        return ReadDecimal(std::string_view(p, static_cast<size_t>(n)), true).value;
    else
        return ReadDecimal(std::u16string_view(p, static_cast<size_t>(n)), true).value;
}

// Accent-folded comparison of two zero-terminated texts held in either width.
template <class A, class B>
int32_t CompareTexts(const A& a, const B& b) noexcept
{
    // The nested Visit calls cover all pairings of character widths. The lengths they pass go
    // unused, because the terminators end the comparison and INT32_MAX is just the largest limit.
    return a.Visit([&](const auto* pa, int32_t) {
        return b.Visit([&](const auto* pb, int32_t) { return CompareAccentFolded(pa, pb, INT32_MAX); });
    });
}

// The tolerance is absolute, not scaled to the operands. Two equal infinities have a NaN
// difference, which fails both tests and so gives 0.
int32_t CompareDoubles(double a, double b) noexcept
{
    const double d = a - b;
    if (d < -1e-10)
        return -1;
    if (d > 1e-10)
        return 1;
    return 0;
}

}  // namespace

// --- construction and state ----------------------------------------------------------------------

YVariant::YVariant(const YVariant& other) : kind(other.kind), payload(other.payload), text(other.text)
{
    if (other.kind == VariantKind::Buffer && other.buffer != nullptr) {
        YBuffer* record = BufferRecordPool::NewBuffer();
        try {
            *record = *other.buffer;
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the record
            // has to go back to the pool here.
            BufferRecordPool::DeleteBuffer(record);
            throw;
        }
        buffer = record;
    }
}

YVariant::YVariant(YVariant&& other) noexcept
    : kind(other.kind), payload(other.payload), text(std::move(other.text)), buffer(other.buffer)
{
    // The record now belongs to this value. Leaving the pointer in the source would make its
    // destructor return the same record a second time.
    other.buffer = nullptr;
    other.kind = VariantKind::Text;
    other.payload.bits = 0;
    other.text.Clear();
}

YVariant& YVariant::operator=(YVariant&& other) noexcept
{
    if (this != &other) {
        // Returns this value's own record to the pool before the pointer is overwritten. The self
        // test above keeps this from wiping the source.
        Clear();
        kind = other.kind;
        payload = other.payload;
        text = std::move(other.text);
        buffer = other.buffer;
        other.buffer = nullptr;
        other.kind = VariantKind::Text;
        other.payload.bits = 0;
        other.text.Clear();
    }
    return *this;
}

void YVariant::Assign(const YVariant& other)
{
    // Without this test, Clear would destroy the source before it is copied.
    if (this == &other)
        return;
    Clear();
    if (other.kind == VariantKind::Buffer) {
        YBuffer& record = ResetBufferRecord();
        if (other.buffer != nullptr)
            record = *other.buffer;
    } else if (other.kind == VariantKind::Text) {
        text.Copy(other.text);
    }
    // The tag comes last: if copying the bytes throws, the value still reads as the empty text
    // left by Clear, and the record already fetched is released by a later Clear or the
    // destructor.
    kind = other.kind;
    payload = other.payload;
}

void YVariant::ReleaseBuffer() noexcept
{
    if (buffer != nullptr) {
        BufferRecordPool::DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// Leaves kind alone, so each caller has to set the tag and the compression flag itself.
YBuffer& YVariant::ResetBufferRecord()
{
    if (buffer == nullptr)
        buffer = BufferRecordPool::NewBuffer();
    else
        buffer->Free(true);
    return *buffer;
}

void YVariant::SetNumber(VariantKind newKind, const void* value, int size) noexcept
{
    ReleaseBuffer();
    text.Clear();
    kind = newKind;
    // Clears the bytes above the number, so equal numbers of one kind have equal payload bits: an
    // Int8 of -1 is stored as 0xFF with zeros above.
    payload.bits = 0;
    std::memcpy(payload.bytes, value, static_cast<size_t>(size));
}

void YVariant::SetText(const YString& value)
{
    ReleaseBuffer();
    text.Copy(value);
    kind = VariantKind::Text;
    payload.bits = 0;
}

void YVariant::SetText(const YShortString& value)
{
    // GetText returns a reference to this very member, so a value's own text can come back as the
    // argument. Its characters are already in place.
    if (&value == &text) {
        kind = VariantKind::Text;
        return;
    }
    ReleaseBuffer();
    text.Copy(value);
    kind = VariantKind::Text;
    payload.bits = 0;
}

void YVariant::AppendText(const YString& value)
{
    if (kind == VariantKind::Text) {
        text.Append(value);
        return;
    }
    SetText(value);
}

// The bytes must not point into this value's own record, because Clear frees it before they are
// read.
void YVariant::SetBuffer(const void* bytes, int64_t size, bool compress)
{
    Clear();
    if (size <= 0)
        return;
    YBuffer& record = ResetBufferRecord();
    kind = VariantKind::Buffer;
    if (!compress) {
        payload.bytes[0] = CompressionNone;
        YBuffer copy(size);
        std::memcpy(copy.GetData(), bytes, static_cast<size_t>(size));
        // The bytes are gathered in a local buffer of the exact size and then moved in, so a
        // failed allocation leaves the record empty rather than half filled.
        record = std::move(copy);
        return;
    }
    payload.bytes[0] = CompressionZstd;
    YMemoryStream memory;
    {
        std::unique_ptr<YCompressionStream> zstd = CreateZstdStream(memory, true, BufferCompressionLevel);
        zstd->Write(bytes, size);
        // Finish completes the frame, and the scope then destroys the stream while memory still
        // exists. Only after that is the length read.
        zstd->Finish();
    }
    const int64_t produced = memory.GetLength();
    YBuffer copy(produced);
    if (produced > 0)
        std::memcpy(copy.GetData(), memory.GetData(), static_cast<size_t>(produced));
    record = std::move(copy);
}

void YVariant::SetStoredBuffer(const void* bytes, int64_t size, uint8_t compression)
{
    if (size < 0)
        size = 0;
    // The copy is made before Clear, so the bytes may come from this value's own record, and a
    // failed allocation here leaves the old value intact.
    YBuffer copy(size);
    if (size > 0)
        std::memcpy(copy.GetData(), bytes, static_cast<size_t>(size));
    Clear();
    YBuffer& record = ResetBufferRecord();
    record = std::move(copy);
    kind = VariantKind::Buffer;
    payload.bytes[0] = compression <= CompressionZstd ? compression : uint8_t{0};
}

// --- reading -------------------------------------------------------------------------------------

bool YVariant::IsEmpty() const noexcept
{
    if (kind == VariantKind::Text)
        return text.IsEmpty();
    if (kind == VariantKind::Buffer)
        return buffer == nullptr || buffer->GetSize() == 0;
    return false;
}

// T must be the type that belongs to kind. An Int32 of -1 read as int64_t would give 4294967295,
// since the upper payload bytes are zero.
template <class T>
T YVariant::Number() const noexcept
{
    T value;
    std::memcpy(&value, payload.bytes, sizeof value);
    return value;
}

double YVariant::FloatingValue() const noexcept
{
    return kind == VariantKind::Float ? static_cast<double>(Number<float>()) : Number<double>();
}

bool YVariant::ToBool() const noexcept
{
    switch (kind) {
    case VariantKind::Int64: return Number<int64_t>() != 0;
    case VariantKind::Int32: return Number<int32_t>() != 0;
    case VariantKind::Int16: return Number<int16_t>() != 0;
    case VariantKind::Int8: return payload.bytes[0] != 0;
    case VariantKind::Float:
    case VariantKind::Double: {
        const double x = FloatingValue();
        return !(std::fabs(x) < 1e-10);  // a NaN counts as true
    }
    case VariantKind::Text: return TextDigits<uint8_t>(text) != 0;
    case VariantKind::Buffer: break;
    }
    return false;
}

int16_t YVariant::ToInt16() const noexcept
{
    switch (kind) {
    case VariantKind::Text: return static_cast<int16_t>(TextDigits<uint32_t>(text));
    // Numbers pass through ToInt, so the 32-bit range rule applies first: a double of 70000.0
    // gives 4464, but 3e9 gives 0.
    default: return static_cast<int16_t>(ToInt());
    }
}

int32_t YVariant::ToInt() const noexcept
{
    switch (kind) {
    // Integers keep their low 32 bits where floating values out of range give 0: an Int64 of
    // 4294967301 gives 5, a Double of 4294967301.0 gives 0.
    case VariantKind::Int64: return static_cast<int32_t>(Number<int64_t>());
    case VariantKind::Int32: return Number<int32_t>();
    case VariantKind::Int16: return Number<int16_t>();
    case VariantKind::Int8: return Number<int8_t>();
    case VariantKind::Float:
    case VariantKind::Double: return RoundTo32(FloatingValue());
    case VariantKind::Text: return static_cast<int32_t>(TextDigits<uint32_t>(text));
    case VariantKind::Buffer: break;
    }
    return 0;
}

int64_t YVariant::ToInt64() const noexcept
{
    switch (kind) {
    case VariantKind::Int64: return Number<int64_t>();
    case VariantKind::Int32: return Number<int32_t>();
    case VariantKind::Int16: return Number<int16_t>();
    case VariantKind::Int8: return Number<int8_t>();
    case VariantKind::Float:
    case VariantKind::Double: return RoundTo64(FloatingValue());
    case VariantKind::Text: return static_cast<int64_t>(TextDigits<uint64_t>(text));
    case VariantKind::Buffer: break;
    }
    return 0;
}

double YVariant::ToDouble() const
{
    switch (kind) {
    case VariantKind::Int64: return static_cast<double>(Number<int64_t>());
    case VariantKind::Int32: return Number<int32_t>();
    case VariantKind::Int16: return Number<int16_t>();
    case VariantKind::Int8: return Number<int8_t>();
    case VariantKind::Float:
    case VariantKind::Double: return FloatingValue();
    case VariantKind::Text: return ParseDoubleText(text);
    case VariantKind::Buffer: break;
    }
    return 0.0;
}

float YVariant::ToFloat() const
{
    switch (kind) {
    // Converts in a single step, since going through double could round a large number twice.
    case VariantKind::Int64: return static_cast<float>(Number<int64_t>());
    case VariantKind::Int32: return static_cast<float>(Number<int32_t>());
    case VariantKind::Float: return Number<float>();
    default: return static_cast<float>(ToDouble());
    }
}

double YVariant::ParseDoubleText(const YString& value)
{
    return value.Visit([](const auto* p, int32_t n) { return ParseDecimalChars(p, n); });
}

double YVariant::ParseDoubleText(const YShortString& value)
{
    return value.Visit([](const auto* p, int32_t n) { return ParseDecimalChars(p, n); });
}

YString YVariant::ToText() const
{
    switch (kind) {
    case VariantKind::Int64:
    case VariantKind::Int32:
    case VariantKind::Int16:
    case VariantKind::Int8: return YString::FromInteger(ToInt64(), 10, 0);
    case VariantKind::Float: return YString::FromDouble(static_cast<double>(Number<float>()), 6);
    case VariantKind::Double: return YString::FromDouble(Number<double>(), 12);
    case VariantKind::Text: return text.ToString();
    case VariantKind::Buffer: break;
    }
    // '$' and the base64 of the stored bytes, compressed or not.
    const int64_t size = buffer != nullptr ? buffer->GetSize() : 0;
    const int64_t characters = 1 + Base64EncodedLength(size);
    if (characters > YString::WholeText - 1)
        ThrowException("The buffer is too large for its text form.");
    YString result;
    result.Reserve(static_cast<int32_t>(characters));
    char16_t* out = result.GetWritableChars();
    out[0] = u'$';
    if (size > 0)
        Base64Encode(buffer->GetData(), size, out + 1);
    result.SetLength(static_cast<int32_t>(characters));
    return result;
}

int32_t YVariant::Compare(const YVariant& other) const
{
    if (kind == other.kind) {
        switch (kind) {
        case VariantKind::Int64: {
            const int64_t a = Number<int64_t>(), b = other.Number<int64_t>();
            return a < b ? -1 : a > b ? 1 : 0;
        }
        case VariantKind::Int32: {
            // Widening first keeps the difference from overflowing: the smallest int32 minus the
            // largest is -4294967295.
            const int64_t d = static_cast<int64_t>(Number<int32_t>()) - other.Number<int32_t>();
            return d < 0 ? -1 : d > 0 ? 1 : 0;
        }
        // Returns the plain difference, which always fits in an int, so callers may rely on the
        // sign but not on -1 or 1.
        case VariantKind::Int16: return Number<int16_t>() - other.Number<int16_t>();
        case VariantKind::Int8: return Number<int8_t>() - other.Number<int8_t>();
        case VariantKind::Float:
        case VariantKind::Double: return CompareDoubles(FloatingValue(), other.FloatingValue());
        case VariantKind::Text: return CompareTexts(text, other.text);
        case VariantKind::Buffer: {
            const int64_t sa = buffer != nullptr ? buffer->GetSize() : 0;
            const int64_t sb = other.buffer != nullptr ? other.buffer->GetSize() : 0;
            // Size decides before content, so "b" sorts below "aa". The stored bytes are compared
            // without looking at the compression flags.
            if (sa != sb)
                return sa < sb ? -1 : 1;
            if (sa == 0)
                return 0;
            const int r = std::memcmp(buffer->GetData(), other.buffer->GetData(), static_cast<size_t>(sa));
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        }
        return 0;
    }
    if (IsInteger() && other.IsInteger()) {
        const int64_t a = ToInt64(), b = other.ToInt64();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    const auto isTextual = [](VariantKind k) { return k == VariantKind::Text || k == VariantKind::Buffer; };
    // Has to come before the numeric fallback: 5 against the text "5.0" compares "5" with "5.0"
    // and is not equal.
    if (isTextual(kind) || isTextual(other.kind)) {
        const YString a = ToText();
        const YString b = other.ToText();
        return CompareTexts(a, b);
    }
    // Only numbers are left here, at least one of them floating. An Int64 beyond 2^53 may lose low
    // digits in the conversion.
    return CompareDoubles(ToDouble(), other.ToDouble());
}
